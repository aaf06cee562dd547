// resolve_names.cpp - names: variables, fields, elements, units, package
// members, built-ins and calls with their argument checks.
#include "sandbox/plsql/resolver.h"

namespace sandbox::plsql {

ExprPtr Resolver::resolveName(NameExpr& n, Want want)
{
    std::string full = n.dotted();
    auto& parts = n.parts;
    size_t i = 0;
    ExprPtr e;
    const std::string& p0 = parts[0].name;

    if (n.attr == "BULK_ROWCOUNT" || n.attr == "BULK_EXCEPTIONS") {
        // SQL%BULK_ROWCOUNT(i); SQL%BULK_EXCEPTIONS.COUNT, (i).ERROR_INDEX, (i).ERROR_CODE
        auto b = std::make_unique<BulkAttrExpr>();
        b->pos = n.pos;
        b->type = builtin::number();
        b->field = n.attr == "BULK_ROWCOUNT" ? "ROWCOUNT" : n.attrField;
        bool indexed = b->field != "COUNT";
        bool known = b->field == "ROWCOUNT" || b->field == "COUNT" || b->field == "ERROR_INDEX" || b->field == "ERROR_CODE";
        if (parts.size() != 1 || p0 != "SQL" || !known || indexed != static_cast<bool>(n.attrIndex))
            fail(n.pos, "PLS-00302: component '" + (n.attrField.empty() ? n.attr : n.attrField) + "' must be declared",
                 302);
        if (n.attrIndex) {
            expr(n.attrIndex);
            checkNumeric(n.attrIndex.get());
            b->index = std::move(n.attrIndex);
        }
        return b;
    }
    if (!n.attr.empty()) {
        auto a = std::make_unique<CursorAttrExpr>();
        a->pos = n.pos;
        a->attr = n.attr;
        a->type = n.attr == "ROWCOUNT" ? builtin::number() : builtin::boolean();
        if (parts.size() == 1 && p0 == "SQL")
            return a;
        Symbol* s = parts.size() == 1 ? lookup(p0) : nullptr;
        if (s && s->k == Symbol::K::Cursor) {
            a->cursor = varRef(*s, n.pos);
            return a;
        }
        n.attr.clear();
        ExprPtr c = resolveName(n, Want::Value);
        if (!c->type || c->type->kind != TypeKind::RefCursor)
            fail(n.pos, "PLS-00201: identifier '" + full + "' must be declared", 201);
        a->cursor = std::move(c);
        return a;
    }

    Symbol* own = lookup(p0);
    Symbol* q = (!own || own->k == Symbol::K::Routines) ? qualified(n) : nullptr;
    if (own && !q) {
        e = fromSymbol(*own, n, i, want, &unit_);
    } else if (q) {
        // PKG.ITEM inside package PKG, PROC.PARAM inside PROC: the qualifier names this unit
        i = 1;
        e = fromSymbol(*q, n, i, want, &unit_);
    } else if ((p0 == "SQLCODE" || p0 == "SQLERRM") && parts.size() == 1) {
        auto c = std::make_unique<SqlCodeExpr>();
        c->pos = n.pos;
        c->errm = p0 == "SQLERRM";
        c->type = c->errm ? builtin::varchar2() : builtin::number();
        if (parts[0].hasArgs) {
            if (!c->errm || parts[0].args.size() != 1)
                fail(n.pos, "PLS-00306: wrong number or types of arguments in call to '" + p0 + "'", 306);
            expr(parts[0].args[0].value);
            c->code = std::move(parts[0].args[0].value);
        }
        i = 1;
        e = std::move(c);
    } else if (unit_.type == "TRIGGER" && parts.size() == 1 &&
               (p0 == "INSERTING" || p0 == "UPDATING" || p0 == "DELETING")) {
        auto t = std::make_unique<TriggerEventExpr>();
        t->pos = n.pos;
        t->event = p0[0];
        t->type = builtin::boolean();
        if (parts[0].hasArgs) {
            if (p0 != "UPDATING" || parts[0].args.size() != 1)
                fail(n.pos, "PLS-00306: wrong number or types of arguments in call to '" + p0 + "'", 306);
            expr(parts[0].args[0].value);
            t->column = std::move(parts[0].args[0].value);
        }
        i = 1;
        e = std::move(t);
    } else if (const BuiltinInfo* b = findBuiltin(p0); b && (parts.size() == 1 || parts[0].hasArgs)) {
        e = builtinCall(*b, parts[0], want);
        if (ExprPtr fused = fuseBuiltin(e))
            e = std::move(fused);
        i = 1;
    } else if (p0 == "STANDARD" && parts.size() > 1 && findBuiltin(parts[1].name)) {
        e = builtinCall(*findBuiltin(parts[1].name), parts[1], want);
        i = 2;
    } else {
        e = fromUnitName(n, i, want, full);
    }
    // Suffixes: .field, (index), .method
    while (i < parts.size())
        e = suffix(std::move(e), parts[i++], want, full);
    if (want == Want::Procedure && e->kind != ExprKind::Call && e->kind != ExprKind::NativeCall &&
        e->kind != ExprKind::Builtin && e->kind != ExprKind::Method)
        fail(n.pos, "PLS-00221: '" + parts.back().name + "' is not a procedure or is undefined", 221);
    return e;
}

Symbol* Resolver::qualified(const NameExpr& n)
{
    if (n.parts.size() < 2 || n.parts[0].hasArgs)
        return nullptr;
    const std::string& q = n.parts[0].name;
    const std::string& item = n.parts[1].name;
    // The qualifier's own scope decides, so LABEL.X is the labelled block's X
    // even where an inner block declares an X of its own.
    bool named = false;
    for (auto it = qualifiers_.rbegin(); it != qualifiers_.rend(); ++it) {
        if (it->first != q)
            continue;
        named = true;
        if (auto f = it->second->syms.find(item); f != it->second->syms.end())
            return &f->second;
    }
    if (!named && q == unit_.name && !unit_.name.empty()) {
        // PKG.X inside package PKG: the package's own item, not a local X
        for (Scope* s = scope_; s; s = s->parent)
            if (auto f = s->syms.find(item); f != s->syms.end() && f->second.pkgUnit == &unit_)
                return &f->second;
    }
    return nullptr;
}

ExprPtr Resolver::fromUnitName(NameExpr& n, size_t& i, Want want, const std::string& full)
{
    auto& parts = n.parts;
    const std::string& p0 = parts[0].name;
    // A native package: DBMS_OUTPUT.PUT_LINE, SYS.DBMS_DEBUG.CONTINUE
    size_t nb = (p0 == "SYS" && parts.size() > 2) ? 1 : 0;
    if (auto np = env_.nativePackage(parts[nb].name); np && parts.size() > nb + 1) {
        i = nb + 2;
        return nativeMember(*np, parts[nb + 1], n.pos, want);
    }
    auto f = findUnit(env_.schema(), p0);
    size_t next = 1;
    if (f.status == CompileEnv::Status::NotFound && parts.size() > 1 && env_.userExists(p0)) {
        f = findUnit(p0, parts[1].name);
        next = 2;
    }
    if (f.status == CompileEnv::Status::Invalid)
        fail(n.pos, "PLS-00905: object " + f.owner + "." + f.name + " is invalid", 905);
    if (f.status == CompileEnv::Status::NotFound) {
        // seq.NEXTVAL / seq.CURRVAL (and owner.seq.NEXTVAL) in an expression
        const std::string& last = parts.back().name;
        if ((last == "NEXTVAL" || last == "CURRVAL") && parts.size() <= 3 && !parts.back().hasArgs) {
            auto e = std::make_unique<SqlValueExpr>();
            e->pos = n.pos;
            e->sql = "SELECT " + full + " FROM DUAL";
            e->type = builtin::number();
            i = parts.size();
            return e;
        }
        fail(n.pos, "PLS-00201: identifier '" + full + "' must be declared", 201);
    }
    // Found through a synonym: from here on the call names the unit itself.
    if (parts[next - 1].name != f.name && f.unit)
        parts[next - 1].name = f.name;
    Symbol s;
    s.k = Symbol::K::Unit;
    s.unit = f.unit;
    i = next - 1;
    return fromSymbol(s, n, i, want, f.unit.get());
}

ExprPtr Resolver::fromSymbol(const Symbol& s, NameExpr& n, size_t& i, Want want, const Unit* via)
{
    auto& parts = n.parts;
    NamePart& part = parts[i];
    switch (s.k) {
    case Symbol::K::Var: {
        ExprPtr e = varRef(s, part.pos);
        if (s.readOnly && want == Want::Target)
            readOnlyTarget_ = true;
        ++i;
        if (part.hasArgs)
            e = index(std::move(e), part, n.dotted());
        return e;
    }
    case Symbol::K::Routines: {
        ++i;
        return call(s.routines, part, want, via);
    }
    case Symbol::K::Cursor: fail(part.pos, "PLS-00382: expression is of wrong type", 382);
    case Symbol::K::Exception:
        fail(part.pos, "PLS-00321: expression '" + part.name + "' is inappropriate as the left hand side of an "
                                                               "assignment statement",
             321);
    case Symbol::K::Type: {
        ++i;
        if (!s.type->isCollection() || s.type->kind == TypeKind::AssocArray)
            fail(part.pos, "PLS-00222: no function with name '" + part.name + "' exists in this scope", 222);
        auto c = std::make_unique<ConstructorExpr>();
        c->pos = part.pos;
        c->type = s.type;
        for (auto& a : part.args) {
            expr(a.value);
            checkAssignable(s.type->element, a.value.get());
            c->args.push_back(std::move(a.value));
        }
        return c;
    }
    case Symbol::K::Unit: {
        const Unit& u = *s.unit;
        if (u.type == "TYPE") {
            // A schema type's name calls its constructor.
            auto it = u.publicSymbols.find(u.name);
            if (part.name != u.name || it == u.publicSymbols.end())
                fail(part.pos, "PLS-00201: identifier '" + n.dotted() + "' must be declared", 201);
            return fromSymbol(it->second, n, i, want, &u);
        }
        if (u.type != "PACKAGE") {
            ++i;
            if (part.name != u.name)
                fail(part.pos, "PLS-00201: identifier '" + n.dotted() + "' must be declared", 201);
            return call({u.main}, part, want, &u);
        }
        if (i + 1 >= parts.size())
            fail(part.pos, "PLS-00221: '" + u.name + "' is not a procedure or is undefined", 221);
        NamePart& m = parts[i + 1];
        auto it = u.publicSymbols.find(m.name);
        if (it == u.publicSymbols.end())
            fail(m.pos, "PLS-00302: component '" + m.name + "' must be declared", 302);
        ++i;
        return fromSymbol(it->second, n, i, want, &u);
    }
    default: break;
    }
    fail(part.pos, "PLS-00201: identifier '" + n.dotted() + "' must be declared", 201);
}

ExprPtr Resolver::suffix(ExprPtr e, NamePart& part, Want want, const std::string& full)
{
    const Type* t = e->type;
    if (t && t->kind == TypeKind::Record) {
        int f = t->fieldIndex(part.name);
        if (f < 0)
            fail(part.pos, "PLS-00302: component '" + part.name + "' must be declared", 302);
        auto fe = std::make_unique<FieldExpr>();
        fe->pos = part.pos;
        fe->base = std::move(e);
        fe->index = f;
        fe->type = t->fields[f].type;
        ExprPtr r = std::move(fe);
        if (part.hasArgs)
            r = index(std::move(r), part, full);
        return r;
    }
    if (t && t->isCollection()) {
        static const std::map<std::string, CollMethod> methods = {
            {"COUNT", CollMethod::Count}, {"FIRST", CollMethod::First}, {"LAST", CollMethod::Last},
            {"NEXT", CollMethod::Next},   {"PRIOR", CollMethod::Prior}, {"EXISTS", CollMethod::Exists},
            {"DELETE", CollMethod::Delete}, {"EXTEND", CollMethod::Extend}, {"TRIM", CollMethod::Trim},
            {"LIMIT", CollMethod::Limit}};
        auto it = methods.find(part.name);
        if (it == methods.end())
            fail(part.pos, "PLS-00302: component '" + part.name + "' must be declared", 302);
        auto m = std::make_unique<MethodExpr>();
        m->pos = part.pos;
        m->method = it->second;
        m->base = std::move(e);
        for (auto& a : part.args) {
            expr(a.value);
            m->args.push_back(std::move(a.value));
        }
        bool proc = m->method == CollMethod::Delete || m->method == CollMethod::Extend || m->method == CollMethod::Trim;
        bool needsArg = m->method == CollMethod::Next || m->method == CollMethod::Prior || m->method == CollMethod::Exists;
        if ((needsArg && m->args.size() != 1) || m->args.size() > 2 || (!proc && !needsArg && !m->args.empty()))
            fail(part.pos, "PLS-00306: wrong number or types of arguments in call to '" + part.name + "'", 306);
        if (proc != (want == Want::Procedure))
            fail(part.pos, proc ? "PLS-00222: no function with name '" + part.name + "' exists in this scope"
                                : "PLS-00221: '" + part.name + "' is not a procedure or is undefined",
                 proc ? 222 : 221);
        if (m->method == CollMethod::Exists)
            m->type = builtin::boolean();
        else if (m->method == CollMethod::Next || m->method == CollMethod::Prior ||
                 m->method == CollMethod::First || m->method == CollMethod::Last)
            m->type = m->base->type->indexByString ? builtin::varchar2() : builtin::plsInteger();
        else
            m->type = builtin::plsInteger();
        return m;
    }
    fail(part.pos, "PLS-00487: Invalid reference to variable '" + full.substr(0, full.rfind('.')) + "'", 487);
}

ExprPtr Resolver::index(ExprPtr base, NamePart& part, const std::string& full)
{
    const Type* t = base->type;
    if (!t || !t->isCollection())
        fail(part.pos, "PLS-00222: no function with name '" + full + "' exists in this scope", 222);
    if (part.args.size() != 1 || !part.args[0].name.empty())
        fail(part.pos, "PLS-00306: wrong number or types of arguments in call to '" + part.name + "'", 306);
    auto e = std::make_unique<ElementExpr>();
    e->pos = part.pos;
    expr(part.args[0].value);
    e->index = std::move(part.args[0].value);
    e->base = std::move(base);
    e->type = t->element;
    return e;
}

ExprPtr Resolver::builtinCall(const BuiltinInfo& b, NamePart& part, Want want)
{
    int n = static_cast<int>(part.args.size());
    if (n < b.minArgs || n > b.maxArgs)
        fail(part.pos, "PLS-00306: wrong number or types of arguments in call to '" + part.name + "'", 306);
    if ((b.result == 'P') != (want == Want::Procedure))
        fail(part.pos, b.result == 'P' ? "PLS-00222: no function with name '" + part.name + "' exists in this scope"
                                       : "PLS-00221: '" + part.name + "' is not a procedure or is undefined",
             b.result == 'P' ? 222 : 221);
    auto e = std::make_unique<BuiltinExpr>();
    e->pos = part.pos;
    e->name = b.name;
    e->fn = b.fn;
    e->lazy = b.lazy;
    for (auto& a : part.args) {
        expr(a.value);
        e->args.push_back(std::move(a.value));
    }
    switch (b.result) {
    case 'N': e->type = builtin::number(); break;
    case 'S': e->type = builtin::varchar2(); break;
    case 'D': e->type = builtin::date(); break;
    case 'B': e->type = builtin::boolean(); break;
    case 'R': e->type = builtin::raw(); break;
    case 'T': e->type = builtin::timestamp(); break;
    case 'Z': e->type = builtin::timestampTz(); break;
    case 'I': e->type = builtin::intervalDS(); break;
    case 'Y': e->type = builtin::intervalYM(); break;
    case 'A': e->type = e->args.empty() ? builtin::unknown() : e->args[0]->type; break;
    default: e->type = builtin::unknown(); break;
    }
    if (!e->type)
        e->type = builtin::unknown();
    return e;
}

ExprPtr Resolver::nativeMember(const NativePackage& np, NamePart& part, Pos p, Want want)
{
    auto rs = np.routines(part.name);
    if (!rs.empty())
        return nativeCall(rs, part, want);
    if (auto c = np.constant(part.name)) {
        auto e = std::make_unique<LiteralExpr>();
        e->pos = p;
        e->value = c->first;
        e->type = c->second;
        return e;
    }
    if (auto v = np.variable(part.name)) {
        auto e = std::make_unique<NativeVarExpr>();
        e->pos = p;
        e->package = np.name();
        e->name = part.name;
        e->type = v->second;
        return e;
    }
    fail(part.pos, "PLS-00302: component '" + part.name + "' must be declared", 302);
}

std::vector<Resolver::ArgInfo> Resolver::resolveArgs(std::vector<Arg>& args)
{
    std::vector<ArgInfo> info;
    for (auto& a : args) {
        ArgInfo ai;
        if (auto* ne = asName(a.value.get())) {
            ai.text = ne->dotted();
            ai.name = true;
            Symbol* s = lookup(ne->parts[0].name);
            ai.readOnly = s && s->k == Symbol::K::Var && s->readOnly;
        } else if (a.value->kind == ExprKind::Bind) {
            ai.name = true;
        } else {
            ai.text = exprText(*a.value);
        }
        expr(a.value);
        info.push_back(std::move(ai));
    }
    return info;
}

ExprPtr Resolver::call(const std::vector<Routine*>& cands, NamePart& part, Want want, const Unit* via)
{
    auto info = resolveArgs(part.args);
    std::vector<int> where;
    const std::string& name = part.name;
    const Routine* chosen = chooseOverload(cands, part.args, where, want == Want::Procedure, name, part.pos);
    if (!chosen)
        fail(part.pos, "PLS-00306: wrong number or types of arguments in call to '" + name + "'", 306);
    if (!typesFit(chosen->params, part.args, where))
        fail(part.pos, "PLS-00306: wrong number or types of arguments in call to '" + name + "'", 306);
    if (chosen->isFunction && want == Want::Procedure)
        fail(part.pos, "PLS-00221: '" + name + "' is not a procedure or is undefined", 221);
    if (!chosen->isFunction && want != Want::Procedure)
        fail(part.pos, "PLS-00222: no function with name '" + name + "' exists in this scope", 222);
    checkOutArgs(chosen->params, part.args, where, info);
    auto c = std::make_unique<CallExpr>();
    c->pos = part.pos;
    c->callee = chosen;
    c->type = chosen->isFunction ? chosen->returnType : nullptr;
    c->args.resize(chosen->params.size());
    c->allInSupplied = chosen->params.size() <= 8;
    for (size_t k = 0; k < chosen->params.size(); ++k) {
        if (where[k] >= 0)
            c->args[k] = std::move(part.args[where[k]].value);
        if (where[k] < 0 || chosen->params[k].mode != ParamMode::In)
            c->allInSupplied = false;
    }
    if (chosen->unit == &unit_ && via == &unit_) {
        c->levels = level_ - (chosen->level - 1);
    } else {
        c->levels = -1;
        c->calleeUnit = chosen->unit && chosen->unit->type == "PACKAGE" ? chosen->unit : nullptr;
    }
    return c;
}

std::string Resolver::exprText(const Expr& e)
{
    if (e.kind == ExprKind::Literal) {
        const auto& l = static_cast<const LiteralExpr&>(e);
        if (l.value.kind() == Val::K::Str)
            return "'" + l.value.asStr() + "'";
        return toText(l.value);
    }
    return "";
}

ExprPtr Resolver::nativeCall(const std::vector<const NativeRoutine*>& cands, NamePart& part, Want want)
{
    auto info = resolveArgs(part.args);
    std::vector<int> where;
    const NativeRoutine* chosen = chooseOverload(cands, part.args, where, want == Want::Procedure, part.name, part.pos);
    if (!chosen || !typesFit(chosen->params, part.args, where))
        fail(part.pos, "PLS-00306: wrong number or types of arguments in call to '" + part.name + "'", 306);
    bool isFunction = chosen->returnType != nullptr;
    if (isFunction && want == Want::Procedure)
        fail(part.pos, "PLS-00221: '" + part.name + "' is not a procedure or is undefined", 221);
    if (!isFunction && want != Want::Procedure)
        fail(part.pos, "PLS-00222: no function with name '" + part.name + "' exists in this scope", 222);
    checkOutArgs(chosen->params, part.args, where, info);
    auto c = std::make_unique<NativeCallExpr>();
    c->pos = part.pos;
    c->callee = chosen;
    c->type = chosen->returnType;
    c->args.resize(chosen->params.size());
    for (size_t k = 0; k < chosen->params.size(); ++k)
        if (where[k] >= 0)
            c->args[k] = std::move(part.args[where[k]].value);
    return c;
}

} // namespace sandbox::plsql
