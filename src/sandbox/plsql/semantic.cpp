// semantic.cpp - name resolution, type checks and slot allocation over the
// parsed tree: the entry points. Every error is recorded with its position;
// the statement or declaration it occurs in is then skipped, so compilation
// continues and finds the errors that follow. The resolver's class is in
// resolver.h, its parts in the resolve_*.cpp files.
#include "sandbox/plsql/resolver.h"

namespace sandbox::plsql {

void Resolver::standalone(Routine& r)
{
    Scope top;
    scope_ = &top;
    Symbol s;
    s.k = Symbol::K::Routines;
    s.routines.push_back(&r);
    top.syms[r.name] = s;
    routineSignature(r);
    routineBody(r);
}

void Resolver::anonymous(Routine& r)
{
    Scope top;
    scope_ = &top;
    routine_ = &r;
    level_ = 1;
    resolveRoutineBlock(r, *r.body);
}

void Resolver::packageSpec(Block& spec, Scope& pkgScope)
{
    scope_ = &pkgScope;
    routine_ = nullptr;
    level_ = 0;
    block_ = nullptr;
    inSpec_ = true;
    for (auto& d : spec.decls)
        declaration(d, &spec);
    inSpec_ = false;
    for (auto& [name, sym] : pkgScope.syms)
        unit_.publicSymbols[name] = sym;
}

void Resolver::packageBody(Block& body, Scope& pkgScope)
{
    Scope bodyScope;
    bodyScope.parent = &pkgScope;
    scope_ = &bodyScope;
    routine_ = nullptr;
    level_ = 0;
    block_ = &body;
    for (auto& d : body.decls)
        declaration(d, &body);
    gotos_ = {stmtLists_.size(), {}, {}};
    statements(body.body);
    handlers(body);
    strayGotos();
    // Every routine the package declares needs its body.
    for (auto& [name, sym] : pkgScope.syms) {
        if (sym.k != Symbol::K::Routines)
            continue;
        for (Routine* r : sym.routines)
            if (!r->body && !r->definition)
                record({r->pos, "PLS-00323: subprogram or cursor '" + r->name +
                                    "' is declared in a package specification and must be defined in the package body",
                        323},
                       {});
    }
}

namespace {

void moveRoutines(ParsedSource& p, Unit& u)
{
    for (auto& r : p.routines) {
        r->unit = &u;
        u.routines.push_back(std::move(r));
    }
    p.routines.clear();
}

void numberOverloads(Unit& u)
{
    // ALL_ARGUMENTS numbers the public routines of a package in the order the
    // package declares them (SUBPROGRAM_ID) and overloads of one name 1, 2 ... (OVERLOAD).
    std::map<std::string, std::vector<Routine*>> byName;
    int id = 1;
    for (auto& r : u.routines) {
        if (!r->isPublic || r->body)
            continue;
        r->subprogramId = id++;
        byName[r->name].push_back(r.get());
    }
    for (auto& [name, list] : byName)
        if (list.size() > 1)
            for (size_t i = 0; i < list.size(); ++i)
                list[i]->overload = static_cast<int>(i + 1);
    for (auto& r : u.routines)
        if (r->definition) {
            auto* d = const_cast<Routine*>(r->definition);
            d->overload = r->overload;
            d->subprogramId = r->subprogramId;
            d->isPublic = true;
        }
}

} // namespace

CompileResult compileRoutineUnit(CompileEnv& env, std::string_view source, const std::string& owner)
{
    CompileResult res;
    auto parsed = parseSource(source);
    res.unit = std::make_shared<Unit>();
    Unit& u = *res.unit;
    u.owner = owner;
    u.name = parsed.name;
    u.type = parsed.kind == SourceKind::Function ? "FUNCTION" : "PROCEDURE";
    res.errors = parsed.errors;
    u.main = parsed.main;
    moveRoutines(parsed, u);
    if (!res.errors.empty() || !u.main || !u.main->body)
        return res;
    Resolver r(env, u);
    r.errors = &res.errors;
    r.lines = &u.lines;
    env.started(res.unit);
    r.standalone(*u.main);
    return res;
}

CompileResult compilePackage(CompileEnv& env, std::string_view spec, const std::string* body, const std::string& owner)
{
    CompileResult res;
    auto ps = parseSource(spec);
    res.unit = std::make_shared<Unit>();
    Unit& u = *res.unit;
    u.owner = owner;
    u.name = ps.name;
    u.type = "PACKAGE";
    res.errors = ps.errors;
    moveRoutines(ps, u);
    u.spec = std::move(ps.packageBlock);
    if (!res.errors.empty() || !u.spec)
        return res;
    Scope pkgScope;
    Resolver r(env, u);
    r.errors = &res.errors;
    r.lines = &u.specLines;
    r.packageSpec(*u.spec, pkgScope);
    if (body && res.errors.empty()) {
        auto pb = parseSource(*body);
        res.bodyErrors = pb.errors;
        u.hasBody = true;
        moveRoutines(pb, u);
        u.body = std::move(pb.packageBlock);
        if (res.bodyErrors.empty() && u.body) {
            r.errors = &res.bodyErrors;
            r.lines = &u.bodyLines;
            r.packageBody(*u.body, pkgScope);
        }
    }
    numberOverloads(u);
    return res;
}

CompileResult compileAnonymous(CompileEnv& env, std::string_view source, const std::vector<std::string>& bindNames)
{
    CompileResult res;
    auto parsed = parseSource(source);
    res.unit = std::make_shared<Unit>();
    Unit& u = *res.unit;
    u.type = "ANONYMOUS BLOCK";
    res.errors = parsed.errors;
    u.main = parsed.main;
    moveRoutines(parsed, u);
    if (!res.errors.empty() || !u.main || !u.main->body)
        return res;
    Resolver r(env, u);
    r.errors = &res.errors;
    r.lines = &u.lines;
    r.bindNames = bindNames;
    r.anonymous(*u.main);
    return res;
}

} // namespace sandbox::plsql
