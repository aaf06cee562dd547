// resolve_types.cpp - types as written to types, scopes and slots, the
// tables and queries types are taken from, and the units a name may stand for.
#include "sandbox/plsql/resolver.h"

#include "sandbox/sql/library_datetime.h"

#include <mutex>

namespace sandbox::plsql {
namespace {

// Type constructors for the built-in type names.
const Type* builtinTypeNamed(const std::string& n)
{
    static const std::map<std::string, std::pair<TypeKind, const char*>> names = {
        {"NUMBER", {TypeKind::Number, "NUMBER"}}, {"NUMERIC", {TypeKind::Number, "NUMBER"}},
        {"DECIMAL", {TypeKind::Number, "NUMBER"}}, {"DEC", {TypeKind::Number, "NUMBER"}},
        {"FLOAT", {TypeKind::Number, "FLOAT"}}, {"REAL", {TypeKind::Number, "FLOAT"}},
        {"DOUBLE", {TypeKind::Number, "FLOAT"}}, {"BINARY_FLOAT", {TypeKind::Number, "BINARY_FLOAT"}},
        {"BINARY_DOUBLE", {TypeKind::Number, "BINARY_DOUBLE"}}, {"INTEGER", {TypeKind::Integer, "INTEGER"}},
        {"INT", {TypeKind::Integer, "INTEGER"}}, {"SMALLINT", {TypeKind::Integer, "SMALLINT"}},
        {"PLS_INTEGER", {TypeKind::PlsInteger, "PLS_INTEGER"}},
        {"BINARY_INTEGER", {TypeKind::PlsInteger, "BINARY_INTEGER"}},
        {"SIMPLE_INTEGER", {TypeKind::PlsInteger, "SIMPLE_INTEGER"}},
        {"NATURAL", {TypeKind::PlsInteger, "NATURAL"}}, {"NATURALN", {TypeKind::PlsInteger, "NATURALN"}},
        {"POSITIVE", {TypeKind::PlsInteger, "POSITIVE"}}, {"POSITIVEN", {TypeKind::PlsInteger, "POSITIVEN"}},
        {"SIGNTYPE", {TypeKind::PlsInteger, "SIGNTYPE"}}, {"VARCHAR2", {TypeKind::Varchar2, "VARCHAR2"}},
        {"VARCHAR", {TypeKind::Varchar2, "VARCHAR2"}}, {"STRING", {TypeKind::Varchar2, "VARCHAR2"}},
        {"NVARCHAR2", {TypeKind::Varchar2, "NVARCHAR2"}}, {"LONG", {TypeKind::Varchar2, "LONG"}},
        {"CLOB", {TypeKind::Varchar2, "CLOB"}}, {"NCLOB", {TypeKind::Varchar2, "NCLOB"}},
        {"RAW", {TypeKind::Raw, "RAW"}}, {"LONG RAW", {TypeKind::Raw, "LONG RAW"}},
        {"ROWID", {TypeKind::Varchar2, "ROWID"}}, {"UROWID", {TypeKind::Varchar2, "UROWID"}},
        {"CHAR", {TypeKind::Char, "CHAR"}}, {"NCHAR", {TypeKind::Char, "NCHAR"}},
        {"CHARACTER", {TypeKind::Char, "CHAR"}}, {"DATE", {TypeKind::Date, "DATE"}},
        {"BOOLEAN", {TypeKind::Boolean, "BOOLEAN"}},
        {"SYS_REFCURSOR", {TypeKind::RefCursor, "SYS_REFCURSOR"}},
    };
    static std::map<std::string, std::unique_ptr<Type>> made;
    static std::once_flag once;
    std::call_once(once, [] {
        for (const auto& [k, v] : names) {
            auto t = std::make_unique<Type>();
            t->kind = v.first;
            t->name = v.second;
            if (k == "NATURAL" || k == "NATURALN") {
                t->minValue = 0;
                t->maxValue = 2147483647;
            } else if (k == "POSITIVE" || k == "POSITIVEN") {
                t->minValue = 1;
                t->maxValue = 2147483647;
            } else if (k == "SIGNTYPE") {
                t->minValue = -1;
                t->maxValue = 1;
            }
            t->notNull = k == "NATURALN" || k == "POSITIVEN" || k == "SIMPLE_INTEGER";
            made[k] = std::move(t);
        }
    });
    auto it = made.find(n);
    return it == made.end() ? nullptr : it->second.get();
}

// TIMESTAMP[(p)] [WITH [LOCAL] TIME ZONE], INTERVAL DAY[(p)] TO SECOND[(s)],
// INTERVAL YEAR[(p)] TO MONTH (also a column's stored form); nullptr for
// other names.
const Type* temporalNamed(const std::string& name, TypeArena& arena)
{
    if (name.rfind("TIMESTAMP", 0) != 0 && name.rfind("INTERVAL", 0) != 0)
        return nullptr;
    std::optional<sql::TemporalType> tt = sql::temporalType(name);
    if (!tt)
        return nullptr;
    const Type* base = tt->kind == Value::Kind::TimestampTz  ? builtin::timestampTz()
                       : tt->kind == Value::Kind::IntervalDS ? builtin::intervalDS()
                       : tt->kind == Value::Kind::IntervalYM ? builtin::intervalYM()
                                                             : builtin::timestamp();
    Type* t = arena.copy(*base);
    if (tt->kind == Value::Kind::IntervalDS || tt->kind == Value::Kind::IntervalYM) {
        t->precision = tt->lead;
        t->scale = tt->kind == Value::Kind::IntervalDS ? tt->precision : kNoScale;
    } else {
        t->precision = tt->precision;
    }
    if (tt->local)
        t->name = "TIMESTAMP WITH LOCAL TIME ZONE";
    return t;
}

const Type* columnType(Column::Type t)
{
    switch (t) {
    case Column::Type::Number: return builtin::number();
    case Column::Type::Date: return builtin::date();
    case Column::Type::Raw: return builtin::raw();
    default: return builtin::varchar2();
    }
}

} // namespace

const Type* Resolver::declaredType(const Column& c)
{
    // A table column's length, precision and scale constrain %TYPE and
    // %ROWTYPE as the column does.
    if (const Type* t = temporalNamed(upper(c.declared), unit_.types))
        return t;
    const Type* plain = columnType(c.type);
    size_t open = c.declared.find('(');
    if (open == std::string::npos)
        return plain;
    std::string name = upper(c.declared.substr(0, open));
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    const Type* b = builtinTypeNamed(name);
    bool text = b && (b->kind == TypeKind::Varchar2 || b->kind == TypeKind::Char || b->kind == TypeKind::Raw);
    if (!b || !(text || b->kind == TypeKind::Number))
        return plain;
    Type* t = unit_.types.copy(*b);
    t->precision = std::atoi(c.declared.c_str() + open + 1);
    if (size_t comma = c.declared.find(',', open); comma != std::string::npos && !text)
        t->scale = std::atoi(c.declared.c_str() + comma + 1);
    return t;
}

Symbol* Resolver::lookup(const std::string& name)
{
    for (Scope* s = scope_; s; s = s->parent) {
        auto it = s->syms.find(name);
        if (it != s->syms.end())
            return &it->second;
    }
    return nullptr;
}

void Resolver::declare(const std::string& name, Symbol s, Pos p)
{
    auto it = scope_->syms.find(name);
    if (it != scope_->syms.end()) {
        if (s.k == Symbol::K::Routines && it->second.k == Symbol::K::Routines) {
            for (Routine* r : s.routines)
                it->second.routines.push_back(r);
            return;
        }
        fail(p, "PLS-00371: at most one declaration for '" + name + "' is permitted", 371);
    }
    if (level_ == 0)
        s.pkgUnit = &unit_;
    scope_->syms[name] = std::move(s);
}

void Resolver::declareVar(const std::string& name, int slot, const Type* type, bool readOnly, Pos p)
{
    Symbol s;
    s.k = Symbol::K::Var;
    s.slot = slot;
    s.level = level_;
    s.type = type;
    s.readOnly = readOnly;
    declare(name, s, p);
}

void Resolver::line(int l)
{
    if (lines)
        lines->insert(l);
}

ExprPtr Resolver::varRef(const Symbol& s, Pos p)
{
    if (s.pkgUnit && s.pkgUnit != &unit_) {
        auto e = std::make_unique<PkgVarExpr>();
        e->unit = s.pkgUnit;
        e->slot = s.slot;
        e->pos = p;
        e->type = s.type;
        return e;
    }
    int levels = level_ - s.level;
    if (levels == 0) {
        auto e = std::make_unique<LocalExpr>();
        e->slot = s.slot;
        e->pos = p;
        e->type = s.type;
        return e;
    }
    auto e = std::make_unique<OuterExpr>();
    e->levels = levels;
    e->slot = s.slot;
    e->pos = p;
    e->type = s.type;
    return e;
}

const Type* Resolver::resolveType(const TypeSpec& ts)
{
    if (ts.empty())
        return builtin::unknown();
    const std::string& n0 = ts.name[0];
    if (ts.attr == "TYPE") {
        // var%TYPE, rec.field%TYPE, table.column%TYPE, pkg.var%TYPE
        if (Symbol* s = lookup(n0); s && s->k == Symbol::K::Var) {
            const Type* t = s->type;
            for (size_t i = 1; i < ts.name.size(); ++i) {
                int f = t && t->kind == TypeKind::Record ? t->fieldIndex(ts.name[i]) : -1;
                if (f < 0)
                    fail(ts.pos, "PLS-00302: component '" + ts.name[i] + "' must be declared", 302);
                t = t->fields[f].type;
            }
            return stripNotNull(t);
        }
        if (ts.name.size() >= 2) {
            if (const Symbol* m = packageMember(n0, ts.name[1], ts.pos); m && m->k == Symbol::K::Var)
                return m->type;
            std::string table = ts.name.size() == 3 ? ts.name[0] + "." + ts.name[1] : n0;
            const std::string& col = ts.name.back();
            auto cols = describeTable(table, ts.pos);
            for (const auto& c : cols)
                if (c.name == col)
                    return declaredType(c);
            fail(ts.pos, "PLS-00302: component '" + col + "' must be declared", 302);
        }
        fail(ts.pos, "PLS-00201: identifier '" + dotted(ts.name) + "' must be declared", 201);
    }
    if (ts.attr == "ROWTYPE") {
        if (Symbol* s = lookup(n0); s && s->k == Symbol::K::Cursor && ts.name.size() == 1) {
            if (!s->cursor->rowType)
                fail(ts.pos, "PLS-00320: the declaration of the type of this expression is incomplete or malformed",
                     320);
            return s->cursor->rowType;
        }
        std::string table = dotted(ts.name);
        auto cols = describeTable(table, ts.pos);
        Type* t = unit_.types.make(TypeKind::Record);
        t->name = table;
        t->rowtypeOf = table;
        for (const auto& c : cols)
            t->fields.push_back({c.name, declaredType(c), nullptr});
        return t;
    }
    if (ts.name.size() == 1) {
        if (Symbol* s = lookup(n0)) {
            if (s->k == Symbol::K::Type)
                return s->type;
            fail(ts.pos, "PLS-00488: '" + n0 + "' must be a type", 488);
        }
        try {
            if (const Type* t = temporalNamed(n0, unit_.types))
                return t;
        } catch (const OraError&) {
            fail(ts.pos, "PLS-00566: type name \"" + n0 + "\" cannot be constrained", 566);
        }
        const Type* b = builtinTypeNamed(n0);
        if (!b) {
            if (const Type* st = schemaType(ts.name, ts.pos))
                return st;
            fail(ts.pos, "PLS-00201: identifier '" + n0 + "' must be declared", 201);
        }
        if (!ts.hasConstraint)
            return b;
        Type* t = unit_.types.copy(*b);
        t->precision = ts.precision;
        t->scale = ts.scale;
        if (b->kind == TypeKind::Integer || b->kind == TypeKind::PlsInteger || b->kind == TypeKind::Date ||
            b->kind == TypeKind::Boolean)
            fail(ts.pos, "PLS-00103: Encountered the symbol \"(\" when expecting one of the following:\n\n   "
                         ":= . ) , @ % default character\n",
                 103);
        return t;
    }
    // pkg.type, owner.pkg.type, native package types
    if (const Symbol* m = packageMember(n0, ts.name[1], ts.pos)) {
        if (m->k == Symbol::K::Type && ts.name.size() == 2)
            return m->type;
    }
    if (auto np = nativePackage(ts.name))
        if (const Type* t = np->type(ts.name.back()))
            return t;
    if (const Type* st = schemaType(ts.name, ts.pos))
        return st;
    fail(ts.pos, "PLS-00201: identifier '" + dotted(ts.name) + "' must be declared", 201);
}

const Type* Resolver::stripNotNull(const Type* t)
{
    if (!t || !t->notNull)
        return t;
    Type* c = unit_.types.copy(*t);
    c->notNull = false;
    return c;
}

std::shared_ptr<const NativePackage> Resolver::nativePackage(const std::vector<std::string>& name)
{
    if (name.size() >= 2 && name[0] == "SYS")
        return env_.nativePackage(name[1]);
    return env_.nativePackage(name[0]);
}

std::string Resolver::dotted(const std::vector<std::string>& parts)
{
    std::string s;
    for (const auto& p : parts)
        s += (s.empty() ? "" : ".") + p;
    return s;
}

std::vector<Column> Resolver::describeTable(const std::string& table, Pos p)
{
    auto it = tableCache_.find(table);
    if (it != tableCache_.end())
        return it->second;
    try {
        auto cols = env_.describe("SELECT * FROM " + table, {});
        tableCache_[table] = cols;
        return cols;
    } catch (const OraError&) {
        fail(p, "PLS-00201: identifier '" + table + "' must be declared", 201);
    }
}

const Type* Resolver::describeQuery(SqlText& q)
{
    std::vector<std::string> names;
    for (const auto& n : q.names)
        names.push_back(n.first);
    std::vector<Column> cols;
    try {
        cols = env_.describe(q.text, names);
    } catch (const OraError& e) {
        std::string msg = e.what();
        auto nl = msg.find('\n');
        if (nl != std::string::npos)
            msg.resize(nl);
        errors->push_back({q.pos.line, q.pos.col, "PL/SQL: " + msg, e.code()});
        fail(q.pos, "PL/SQL: SQL Statement ignored", 0);
    }
    Type* t = unit_.types.make(TypeKind::Record);
    t->name = "ROW";
    for (const auto& c : cols) {
        // TIMESTAMP and INTERVAL columns come as text to clients; their
        // declared type keeps them what they are here.
        const Type* temporal = c.declared.empty() ? nullptr : temporalNamed(upper(c.declared), unit_.types);
        t->fields.push_back({c.name, temporal ? temporal : columnType(c.type)});
    }
    return t;
}

CompileEnv::Found Resolver::findUnit(const std::string& owner, const std::string& name)
{
    std::string key = owner + "." + name;
    auto it = unitCache_.find(key);
    if (it != unitCache_.end())
        return it->second;
    auto f = env_.findUnit(owner, name);
    unitCache_[key] = f;
    if (f.status != CompileEnv::Status::NotFound) {
        std::string dep = f.owner + "." + f.name;
        // Found through a synonym: the unit depends on the name as well (the
        // owner's synonym, or a public one, or one created later to hide it).
        std::vector<std::string> deps{dep};
        if (dep != key) deps.insert(deps.end(), {key, "PUBLIC." + name});
        for (const std::string& d : deps)
            if (std::find(unit_.dependencies.begin(), unit_.dependencies.end(), d) == unit_.dependencies.end())
                unit_.dependencies.push_back(d);
        if (f.unit)
            unit_.pinned.push_back(f.unit);
    }
    return f;
}

const Symbol* Resolver::packageMember(const std::string& pkg, const std::string& member, Pos p)
{
    if (lookup(pkg))
        return nullptr;
    auto f = findUnit(env_.schema(), pkg);
    if (f.status == CompileEnv::Status::Invalid)
        fail(p, "PLS-00905: object " + f.owner + "." + f.name + " is invalid", 905);
    if (f.status != CompileEnv::Status::Ok || f.type != "PACKAGE")
        return nullptr;
    auto it = f.unit->publicSymbols.find(member);
    return it == f.unit->publicSymbols.end() ? nullptr : &it->second;
}

} // namespace sandbox::plsql
