// resolve_exprs.cpp - expressions: their types, conditions, assignment targets.
#include "sandbox/plsql/resolver.h"

namespace sandbox::plsql {

void Resolver::condition(ExprPtr& e)
{
    expr(e);
    if (e->type && e->type->kind != TypeKind::Boolean && e->type->kind != TypeKind::Unknown)
        fail(e->pos, "PLS-00382: expression is of wrong type", 382);
}

void Resolver::checkNumeric(const Expr* e)
{
    if (e->type && (e->type->kind == TypeKind::Boolean || e->type->kind == TypeKind::Record ||
                    e->type->isCollection()))
        fail(e->pos, "PLS-00382: expression is of wrong type", 382);
}

void Resolver::checkAssignable(const Type* to, const Expr* from)
{
    if (!assignable(to, from->type))
        fail(from->pos, "PLS-00382: expression is of wrong type", 382);
}

void Resolver::target(ExprPtr& e)
{
    if (auto* b = asBind(e.get())) {
        b->index = bindIndex(b->name);
        b->type = builtin::unknown();
        return;
    }
    auto* n = asName(e.get());
    if (!n)
        fail(e->pos, "PLS-00363: expression cannot be used as an assignment target", 363);
    std::string text = n->dotted();
    Pos p = n->pos;
    readOnlyTarget_ = false;
    ExprPtr r = resolveName(*n, Want::Target);
    e = std::move(r);
    bool ro = readOnlyTarget_;
    readOnlyTarget_ = false;
    if (!isTarget(*e) || ro)
        fail(p, "PLS-00363: expression '" + text + "' cannot be used as an assignment target", 363);
}

bool Resolver::isTarget(const Expr& e)
{
    switch (e.kind) {
    case ExprKind::Local:
    case ExprKind::Outer:
    case ExprKind::PkgVar:
    case ExprKind::Field:
    case ExprKind::Element:
    case ExprKind::BindRef:
    case ExprKind::Bind:
    case ExprKind::NativeVar: return true;
    default: return false;
    }
}

void Resolver::expr(ExprPtr& e)
{
    switch (e->kind) {
    case ExprKind::Literal: return;
    case ExprKind::Name: {
        auto* n = static_cast<NameExpr*>(e.get());
        e = resolveName(*n, Want::Value);
        return;
    }
    case ExprKind::Bind: {
        auto* b = static_cast<BindExpr*>(e.get());
        b->index = bindIndex(b->name);
        b->type = builtin::unknown();
        return;
    }
    case ExprKind::Unary: {
        auto* u = static_cast<UnaryExpr*>(e.get());
        expr(u->a);
        checkNumeric(u->a.get());
        u->type = u->a->type && u->a->type->isNumeric() ? u->a->type : builtin::number();
        return;
    }
    case ExprKind::Binary: {
        auto* b = static_cast<BinaryExpr*>(e.get());
        expr(b->a);
        expr(b->b);
        binaryType(*b);
        return;
    }
    case ExprKind::And:
    case ExprKind::Or: {
        auto* l = static_cast<LogicalExpr*>(e.get());
        condition(l->a);
        condition(l->b);
        l->type = builtin::boolean();
        return;
    }
    case ExprKind::Not: {
        auto* n = static_cast<NotExpr*>(e.get());
        condition(n->a);
        n->type = builtin::boolean();
        return;
    }
    case ExprKind::IsNull: {
        auto* n = static_cast<IsNullExpr*>(e.get());
        expr(n->a);
        n->type = builtin::boolean();
        return;
    }
    case ExprKind::Like: {
        auto* l = static_cast<LikeExpr*>(e.get());
        expr(l->a);
        expr(l->pattern);
        if (l->escape)
            expr(l->escape);
        l->type = builtin::boolean();
        return;
    }
    case ExprKind::Between: {
        auto* b = static_cast<BetweenExpr*>(e.get());
        expr(b->a);
        expr(b->lo);
        expr(b->hi);
        b->type = builtin::boolean();
        return;
    }
    case ExprKind::In: {
        auto* in = static_cast<InExpr*>(e.get());
        expr(in->a);
        for (auto& x : in->list)
            expr(x);
        in->type = builtin::boolean();
        return;
    }
    case ExprKind::Multiset: {
        auto* m = static_cast<MultisetExpr*>(e.get());
        using Op = MultisetExpr::Op;
        expr(m->a);
        if (m->b)
            expr(m->b);
        auto nested = [](const Expr* x) { return x->type && x->type->kind == TypeKind::NestedTable; };
        bool ok = m->op == Op::MemberOf ? nested(m->b.get())
                  : m->b                ? nested(m->a.get()) && nested(m->b.get()) && m->a->type == m->b->type
                                        : nested(m->a.get());
        if (!ok)
            fail(m->pos, "PLS-00306: wrong number or types of arguments in call to '" +
                             std::string(m->op == Op::MemberOf      ? "MEMBER OF"
                                         : m->op == Op::Submultiset ? "SUBMULTISET"
                                         : m->op == Op::IsASet      ? "IS A SET"
                                         : m->op == Op::IsEmpty     ? "IS EMPTY"
                                                                    : "MULTISET") +
                             "'",
                 306);
        bool set = m->op == Op::Union || m->op == Op::Intersect || m->op == Op::Except;
        m->type = set ? m->a->type : builtin::boolean();
        return;
    }
    case ExprKind::Case: {
        auto* c = static_cast<CaseExpr*>(e.get());
        if (c->selector)
            expr(c->selector);
        const Type* t = nullptr;
        for (auto& [w, v] : c->whens) {
            if (c->selector)
                expr(w);
            else
                condition(w);
            expr(v);
            if (!t && v->type && v->type->kind != TypeKind::Unknown)
                t = v->type;
        }
        if (c->otherwise) {
            expr(c->otherwise);
            if (!t)
                t = c->otherwise->type;
        }
        c->type = t ? t : builtin::unknown();
        return;
    }
    case ExprKind::Convert: castExpr(static_cast<CastExpr&>(*e)); return;
    default: return;   // already resolved
    }
}

void Resolver::castExpr(CastExpr& c)
{
    expr(c.a);
    const Type* t = resolveType(c.spec);
    // The target by the type's own name (NUMBER(5,2), RAW(16), v%TYPE's
    // type); PL/SQL's own scalars by the SQL type they hold.
    std::string name = c.spec.attr.empty() && c.spec.name.size() == 1 ? c.spec.name[0] : t->name;
    if (t->kind == TypeKind::PlsInteger)
        name = "INTEGER";
    else if (t->kind == TypeKind::Varchar2 && !sql::castTarget(name, -1, sql::kNoCastScale))
        name = "VARCHAR2";   // LONG, ROWID ...
    std::optional<sql::CastTarget> target;
    try {
        if (t->isScalar() && t->kind != TypeKind::Boolean)
            target = sql::castTarget(name, t->precision, t->scale == kNoScale ? sql::kNoCastScale : t->scale);
    } catch (const OraError& err) {
        fail(c.spec.pos, err.what(), 999);
    }
    if (!target)
        fail(c.spec.pos, "PLS-00999: implementation restriction (may be temporary) CAST AS " + typeDisplay(t), 999);
    c.target = *target;
    c.checkRange = t->kind == TypeKind::PlsInteger;
    c.type = t;
}

void Resolver::binaryType(BinaryExpr& b)
{
    const Type* ta = b.a->type;
    const Type* tb = b.b->type;
    auto bad = [&](const Type* t) {
        return t && (t->kind == TypeKind::Boolean || t->kind == TypeKind::Record || t->isCollection() ||
                     t->kind == TypeKind::RefCursor);
    };
    switch (b.op) {
    case BinOp::Concat:
        if (bad(ta) || bad(tb))
            fail(bad(ta) ? b.a->pos : b.b->pos, "PLS-00382: expression is of wrong type", 382);
        b.type = builtin::varchar2();
        return;
    case BinOp::Eq:
    case BinOp::Ne:
    case BinOp::Lt:
    case BinOp::Le:
    case BinOp::Gt:
    case BinOp::Ge:
        if (ta && tb && ta->kind != TypeKind::Unknown && tb->kind != TypeKind::Unknown &&
            ((ta->kind == TypeKind::Boolean) != (tb->kind == TypeKind::Boolean)))
            fail(b.b->pos, "PLS-00382: expression is of wrong type", 382);
        if (ta && (ta->kind == TypeKind::Record || ta->isCollection()))
            fail(b.a->pos, "PLS-00306: wrong number or types of arguments in call to '" + opName(b.op) + "'", 306);
        b.type = builtin::boolean();
        return;
    default:
        if (bad(ta) || bad(tb))
            fail(bad(ta) ? b.a->pos : b.b->pos, "PLS-00382: expression is of wrong type", 382);
        if ((ta && ta->isTemporal()) || (tb && tb->isTemporal())) {
            b.type = temporalResult(b.op, ta, tb);
            if (!b.type)
                fail(b.a->pos, "PLS-00306: wrong number or types of arguments in call to '" + opName(b.op) + "'", 306);
        } else if (ta && ta->kind == TypeKind::Date && (b.op == BinOp::Add || b.op == BinOp::Sub))
            b.type = (tb && tb->kind == TypeKind::Date) ? builtin::number() : builtin::date();
        else if (ta && tb && ta->kind == TypeKind::PlsInteger && tb->kind == TypeKind::PlsInteger &&
                 b.op != BinOp::Div && b.op != BinOp::Pow)
            b.type = builtin::plsInteger();
        else
            b.type = builtin::number();
        return;
    }
}

const Type* Resolver::temporalResult(BinOp op, const Type* ta, const Type* tb)
{
    auto kind = [](const Type* t) { return t ? t->kind : TypeKind::Unknown; };
    TypeKind a = kind(ta), c = kind(tb);
    auto instant = [](TypeKind k) { return k == TypeKind::Date || k == TypeKind::Timestamp || k == TypeKind::TimestampTz; };
    auto interval = [](TypeKind k) { return k == TypeKind::IntervalDS || k == TypeKind::IntervalYM; };
    auto loose = [](TypeKind k) { return k == TypeKind::Unknown || k == TypeKind::Varchar2 || k == TypeKind::Char; };
    bool additive = op == BinOp::Add || op == BinOp::Sub;
    if (additive && instant(a) && interval(c))
        return ta;
    if (op == BinOp::Add && interval(a) && instant(c))
        return tb;
    if (op == BinOp::Sub && instant(a) && instant(c))
        return builtin::intervalDS();
    if (additive && interval(a) && (a == c || loose(c)))
        return ta;
    if (additive && interval(c) && loose(a))
        return tb;
    if (additive && (a == TypeKind::Timestamp || a == TypeKind::TimestampTz) && (tb && (tb->isNumeric() || loose(c))))
        return builtin::date();
    if (op == BinOp::Add && (c == TypeKind::Timestamp || c == TypeKind::TimestampTz) && ta && ta->isNumeric())
        return builtin::date();
    if ((op == BinOp::Mul || op == BinOp::Div) && interval(a) && !instant(c) && !interval(c))
        return ta;
    if (op == BinOp::Mul && interval(c) && !instant(a) && !interval(a))
        return tb;
    if (loose(a) && loose(c))
        return builtin::unknown();
    return nullptr;
}

std::string Resolver::opName(BinOp op)
{
    switch (op) {
    case BinOp::Add: return "+";
    case BinOp::Sub: return "-";
    case BinOp::Mul: return "*";
    case BinOp::Div: return "/";
    case BinOp::Eq: return "=";
    case BinOp::Ne: return "!=";
    case BinOp::Lt: return "<";
    case BinOp::Le: return "<=";
    case BinOp::Gt: return ">";
    default: return ">=";
    }
}

} // namespace sandbox::plsql
