// types.cpp - built-in type instances and type compatibility rules.
#include "sandbox/plsql/types.h"

namespace sandbox::plsql {
namespace builtin {
namespace {
Type make(TypeKind k, const char* name)
{
    Type t;
    t.kind = k;
    t.name = name;
    return t;
}
} // namespace

const Type* unknown() { static const Type t = make(TypeKind::Unknown, ""); return &t; }
const Type* number() { static const Type t = make(TypeKind::Number, "NUMBER"); return &t; }
const Type* integer() { static const Type t = make(TypeKind::Integer, "INTEGER"); return &t; }
const Type* plsInteger() { static const Type t = make(TypeKind::PlsInteger, "PLS_INTEGER"); return &t; }
const Type* varchar2() { static const Type t = make(TypeKind::Varchar2, "VARCHAR2"); return &t; }
const Type* charType() { static const Type t = make(TypeKind::Char, "CHAR"); return &t; }
const Type* date() { static const Type t = make(TypeKind::Date, "DATE"); return &t; }
const Type* boolean() { static const Type t = make(TypeKind::Boolean, "BOOLEAN"); return &t; }
const Type* raw() { static const Type t = make(TypeKind::Raw, "RAW"); return &t; }
const Type* refCursor() { static const Type t = make(TypeKind::RefCursor, "SYS_REFCURSOR"); return &t; }
namespace {
Type temporal(TypeKind k, const char* name, int precision, int scale)
{
    Type t = make(k, name);
    t.precision = precision;
    t.scale = scale;
    return t;
}
} // namespace
const Type* timestamp() { static const Type t = temporal(TypeKind::Timestamp, "TIMESTAMP", 6, kNoScale); return &t; }
const Type* timestampTz()
{
    static const Type t = temporal(TypeKind::TimestampTz, "TIMESTAMP WITH TIME ZONE", 6, kNoScale);
    return &t;
}
const Type* intervalDS() { static const Type t = temporal(TypeKind::IntervalDS, "INTERVAL DAY TO SECOND", 2, 6); return &t; }
const Type* intervalYM() { static const Type t = temporal(TypeKind::IntervalYM, "INTERVAL YEAR TO MONTH", 2, kNoScale); return &t; }
} // namespace builtin

bool assignable(const Type* to, const Type* from)
{
    if (!to || !from || to->kind == TypeKind::Unknown || from->kind == TypeKind::Unknown)
        return true;
    if (to->kind == TypeKind::Boolean || from->kind == TypeKind::Boolean)
        return to->kind == from->kind;
    // A RAW converts to and from text (as hex), not to NUMBER or DATE.
    if (to->kind == TypeKind::Raw || from->kind == TypeKind::Raw)
        return (to->kind == TypeKind::Raw || to->isString()) && (from->kind == TypeKind::Raw || from->isString());
    // A DATE or TIMESTAMP takes no interval or number, an interval no DATE,
    // TIMESTAMP or number; the rest converts implicitly (PLS-00382 otherwise).
    auto instant = [](TypeKind k) { return k == TypeKind::Date || k == TypeKind::Timestamp || k == TypeKind::TimestampTz; };
    auto interval = [](TypeKind k) { return k == TypeKind::IntervalDS || k == TypeKind::IntervalYM; };
    if (to->isTemporal() || from->isTemporal()) {
        if (to->isString() || from->isString())
            return true;
        if (instant(to->kind) && instant(from->kind))
            return true;
        return interval(to->kind) && to->kind == from->kind;
    }
    if (to->isScalar() && from->isScalar())
        return true;   // implicit conversions between NUMBER, strings and DATE
    if (to->kind == TypeKind::Record && from->kind == TypeKind::Record)
        return to == from || to->fields.size() == from->fields.size();
    if (to->isCollection() || from->isCollection())
        return to == from || (to->schemaLevel && from->schemaLevel && to->owner == from->owner && to->name == from->name);
    if (to->kind == TypeKind::RefCursor && from->kind == TypeKind::RefCursor)
        return true;
    return false;
}

int conversionCost(const Type* to, const Type* from)
{
    if (!to || !from || to == from || to->kind == TypeKind::Unknown || from->kind == TypeKind::Unknown)
        return 0;
    auto whole = [](TypeKind k) { return k == TypeKind::Number || k == TypeKind::Integer; };
    if (to->kind == from->kind || (whole(to->kind) && whole(from->kind)))
        return to->isScalar() || to->kind == TypeKind::RefCursor ? 0 : 1;
    if ((to->isNumeric() && from->isNumeric()) || (to->isString() && from->isString()))
        return 1;
    if (to->kind == TypeKind::Date && from->isNumeric())
        return 3;
    return 2;
}

bool sameParamType(const Type* a, const Type* b)
{
    if (!a || !b || a == b || a->kind == TypeKind::Unknown || b->kind == TypeKind::Unknown)
        return true;
    if (a->kind != b->kind)
        return false;
    return a->isScalar() || a->kind == TypeKind::RefCursor || a->name == b->name;
}

std::string typeDisplay(const Type* t)
{
    if (!t)
        return "";
    std::string s = t->name;
    if (t->kind == TypeKind::Number && t->precision >= 0) {
        s += "(" + std::to_string(t->precision);
        if (t->scale != kNoScale && t->scale != 0)
            s += "," + std::to_string(t->scale);
        s += ")";
    } else if ((t->isString() || t->kind == TypeKind::Raw) && t->precision >= 0) {
        s += "(" + std::to_string(t->precision) + ")";
    } else if (t->isTemporal()) {
        std::string p = "(" + std::to_string(t->precision) + ")";
        if (t->kind == TypeKind::Timestamp) s = "TIMESTAMP" + p + (t->name.find("LOCAL") != std::string::npos ? " WITH LOCAL TIME ZONE" : "");
        else if (t->kind == TypeKind::TimestampTz) s = "TIMESTAMP" + p + " WITH TIME ZONE";
        else if (t->kind == TypeKind::IntervalDS) s = "INTERVAL DAY" + p + " TO SECOND(" + std::to_string(t->scale) + ")";
        else s = "INTERVAL YEAR" + p + " TO MONTH";
    }
    return s;
}

} // namespace sandbox::plsql
