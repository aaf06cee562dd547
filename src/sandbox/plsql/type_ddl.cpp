// type_ddl.cpp - what CREATE [OR REPLACE] TYPE and DROP TYPE check before the
// common unit DDL (unit_ddl.cpp) stores or drops a schema type: the forms of
// CREATE TYPE the sandbox builds, and the types built on the one changed.
#include "sandbox/plsql/engine_impl.h"
#include "sandbox/plsql/lexer.h"

#include <algorithm>

namespace sandbox::plsql {

namespace {

[[noreturn]] void typeDependentsError()
{
    throw OraError::make(2303, "cannot drop or replace a type with type or table dependents");
}

} // namespace

void EngineImpl::checkCreateType(SessionServices& s, const std::string& text, size_t sourceStart,
                                 const std::string& owner, const std::string& name, bool replace)
{
    auto t = tokenize(std::string_view(text).substr(sourceStart));
    size_t i = 2;   // TYPE name
    if (t[i].isOp("."))
        i += 2;
    bool force = t[i].isWord("FORCE");
    if (force)
        ++i;
    // Only collection types are built: object types, subtypes and forward
    // declarations say so rather than store something that is not them.
    std::string construct;
    if (t[i].isWord("OID"))
        construct = "OID";
    else if (t[i].isWord("UNDER"))
        construct = "UNDER";
    else if (t[i].kind == Tok::End || t[i].isOp(";") || t[i].isOp("/"))
        construct = "without a definition (incomplete type)";
    else if ((t[i].isWord("AS") || t[i].isWord("IS")) &&
             (t[i + 1].isWord("OBJECT") || t[i + 1].isWord("OPAQUE") || t[i + 1].isWord("JSON")))
        construct = t[i].text + " " + t[i + 1].text;
    else if (t[i].isWord("AUTHID") || t[i].isWord("ACCESSIBLE") || t[i].isWord("SHARING") ||
             t[i].isWord("DEFAULT"))
        construct = t[i].text;
    if (!construct.empty())
        throw OraError::make(3001, "unimplemented feature: CREATE TYPE " + construct);
    if (replace && !force && s.dictionary().findObject(owner, name, "TYPE") &&
        !typeDependents(s, owner, name).empty())
        typeDependentsError();
}

void EngineImpl::checkDropType(SessionServices& s, const std::string& owner, const std::string& name, bool force)
{
    // Units that use the type become INVALID (as when a table they read is
    // dropped); types built on it keep it unless FORCE is given.
    if (!force && !typeDependents(s, owner, name).empty())
        typeDependentsError();
}

std::vector<std::string> EngineImpl::typeDependents(SessionServices& s, const std::string& owner,
                                                    const std::string& name)
{
    std::vector<std::string> out;
    std::string key = owner + "." + name;
    for (const auto& o : s.dictionary().objectsOfType("TYPE")) {
        if (o.owner == owner && o.name == name)
            continue;
        auto f = findUnit(s, o.owner, o.name);
        if (!f.unit)
            continue;
        const auto& deps = f.unit->dependencies;
        if (std::find(deps.begin(), deps.end(), key) != deps.end())
            out.push_back(o.owner + "." + o.name);
    }
    return out;
}

TypeAttributes typeAttributes(const Unit& u)
{
    TypeAttributes out;
    auto it = u.publicSymbols.find(u.name);
    const Type* t = it == u.publicSymbols.end() ? nullptr : it->second.type;
    if (!t || !t->isCollection() || !t->element)
        return out;
    const Type* e = t->element;
    out.emplace_back("COLL_TYPE", t->kind == TypeKind::Varray ? "VARYING ARRAY" : "TABLE");
    if (t->kind == TypeKind::Varray)
        out.emplace_back("UPPER_BOUND", std::to_string(t->limit));
    if (e->isCollection()) {
        out.emplace_back("ELEM_TYPE_OWNER", e->owner);
        out.emplace_back("ELEM_TYPE_NAME", e->name);
        return out;
    }
    out.emplace_back("ELEM_TYPE_NAME", e->name);
    if (e->isString()) {
        int length = e->precision >= 0 ? e->precision : e->kind == TypeKind::Char ? 1 : -1;
        if (length >= 0)
            out.emplace_back("LENGTH", std::to_string(length));
        out.emplace_back("CHARACTER_SET_NAME", e->name.rfind("N", 0) == 0 ? "NCHAR_CS" : "CHAR_CS");
        out.emplace_back("CHAR_USED", "B");
    } else if (e->kind == TypeKind::Number && e->precision >= 0) {
        out.emplace_back("PRECISION", std::to_string(e->precision));
        if (e->name == "NUMBER")
            out.emplace_back("SCALE", std::to_string(e->scale == kNoScale ? 0 : e->scale));
    }
    return out;
}

} // namespace sandbox::plsql
