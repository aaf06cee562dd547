// resolve_stmts.cpp - blocks, handlers and statements, cursors, and the
// PL/SQL names inside embedded SQL.
#include "sandbox/plsql/lexer.h"
#include "sandbox/plsql/resolver.h"

namespace sandbox::plsql {

void Resolver::block(Block& b)
{
    ScopeGuard scope(*this);
    b.parent = block_;
    block_ = &b;
    if (!b.label.empty())
        qualifiers_.emplace_back(b.label, scope.scope());
    if (routine_ && routine_->body.get() == &b && !routine_->name.empty())
        qualifiers_.emplace_back(routine_->name, scope.scope());
    for (auto& d : b.decls)
        declaration(d, &b);
    for (auto& d : b.decls)
        if (d.k == Decl::K::Routine && !d.routine->body && !d.routine->definition)
            record({d.routine->pos, "PLS-00328: A subprogram body must be defined for the forward declaration of " +
                                        d.routine->name + ".",
                    328},
                   "");
    statements(b.body);
    handlers(b);
}

// A GOTO may go to a label of any statement list around it within its
// routine: never into an IF, CASE, LOOP or block, nor from a handler back
// into its own block.
void Resolver::gotoTarget(const GotoStmt& g)
{
    for (size_t k = stmtLists_.size(); k > gotos_.floor; --k)
        for (const auto& t : *stmtLists_[k - 1])
            if (std::find(t->labels.begin(), t->labels.end(), g.label) != t->labels.end())
                return;
    if (lookup(g.label))
        fail(g.pos, "PLS-00301: Invalid GOTO to non-label '" + g.label + "'", 301);
    gotos_.stray.push_back(&g);
}

void Resolver::strayGotos()
{
    for (const GotoStmt* g : gotos_.stray) {
        if (gotos_.labels.count(g->label))
            record({g->pos, "PLS-00375: illegal GOTO statement; this GOTO cannot branch to label '" + g->label + "'", 375},
                   "PL/SQL: Statement ignored");
        else
            record({g->pos, "PLS-00201: identifier '" + g->label + "' must be declared", 201},
                   "PL/SQL: Statement ignored");
    }
    gotos_.stray.clear();
}

void Resolver::handlers(Block& b)
{
    for (auto& h : b.handlers) {
        for (auto& n : h.names) {
            try {
                resolveExceptionName(*n, h.exceptions, h.codes);
            } catch (const SemErr& e) {
                record(e, "");
            }
        }
        ++inHandler_;
        statements(h.body);
        --inHandler_;
    }
}

void Resolver::resolveExceptionName(NameExpr& n, std::vector<const ExceptionDecl*>& decls, std::vector<int>& codes)
{
    std::string name = n.dotted();
    if (n.parts.size() == 1) {
        if (Symbol* s = lookup(name)) {
            if (s->k != Symbol::K::Exception)
                fail(n.pos, "PLS-00201: identifier '" + name + "' must be declared", 201);
            decls.push_back(s->exception);
            return;
        }
        if (int c = predefinedException(name)) {
            codes.push_back(c);
            return;
        }
    } else if (n.parts.size() == 2) {
        if (n.parts[0].name == "STANDARD") {
            if (int c = predefinedException(n.parts[1].name)) {
                codes.push_back(c);
                return;
            }
        }
        if (const Symbol* m = packageMember(n.parts[0].name, n.parts[1].name, n.pos);
            m && m->k == Symbol::K::Exception) {
            decls.push_back(m->exception);
            return;
        }
    }
    fail(n.pos, "PLS-00201: identifier '" + name + "' must be declared", 201);
}

void Resolver::statements(std::vector<StmtPtr>& list)
{
    stmtLists_.push_back(&list);
    struct Pop {
        std::vector<const std::vector<StmtPtr>*>& v;
        ~Pop() { v.pop_back(); }
    } pop{stmtLists_};
    for (auto& s : list) {
        line(s->pos.line);
        gotos_.labels.insert(s->labels.begin(), s->labels.end());
        try {
            statement(s);
            if (StmtPtr fused = fuseAssignment(s))
                s = std::move(fused);
        } catch (const SemErr& e) {
            if (e.number == 0)
                errors->push_back({e.pos.line, e.pos.col, e.text, 0});
            else
                record(e, "PL/SQL: Statement ignored", s->pos);
        }
    }
}

void Resolver::statement(StmtPtr& sp)
{
    Stmt* s = sp.get();
    switch (s->kind) {
    case StmtKind::Null:
    case StmtKind::Fused: break;
    case StmtKind::Assign: {
        auto* a = static_cast<AssignStmt*>(s);
        target(a->target);
        expr(a->value);
        checkAssignable(a->target->type, a->value.get());
        break;
    }
    case StmtKind::Call: {
        auto* c = static_cast<CallStmt*>(s);
        if (c->call->kind != ExprKind::Name)
            break;   // resolved already
        c->call = resolveName(static_cast<NameExpr&>(*c->call), Want::Procedure);
        break;
    }
    case StmtKind::If: {
        auto* i = static_cast<IfStmt*>(s);
        for (auto& [cond, body] : i->branches) {
            line(cond->pos.line);
            condition(cond);
            statements(body);
        }
        statements(i->otherwise);
        break;
    }
    case StmtKind::Case: {
        auto* cs = static_cast<CaseStmt*>(s);
        if (cs->selector)
            expr(cs->selector);
        for (auto& [w, body] : cs->whens) {
            line(w->pos.line);
            if (cs->selector)
                expr(w);
            else
                condition(w);
            statements(body);
        }
        statements(cs->otherwise);
        break;
    }
    case StmtKind::Loop: loop(static_cast<LoopStmt&>(*s)); break;
    case StmtKind::Goto: gotoTarget(static_cast<GotoStmt&>(*s)); break;
    case StmtKind::Exit: {
        auto* e = static_cast<ExitStmt*>(s);
        if (loops_.empty())
            fail(s->pos, "PLS-00376: illegal EXIT/CONTINUE statement; it must appear inside a loop", 376);
        if (!e->label.empty() && std::find(loops_.begin(), loops_.end(), e->label) == loops_.end())
            fail(s->pos, "PLS-00373: EXIT label '" + e->label + "' must label a LOOP statement", 373);
        if (e->when)
            condition(e->when);
        break;
    }
    case StmtKind::Return: {
        auto* r = static_cast<ReturnStmt*>(s);
        bool inFunction = routine_ && routine_->isFunction;
        if (r->value && !inFunction)
            fail(s->pos, "PLS-00372: In a procedure, RETURN statement cannot contain an expression", 372);
        if (!r->value && inFunction)
            fail(s->pos, "PLS-00503: RETURN <value> statement required for this return from function", 503);
        if (r->value) {
            expr(r->value);
            r->returnType = routine_->returnType;
            checkAssignable(r->returnType, r->value.get());
        }
        break;
    }
    case StmtKind::Raise: {
        auto* rs = static_cast<RaiseStmt*>(s);
        if (!rs->name) {
            if (!inHandler_)
                fail(s->pos, "PLS-00367: a RAISE statement with no exception name must be inside an exception handler",
                     367);
        } else {
            std::vector<const ExceptionDecl*> d;
            std::vector<int> c;
            resolveExceptionName(*rs->name, d, c);
            if (!d.empty())
                rs->exception = d[0];
            else
                rs->predefinedCode = c[0];
        }
        break;
    }
    case StmtKind::Block: block(*static_cast<BlockStmt*>(s)->block); break;
    case StmtKind::Sql: {
        auto* q = static_cast<SqlStmt*>(s);
        for (auto& t : q->into)
            target(t);
        for (auto& t : q->returning)
            target(t);
        if (!q->rowRecord.empty())
            recordDml(*q);
        if (!q->currentOf.empty()) {
            Symbol* c = lookup(q->currentOf);
            if (!c || c->k != Symbol::K::Cursor || !c->cursor->query ||
                forUpdateFrom(c->cursor->query->text) == std::string::npos)
                fail(q->pos, "PLS-00404: cursor '" + q->currentOf + "' must be declared with FOR UPDATE to use with CURRENT OF",
                     404);
            q->currentCursor = cursorTarget(*c);
        }
        sqlNames(*q->sql);
        break;
    }
    case StmtKind::Open: open(static_cast<OpenStmt&>(*s)); break;
    case StmtKind::Fetch: {
        auto* f = static_cast<FetchStmt*>(s);
        f->cursor = cursorExpr(*f->cursorName);
        for (auto& t : f->into)
            target(t);
        if (f->limit)
            expr(f->limit);
        break;
    }
    case StmtKind::Close: {
        auto* c = static_cast<CloseStmt*>(s);
        c->cursor = cursorExpr(*c->cursorName);
        break;
    }
    case StmtKind::ExecImmediate: {
        auto* ei = static_cast<ExecImmediateStmt*>(s);
        expr(ei->text);
        for (auto& t : ei->into)
            target(t);
        for (auto& u : ei->usingArgs) {
            if (u.mode == 0)
                expr(u.value);
            else
                target(u.value);
        }
        for (auto& t : ei->returning)
            target(t);
        break;
    }
    }
}

void Resolver::loop(LoopStmt& l)
{
    loops_.push_back(l.label.empty() ? std::string("\x01") : l.label);
    struct PopLoop {
        std::vector<std::string>& v;
        ~PopLoop() { v.pop_back(); }
    } popLoop{loops_};
    // The bounds and the cursor are resolved before the index is declared,
    // so they see the enclosing names only.
    ScopeGuard scope(*this);
    switch (l.loopKind) {
    case LoopKind::Basic: break;
    case LoopKind::While: condition(l.cond); break;
    case LoopKind::ForRange: {
        expr(l.lo);
        expr(l.hi);
        checkNumeric(l.lo.get());
        checkNumeric(l.hi.get());
        l.indexSlot = newSlot();
        declareVar(l.indexName, l.indexSlot, builtin::plsInteger(), true, l.indexPos);
        break;
    }
    case LoopKind::ForCursor: {
        if (l.inlineQuery) {
            sqlNames(*l.inlineQuery);
            l.rowType = describeQuery(*l.inlineQuery);
        } else {
            auto& n = *l.cursorName;
            Symbol* cs = lookup(n.parts[0].name);
            if (!cs || cs->k != Symbol::K::Cursor || n.parts.size() != 1)
                fail(n.pos, "PLS-00201: identifier '" + n.dotted() + "' must be declared", 201);
            l.cursor = cursorTarget(*cs);
            bindCursorArgs(*cs->cursor, n.parts[0], l.cursorArgs, n.pos);
            l.rowType = cs->cursor->rowType;
        }
        l.indexSlot = newSlot();
        declareVar(l.indexName, l.indexSlot, l.rowType, true, l.indexPos);
        break;
    }
    }
    // The debugger reads loop indexes and records by name like variables.
    if (l.indexSlot >= 0 && block_)
        const_cast<Block*>(block_)->symbols.push_back(
            {l.indexName, l.indexSlot, l.loopKind == LoopKind::ForRange ? builtin::plsInteger() : l.rowType, true,
             l.pos.line, l.endLine});
    statements(l.body);
}

CursorTarget Resolver::cursorTarget(const Symbol& s)
{
    CursorTarget t;
    t.decl = s.cursor;
    if (s.pkgUnit && s.pkgUnit != &unit_)
        t.pkg = s.pkgUnit;
    else
        t.levels = level_ - s.level;
    return t;
}

void Resolver::bindCursorArgs(const CursorDecl& c, NamePart& part, std::vector<ExprPtr>& out, Pos p)
{
    out.clear();
    out.resize(c.params.size());
    size_t pos = 0;
    for (auto& a : part.args) {
        size_t idx = pos;
        if (!a.name.empty()) {
            idx = c.params.size();
            for (size_t i = 0; i < c.params.size(); ++i)
                if (c.params[i].name == a.name)
                    idx = i;
        } else {
            ++pos;
        }
        if (idx >= c.params.size() || out[idx])
            fail(p, "PLS-00306: wrong number or types of arguments in call to '" + c.name + "'", 306);
        expr(a.value);
        out[idx] = std::move(a.value);
    }
    for (size_t i = 0; i < c.params.size(); ++i)
        if (!out[i] && !c.params[i].def)
            fail(p, "PLS-00306: wrong number or types of arguments in call to '" + c.name + "'", 306);
}

void Resolver::open(OpenStmt& o)
{
    auto& n = *o.cursorName;
    Symbol* s = n.parts.size() == 1 ? lookup(n.parts[0].name) : nullptr;
    if (s && s->k == Symbol::K::Cursor) {
        if (o.forQuery || o.forDynamic)
            fail(n.pos, "PLS-00382: expression is of wrong type", 382);
        o.declared = cursorTarget(*s);
        bindCursorArgs(*s->cursor, n.parts[0], o.args, n.pos);
        return;
    }
    ExprPtr e = std::move(o.cursorName);
    target(e);
    if (!e->type || e->type->kind != TypeKind::RefCursor)
        fail(n.pos, "PLS-00382: expression is of wrong type", 382);
    o.cursor = std::move(e);
    if (o.forQuery)
        sqlNames(*o.forQuery);
    if (o.forDynamic)
        expr(o.forDynamic);
    for (auto& u : o.usingArgs)
        expr(u);
    if (!o.forQuery && !o.forDynamic)
        fail(n.pos, "PLS-00382: expression is of wrong type", 382);
}

ExprPtr Resolver::cursorExpr(NameExpr& n)
{
    Symbol* s = n.parts.size() == 1 ? lookup(n.parts[0].name) : nullptr;
    if (s && s->k == Symbol::K::Cursor)
        return varRef(*s, n.pos);
    ExprPtr e = resolveName(n, Want::Value);
    if (!e->type || e->type->kind != TypeKind::RefCursor)
        fail(n.pos, "PLS-00456: item '" + n.dotted() + "' is not a cursor", 456);
    return e;
}

void Resolver::recordDml(SqlStmt& s)
{
    SqlText& q = *s.sql;
    NameExpr n;
    n.pos = s.pos;
    std::string name;
    for (const std::string& part : s.rowRecord) {
        NamePart p;
        p.pos = s.pos;
        p.name = part;
        n.parts.push_back(std::move(p));
        name += (name.empty() ? "" : ".") + part;
    }
    ExprPtr rec = resolveName(n, Want::Value);
    if (!rec->type || rec->type->kind != TypeKind::Record)
        fail(s.pos, "PLS-00382: expression is of wrong type", 382);
    const auto& fields = rec->type->fields;
    std::vector<Column> columns;
    if (!s.rowTable.empty()) {
        // SET ROW = rec: the record's fields go to the table's columns in order.
        columns = describeTable(s.rowTable, s.pos);
        if (columns.size() != fields.size())
            fail(s.pos, columns.size() > fields.size() ? "PL/SQL: ORA-00947: not enough values"
                                                       : "PL/SQL: ORA-00913: too many values",
                 columns.size() > fields.size() ? 947 : 913);
    }
    std::string list;
    for (size_t k = 0; k < fields.size(); ++k) {
        std::string field = name + "." + fields[k].name;
        list += (k ? ", " : "") + (columns.empty() ? field : "\"" + columns[k].name + "\" = " + field);
        auto fn = std::make_unique<NameExpr>();
        fn->pos = s.pos;
        for (const std::string& part : s.rowRecord) {
            NamePart p;
            p.pos = s.pos;
            p.name = part;
            fn->parts.push_back(std::move(p));
        }
        NamePart p;
        p.pos = s.pos;
        p.name = fields[k].name;
        fn->parts.push_back(std::move(p));
        q.names.emplace_back(field, std::move(fn));
    }
    size_t at = q.text.find(SqlStmt::kRowMark);
    if (at != std::string::npos)
        q.text.replace(at, std::string(SqlStmt::kRowMark).size(), list);
}

void Resolver::sqlNames(SqlText& q)
{
    std::vector<std::pair<std::string, ExprPtr>> kept;
    for (auto& [name, e] : q.names) {
        auto* n = asName(e.get());
        if (!n)
            continue;
        if (!isValueName(*n))
            continue;
        try {
            ExprPtr r = resolveName(*n, Want::Value);
            kept.emplace_back(name, std::move(r));
        } catch (const SemErr&) {
        }
    }
    q.names = std::move(kept);
    for (const auto& b : q.binds)
        q.bindIndex.push_back(bindIndex(b));
    std::vector<SqlText::Element> elements;
    for (auto& el : q.elements) {
        auto* n = asName(el.expr.get());
        Symbol* s = n ? lookup(n->parts[0].name) : nullptr;
        if (!s || s->k != Symbol::K::Var || !s->type || !s->type->isCollection())
            continue;
        try {
            el.expr = resolveName(*n, Want::Value);
        } catch (const SemErr&) {
            continue;
        }
        size_t at = q.text.find(el.text);
        if (at == std::string::npos)
            continue;
        el.bind = "PLSQL_B" + std::to_string(++elementBinds_);
        q.text.replace(at, el.text.size(), ":" + el.bind);
        elements.push_back(std::move(el));
    }
    q.elements = std::move(elements);
}

bool Resolver::isValueName(const NameExpr& n)
{
    Symbol* s = lookup(n.parts[0].name);
    if (!s || s->k == Symbol::K::Routines) {
        if (Symbol* q = qualified(n))
            return q->k == Symbol::K::Var;
    }
    if (s)
        return s->k == Symbol::K::Var || s->k == Symbol::K::Cursor;
    if (n.parts.size() >= 2) {
        if (auto np = env_.nativePackage(n.parts[0].name))
            return np->variable(n.parts[1].name) || np->constant(n.parts[1].name);
        try {
            const Symbol* m = packageMember(n.parts[0].name, n.parts[1].name, n.pos);
            return m && m->k == Symbol::K::Var;
        } catch (const SemErr&) {
            return false;
        }
    }
    return false;
}

int Resolver::bindIndex(const std::string& name)
{
    std::string u = upper(name);
    for (size_t i = 0; i < bindNames.size(); ++i)
        if (upper(bindNames[i]) == u)
            return static_cast<int>(i);
    return -1;
}

std::string Resolver::upper(std::string s)
{
    for (auto& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace sandbox::plsql
