// schema_types.cpp - schema-level collection types (CREATE TYPE ... AS TABLE
// OF / VARRAY): compiling their one declaration, and finding them by name
// from the units that use them, which then depend on them.
#include "sandbox/plsql/lexer.h"
#include "sandbox/plsql/resolver.h"

namespace sandbox::plsql {

namespace {

// What SQL cannot hold is no element of a schema type.
bool sqlElement(const Type* t)
{
    if (!t)
        return true;
    if (t->kind == TypeKind::Boolean || t->kind == TypeKind::Record || t->kind == TypeKind::RefCursor ||
        t->kind == TypeKind::AssocArray)
        return false;
    return !t->isCollection() || t->schemaLevel;
}

} // namespace

CompileResult compileSchemaType(CompileEnv& env, std::string_view source, const std::string& owner)
{
    auto ps = parseSource(source);
    CompileResult res = startUnit(ps, owner, "TYPE");
    Unit& u = *res.unit;
    u.spec = std::move(ps.packageBlock);
    if (res.errors.empty() && u.spec && !u.spec->decls.empty() && u.spec->decls[0].type) {
        Scope scope;
        Resolver r(env, u);
        r.errors = &res.errors;
        r.lines = &u.specLines;
        r.packageSpec(*u.spec, scope);
        const TypeDecl& d = *u.spec->decls[0].type;
        if (res.errors.empty() && d.type) {
            // Owned by this unit, but one type by owner and name, not a package's.
            Type* t = const_cast<Type*>(d.type);
            t->package.clear();
            t->schemaLevel = true;
            if (!d.indexBy.empty())
                res.errors.push_back({d.indexBy.pos.line, d.indexBy.pos.col,
                                      "PLS-00355: use of pl/sql table not allowed in this context", 355});
            else if (!sqlElement(t->element))
                res.errors.push_back({d.element.pos.line, d.element.pos.col,
                                      "PLS-00531: Unsupported type in a VARRAY or TABLE type: '" +
                                          typeDisplay(t->element) + "'.",
                                      531});
        }
    }
    // A type's errors end its analysis, as Oracle reports them (no "Item ignored").
    if (!res.errors.empty()) {
        std::vector<CompileError> kept;
        for (auto& e : res.errors)
            if (e.number != 0)
                kept.push_back(std::move(e));
        kept.push_back({0, 0, "PL/SQL: Compilation unit analysis terminated", 0});
        res.errors = std::move(kept);
    }
    return res;
}

const Type* Resolver::schemaType(const std::vector<std::string>& name, Pos p)
{
    if (name.empty() || name.size() > 2)
        return nullptr;
    CompileEnv::Found f;
    if (name.size() == 1)
        f = findUnit(env_.schema(), name[0]);
    else if (env_.userExists(name[0]))
        f = findUnit(name[0], name[1]);
    if (f.status == CompileEnv::Status::NotFound)
        return nullptr;
    if (f.type != "TYPE")
        fail(p, "PLS-00488: '" + dotted(name) + "' must be a type", 488);
    if (f.status == CompileEnv::Status::Invalid || !f.unit)
        fail(p, "PLS-00905: object " + f.owner + "." + f.name + " is invalid", 905);
    auto it = f.unit->publicSymbols.find(f.name);
    if (it == f.unit->publicSymbols.end() || it->second.k != Symbol::K::Type)
        fail(p, "PLS-00905: object " + f.owner + "." + f.name + " is invalid", 905);
    return it->second.type;
}

void Resolver::tableOperands(SqlText& q)
{
    // Oracle 12c and later take collections of package types in TABLE();
    // a type declared in a block or subprogram stays PL/SQL's own.
    auto t = tokenize(q.text);
    auto at = [&q](const Token& k) {
        return k.line == 1 ? Pos{q.pos.line, q.pos.col + k.col - 1} : Pos{q.pos.line + k.line - 1, k.col};
    };
    std::vector<std::pair<size_t, std::string>> typed;   // where the element type goes, and which
    for (size_t i = 0; i + 3 < t.size(); ++i) {
        if (!t[i].isWord("TABLE") || !t[i + 1].isOp("("))
            continue;
        std::string name;
        size_t j = i + 2;
        while (t[j].kind == Tok::Ident || t[j].kind == Tok::Quoted) {
            name += (name.empty() ? "" : ".") + t[j].text;
            if (!t[j + 1].isOp("."))
                break;
            j += 2;
        }
        if (name.empty() || !t[j + 1].isOp(")"))
            continue;
        for (const auto& [n, e] : q.names) {
            const Type* ty = n == name && e ? e->type : nullptr;
            if (!ty || !ty->isCollection())
                continue;
            if (!ty->schemaLevel && ty->package.empty()) {
                Pos p = at(t[i + 2]);
                errors->push_back({p.line, p.col, "PLS-00642: local collection types not allowed in SQL statements", 642});
                p = at(t[i]);
                errors->push_back({p.line, p.col, "PL/SQL: ORA-22905: cannot access rows from a non-nested table item", 0});
                fail(q.pos, "PL/SQL: SQL Statement ignored", 0);
            }
            const Type* el = ty->element;
            const char* sqlType = !el                       ? nullptr
                                  : el->isNumeric()         ? "NUMBER"
                                  : el->isString()          ? "VARCHAR2"
                                  : el->kind == TypeKind::Date ? "DATE"
                                                            : nullptr;
            if (sqlType)
                typed.emplace_back(t[j + 1].begin, sqlType);
            break;
        }
    }
    for (auto it = typed.rbegin(); it != typed.rend(); ++it)
        q.text.insert(it->first, ", '" + it->second + "'");
}

} // namespace sandbox::plsql
