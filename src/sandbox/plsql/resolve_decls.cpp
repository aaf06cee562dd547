// resolve_decls.cpp - declarations: variables, types, cursors, exceptions,
// pragmas, and nested and package-level routines.
#include "sandbox/plsql/resolver.h"

namespace sandbox::plsql {

void Resolver::declaration(Decl& d, Block* b)
{
    Pos p;
    try {
        switch (d.k) {
        case Decl::K::Var: p = d.var->pos; varDecl(*d.var, b); break;
        case Decl::K::Type: p = d.type->pos; typeDecl(*d.type); break;
        case Decl::K::Cursor: p = d.cursor->pos; cursorDecl(*d.cursor); break;
        case Decl::K::Exception: {
            p = d.exception->pos;
            Symbol s;
            s.k = Symbol::K::Exception;
            s.exception = d.exception.get();
            if (level_ == 0)
                d.exception->owner = unit_.owner + "." + unit_.name;
            declare(d.exception->name, s, p);
            break;
        }
        case Decl::K::Pragma: p = d.pragma->pos; pragma(*d.pragma, b); break;
        case Decl::K::Routine: p = d.routine->pos; routineDecl(*d.routine); break;
        }
    } catch (const SemErr& e) {
        if (e.number == 0 && e.text.rfind("PL/SQL: SQL", 0) == 0)
            record(e, "");
        else
            record(e, "PL/SQL: Item ignored", p);
    }
}

void Resolver::varDecl(VarDecl& v, Block* b)
{
    v.type = resolveType(v.spec);
    if (v.notNull) {
        Type* t = unit_.types.copy(*v.type);
        t->notNull = true;
        v.type = t;
    }
    if (v.constant && !v.init)
        fail(v.pos, "PLS-00322: declaration of a constant '" + v.name +
                        "' must contain an initialization assignment", 322);
    if ((v.notNull || v.type->notNull) && !v.init)
        fail(v.pos, "PLS-00218: a variable declared NOT NULL must have an initialization assignment", 218);
    if (v.init) {
        expr(v.init);
        checkAssignable(v.type, v.init.get());
        line(v.pos.line);
    }
    v.slot = newSlot();
    Symbol s;
    s.k = Symbol::K::Var;
    s.slot = v.slot;
    s.level = level_;
    s.type = v.type;
    s.readOnly = v.constant;
    s.isConstant = v.constant;
    declare(v.name, s, v.pos);
    if (b)
        b->symbols.push_back({v.name, v.slot, v.type, v.constant});
}

void Resolver::typeDecl(TypeDecl& d)
{
    Type* t = nullptr;
    switch (d.form) {
    case TypeDecl::Form::Subtype: {
        t = unit_.types.copy(*resolveType(d.element));
        t->notNull = t->notNull || d.notNull;
        break;
    }
    case TypeDecl::Form::Record: {
        t = unit_.types.make(TypeKind::Record);
        for (size_t i = 0; i < d.fields.size(); ++i) {
            const auto& [name, spec] = d.fields[i];
            if (t->fieldIndex(name) >= 0)
                fail(d.fieldPos[i], "PLS-00410: duplicate fields in RECORD,TABLE or argument list are not permitted",
                     410);
            t->fields.push_back({name, resolveType(spec), nullptr});
            if (i < d.fieldDefaults.size() && d.fieldDefaults[i]) {
                expr(d.fieldDefaults[i]);
                checkAssignable(t->fields.back().type, d.fieldDefaults[i].get());
                t->fields.back().init = d.fieldDefaults[i].get();
            }
        }
        break;
    }
    case TypeDecl::Form::Table:
    case TypeDecl::Form::Varray: {
        const Type* el = resolveType(d.element);
        if (d.notNull && el && !el->notNull) {
            Type* strict = unit_.types.copy(*el);
            strict->notNull = true;
            el = strict;
        }
        if (d.form == TypeDecl::Form::Varray) {
            t = unit_.types.make(TypeKind::Varray);
            t->limit = d.limit;
        } else if (!d.indexBy.empty()) {
            t = unit_.types.make(TypeKind::AssocArray);
            const Type* ix = resolveType(d.indexBy);
            t->indexByString = ix->isString();
        } else {
            t = unit_.types.make(TypeKind::NestedTable);
        }
        t->element = el;
        break;
    }
    case TypeDecl::Form::RefCursor: t = unit_.types.make(TypeKind::RefCursor); break;
    }
    if (d.form != TypeDecl::Form::Subtype || t->name.empty())
        t->name = d.name;
    if (d.form != TypeDecl::Form::Subtype) {
        t->owner = unit_.owner;
        if (level_ == 0)
            t->package = unit_.name;
    }
    d.type = t;
    Symbol s;
    s.k = Symbol::K::Type;
    s.type = t;
    declare(d.name, s, d.pos);
}

void Resolver::cursorDecl(CursorDecl& c)
{
    {
        ScopeGuard params(*this);
        for (auto& p : c.params) {
            p.type = resolveType(p.spec);
            if (p.def)
                expr(p.def);
            p.slot = newSlot();
            declareVar(p.name, p.slot, p.type, true, p.pos);
        }
        sqlNames(*c.query);
        c.rowType = c.returnSpec.empty() ? describeQuery(*c.query) : resolveType(c.returnSpec);
    }
    c.slot = newSlot();
    c.level = level_;
    Symbol s;
    s.k = Symbol::K::Cursor;
    s.cursor = &c;
    s.slot = c.slot;
    s.level = level_;
    s.type = builtin::refCursor();
    declare(c.name, s, c.pos);
}

void Resolver::pragma(PragmaDecl& p, const Block* b)
{
    if (p.pragma == "AUTONOMOUS_TRANSACTION") {
        // Only a subprogram's or a top-level anonymous block's own declarations.
        if (!routine_ || !b || b != routine_->body.get())
            fail(p.pos, "PLS-00710: Pragma AUTONOMOUS_TRANSACTION cannot be specified here", 710);
        routine_->autonomous = true;
        return;
    }
    if (p.pragma != "EXCEPTION_INIT")
        return;   // SERIALLY_REUSABLE, RESTRICT_REFERENCES: accepted
    if (p.rawArgs.size() != 2)
        fail(p.pos, "PLS-00702: second argument to PRAGMA EXCEPTION_INIT must be a numeric literal", 702);
    Symbol* s = lookup(p.rawArgs[0]);
    if (!s || s->k != Symbol::K::Exception)
        fail(p.pos, "PLS-00109: unknown exception name '" + p.rawArgs[0] + "' in PRAGMA EXCEPTION_INIT", 109);
    long long n = 0;
    try {
        n = std::stoll(p.rawArgs[1]);
    } catch (...) {
        fail(p.pos, "PLS-00702: second argument to PRAGMA EXCEPTION_INIT must be a numeric literal", 702);
    }
    if (n == 100)
        n = -1403;
    if (n >= 0 || n < -1000000)
        fail(p.pos, "PLS-00701: illegal ORACLE error number " + p.rawArgs[1] + " for PRAGMA EXCEPTION_INIT", 701);
    s->exception->code = static_cast<int>(-n);
}

void Resolver::routineDecl(Routine& r)
{
    r.unit = &unit_;
    routineSignature(r);
    // A definition completes an earlier declaration with the same parameters.
    Routine* earlier = nullptr;
    for (Scope* sc = scope_; sc; sc = sc->parent) {
        auto it = sc->syms.find(r.name);
        if (it == sc->syms.end())
            continue;
        if (it->second.k == Symbol::K::Routines)
            for (Routine* o : it->second.routines)
                if (!o->body && !o->definition && sameSignature(*o, r))
                    earlier = o;
        break;
    }
    if (earlier && r.body) {
        earlier->definition = &r;
        r.isPublic = earlier->isPublic;
        r.subprogramId = earlier->subprogramId;
        r.overload = earlier->overload;
    } else {
        Symbol s;
        s.k = Symbol::K::Routines;
        s.routines.push_back(&r);
        if (inSpec_)
            r.isPublic = true;
        declare(r.name, s, r.pos);
    }
    if (r.body)
        routineBody(r);
}

bool Resolver::sameSignature(const Routine& a, const Routine& b)
{
    if (a.params.size() != b.params.size() || a.isFunction != b.isFunction)
        return false;
    for (size_t i = 0; i < a.params.size(); ++i)
        if (a.params[i].name != b.params[i].name || a.params[i].mode != b.params[i].mode ||
            !sameParamType(a.params[i].type, b.params[i].type))
            return false;
    return true;
}

void Resolver::routineSignature(Routine& r)
{
    r.unit = &unit_;
    for (auto& p : r.params) {
        try {
            p.type = resolveType(p.spec);
            if (p.def) {
                expr(p.def);
                if (p.mode != ParamMode::In)
                    fail(p.def->pos, "PLS-00230: OUT and IN OUT formal parameters may not have default expressions",
                         230);
            }
        } catch (const SemErr& e) {
            record(e, "PL/SQL: Item ignored", p.pos);
            p.type = builtin::unknown();
        }
    }
    for (size_t i = 0; i < r.params.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (r.params[i].name == r.params[j].name)
                record({r.params[i].pos, "PLS-00410: duplicate fields in RECORD,TABLE or argument list are not permitted",
                        410},
                       "");
    if (r.isFunction) {
        try {
            r.returnType = resolveType(r.returnSpec);
        } catch (const SemErr& e) {
            record(e, "", {});
            r.returnType = builtin::unknown();
        }
    }
}

void Resolver::routineBody(Routine& r)
{
    ScopeGuard params(*this);
    routine_ = &r;
    level_ = r.level;
    block_ = nullptr;
    qualifiers_.emplace_back(r.name, params.scope());
    for (auto& p : r.params) {
        p.slot = r.slotCount++;
        try {
            declareVar(p.name, p.slot, p.type, p.mode == ParamMode::In, p.pos);
        } catch (const SemErr&) {
        }
    }
    resolveRoutineBlock(r, *r.body);
    for (auto& p : r.params)
        r.body->symbols.insert(r.body->symbols.begin(), DebugSymbol{p.name, p.slot, p.type, p.mode == ParamMode::In});
}

void Resolver::resolveRoutineBlock(Routine&, Block& b)
{
    GotoScope saved = std::move(gotos_);
    gotos_ = {stmtLists_.size(), {}, {}};
    block(b);
    strayGotos();
    gotos_ = std::move(saved);
    line(b.endLine);   // the END line: where a step stops before returning
}

} // namespace sandbox::plsql
