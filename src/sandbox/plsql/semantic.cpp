// semantic.cpp - name resolution, type checks and slot allocation over the
// parsed tree: the entry points. Every error is recorded with its position;
// the statement or declaration it occurs in is then skipped, so compilation
// continues and finds the errors that follow. The resolver's class is in
// resolver.h, its parts in the resolve_*.cpp files.
#include "sandbox/plsql/resolver.h"
#include "sandbox/plsql/lexer.h"
#include "sandbox/plsql/trigger_head.h"

#include <cctype>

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

CompileResult startUnit(const ParsedSource& parsed, const std::string& owner, const std::string& type)
{
    CompileResult res;
    res.unit = std::make_shared<Unit>();
    res.unit->owner = owner;
    res.unit->name = parsed.name;
    res.unit->type = type;
    res.errors = parsed.errors;
    return res;
}

CompileResult compileRoutineUnit(CompileEnv& env, std::string_view source, const std::string& owner)
{
    auto parsed = parseSource(source);
    CompileResult res = startUnit(parsed, owner, parsed.kind == SourceKind::Function ? "FUNCTION" : "PROCEDURE");
    Unit& u = *res.unit;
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
    auto ps = parseSource(spec);
    CompileResult res = startUnit(ps, owner, "PACKAGE");
    Unit& u = *res.unit;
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

CompileResult compileTrigger(CompileEnv& env, std::string_view source, const TriggerHead& head, const std::string& owner)
{
    CompileResult res;
    const TriggerDef& d = head.def;
    res.unit = std::make_shared<Unit>();
    Unit& u = *res.unit;
    u.owner = owner;
    u.name = d.name;
    u.type = "TRIGGER";
    if (head.error) {
        res.errors.push_back(*head.error);
        return res;
    }
    std::string body = triggerBodyText(source, head);
    auto parsed = parseSource(body);
    res.errors = parsed.errors;
    u.main = parsed.main;
    moveRoutines(parsed, u);
    if (!res.errors.empty() || !u.main || !u.main->body)
        return res;
    u.main->name = d.name;
    if (d.rowLevel) {
        for (int k = 0; k < 2; ++k) {
            Param p;
            p.pos = {1, 1};
            p.name = k == 0 ? d.newName : d.oldName;
            p.mode = k == 0 && d.before ? ParamMode::InOut : ParamMode::In;
            p.spec.pos = p.pos;
            p.spec.name = {d.tableOwner.empty() ? owner : d.tableOwner, d.tableName};
            p.spec.attr = "ROWTYPE";
            u.main->params.push_back(std::move(p));
        }
    }
    Resolver r(env, u);
    r.errors = &res.errors;
    r.lines = &u.lines;
    env.started(res.unit);
    r.standalone(*u.main);
    // Oracle's own errors for what only a trigger can get wrong.
    auto lineText = [&](int line) {
        size_t b = 0;
        for (int l = 1; l < line; ++l) {
            b = body.find('\n', b);
            if (b == std::string::npos)
                return std::string();
            ++b;
        }
        return body.substr(b, body.find('\n', b) - b);
    };
    for (CompileError& e : res.errors) {
        if (e.number == 302 && d.rowLevel) {
            // :NEW.nosuch is a bad bind variable (the colon is a blank in `body`).
            std::string text = upper(lineText(e.line));
            size_t dot = static_cast<size_t>(e.col) >= 2 ? static_cast<size_t>(e.col) - 2 : 0;
            for (const std::string& rec : {d.newName, d.oldName}) {
                if (dot < rec.size() + 1 || dot >= text.size() ||
                    text.compare(dot - rec.size(), rec.size() + 1, rec + ".") != 0 ||
                    text[dot - rec.size() - 1] != ' ')
                    continue;
                size_t end = dot + 1;
                while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_' ||
                                             text[end] == '$' || text[end] == '#'))
                    ++end;
                e = {e.line, static_cast<int>(dot - rec.size()),
                     "PLS-00049: bad bind variable '" + text.substr(dot - rec.size(), end - dot + rec.size()) + "'", 49};
                break;
            }
            continue;
        }
        bool names = e.text.find("'" + d.newName + ".") != std::string::npos ||
                     e.text.find("'" + d.oldName + ".") != std::string::npos;
        if (e.number == 363 && names && !d.before)
            e = {e.line, e.col, "ORA-04084: cannot change NEW values for this trigger type", 4084};
        else if (e.number == 201 && names && !d.rowLevel)
            e = {e.line, e.col, "ORA-04082: NEW or OLD references not allowed in table level triggers", 4082};
    }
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
