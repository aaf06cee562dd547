// unit_ddl.cpp - DDL of stored units: CREATE [OR REPLACE], DROP and
// ALTER ... COMPILE.
#include "sandbox/plsql/engine_impl.h"
#include "sandbox/plsql/lexer.h"
#include "sandbox/plsql/parser.h"

namespace sandbox::plsql {

namespace {

// What ALL_DEPENDENCIES lists for a compiled unit: what it refers to, itself aside.
std::vector<std::string> referencedObjects(const Unit* u)
{
    std::vector<std::string> out;
    if (u)
        for (const std::string& d : u->dependencies)
            if (d != u->owner + "." + u->name)
                out.push_back(d);
    return out;
}

// The one error a package body gets while its specification does not compile.
std::vector<CompileError> invalidSpec(const std::string& owner, const std::string& name)
{
    return {{1, 1, "PLS-00905: object " + owner + "." + name + " is invalid", 905}};
}

} // namespace

ExecResult EngineImpl::create(SessionServices& s, const std::string& text)
{
    CreateHead h = scanCreateHead(text);
    if (!h.ok)
        throw OraError::make(900, "invalid SQL statement");
    if (h.kind == "TRIGGER")
        throw OraError::make(3001, "unimplemented feature");
    if (h.kind == "TYPE BODY")
        throw OraError::make(3001, "unimplemented feature: CREATE TYPE BODY");
    std::string owner = h.owner.empty() ? s.schema() : h.owner;
    if (!h.owner.empty() && !s.dictionary().userExists(owner))
        throw OraError::make(1918, "user '" + owner + "' does not exist");
    bool replace = upper(text.substr(0, h.sourceStart)).find("REPLACE") != std::string::npos;
    if (h.kind == "TYPE")
        checkCreateType(s, text, h.sourceStart, owner, h.name, replace);
    Dictionary& d = s.dictionary();
    for (const auto& o : d.objectsNamed(owner, h.name)) {
        bool sameUnit = o.type == h.kind;
        bool pkgPair = (o.type == "PACKAGE" && h.kind == "PACKAGE BODY") || (o.type == "PACKAGE BODY" && h.kind == "PACKAGE");
        if (pkgPair)
            continue;
        if (!sameUnit || !replace)
            throw OraError::make(955, "name is already used by an existing object");
    }
    lockForDdl(s, owner, h.name);
    std::string source = text.substr(h.sourceStart);
    // A trailing "/" line and blanks after the final END; are not part of the unit.
    while (!source.empty() && (source.back() == ' ' || source.back() == '\t' || source.back() == '\r' ||
                               source.back() == '\n' || source.back() == '/'))
        source.pop_back();
    std::vector<std::string> lines = splitSource(source);
    // Cached callers of the old version leave first, so that the compile
    // below binds them (when it compiles them again) to the new one.
    invalidate(s, owner, h.name);

    std::vector<CompileError> errors, bodyErrors;
    Entry e;
    std::vector<ArgumentRow> args;
    if (h.kind == "PACKAGE BODY") {
        auto spec = d.findObject(owner, h.name, "PACKAGE");
        if (!spec) {
            errors.push_back({1, 1, "PLS-00304: cannot compile body of '" + h.name + "' without its specification", 304});
        } else {
            auto specLines = d.sourceLines(owner, h.name, "PACKAGE");
            std::vector<CompileError> specErrors;
            e = compileStored(s, owner, h.name, "PACKAGE", specLines, &lines, specErrors, errors, nullptr);
            if (!specErrors.empty() && errors.empty())
                errors.push_back({1, 1, "PLS-00905: object " + owner + "." + h.name + " is invalid", 905});
        }
        d.storeUnit(owner, h.name, h.kind, lines, {}, errorRows(errors));
    } else {
        const std::vector<std::string>* body = nullptr;
        std::vector<std::string> bodyLines;
        if (h.kind == "PACKAGE" && d.findObject(owner, h.name, "PACKAGE BODY")) {
            bodyLines = d.sourceLines(owner, h.name, "PACKAGE BODY");
            body = &bodyLines;
        }
        {
            // Units this one calls that call it back bind to the new version.
            CompilingMark compiling(owner + "." + h.name);
            e = compileStored(s, owner, h.name, h.kind, lines, body, errors, bodyErrors, nullptr);
        }
        if (e.unit)
            args = argumentRows(*e.unit);
        d.storeUnit(owner, h.name, h.kind, lines, args, errorRows(errors));
        if (h.kind == "TYPE")
            d.setTypeAttributes(owner, h.name, errors.empty() && e.unit ? typeAttributes(*e.unit) : TypeAttributes{});
        if (body)
            d.setCompileResult(owner, h.name, "PACKAGE BODY", errorRows(errors.empty() ? bodyErrors : invalidSpec(owner, h.name)));
    }
    d.setDependencies(owner, h.name, h.kind, referencedObjects(e.unit.get()));
    invalidate(s, owner, h.name);
    libraryCache_->redefined(owner + "." + h.name);
    // The session's state of a replaced package is discarded.
    plsqlSession(s).packages.erase(owner + "." + h.name);
    if (errors.empty() && e.unit && (h.kind != "PACKAGE BODY" || e.valid)) {
        e.valid = true;
        identify(d, owner, h.name, e);
        store(owner + "." + h.name, std::move(e));
    } else if (e.unit) {
        std::lock_guard<std::mutex> lock(mutex_);
        retired_.push_back(e.unit);   // compiled with errors: may pin itself all the same
    }
    sweep();
    ExecResult r;
    if (!errors.empty()) {
        r.warningCode = 24344;
        r.warningText = "ORA-24344: success with compilation error";
    }
    return r;
}

namespace {

// DROP / ALTER target: kind and [owner.]name.
struct UnitTarget {
    std::string kind, owner, name;
    size_t after = 0;
};

UnitTarget unitTarget(const std::vector<Token>& t, SessionServices& s)
{
    UnitTarget u;
    size_t i = 1;
    u.kind = t[i].text;
    ++i;
    if ((u.kind == "PACKAGE" || u.kind == "TYPE") && t[i].isWord("BODY") &&
        (t[i + 1].kind == Tok::Ident || t[i + 1].kind == Tok::Quoted)) {
        u.kind += " BODY";
        ++i;
    }
    if (t[i].kind != Tok::Ident && t[i].kind != Tok::Quoted)
        throw OraError::make(900, "invalid SQL statement");
    u.name = t[i++].text;
    if (t[i].isOp(".")) {
        ++i;
        u.owner = u.name;
        if (t[i].kind != Tok::Ident && t[i].kind != Tok::Quoted)
            throw OraError::make(900, "invalid SQL statement");
        u.name = t[i++].text;
    }
    if (u.owner.empty())
        u.owner = s.schema();
    u.after = i;
    return u;
}

} // namespace

void EngineImpl::lockForDdl(SessionServices& s, const std::string& owner, const std::string& name)
{
    if (!libraryCache_->waitUnpinned(owner + "." + name, s.sessionId()))
        throw OraError::make(4021, "timeout occurred while waiting to lock object " + owner + "." + name);
}

ExecResult EngineImpl::drop(SessionServices& s, const std::string& text)
{
    auto t = tokenize(text);
    UnitTarget u = unitTarget(t, s);
    Dictionary& d = s.dictionary();
    if (!d.findObject(u.owner, u.name, u.kind))
        throw OraError::make(4043, "object " + u.name + " does not exist");
    if (u.kind == "TYPE")
        checkDropType(s, u.owner, u.name, t[u.after].isWord("FORCE"));
    lockForDdl(s, u.owner, u.name);
    if (u.kind == "PACKAGE" && d.findObject(u.owner, u.name, "PACKAGE BODY"))
        d.dropObject(u.owner, u.name, "PACKAGE BODY");
    d.dropObject(u.owner, u.name, u.kind);
    invalidate(s, u.owner, u.name);
    libraryCache_->redefined(u.owner + "." + u.name);
    plsqlSession(s).packages.erase(u.owner + "." + u.name);
    return {};
}

ExecResult EngineImpl::alter(SessionServices& s, const std::string& text)
{
    auto t = tokenize(text);
    UnitTarget u = unitTarget(t, s);
    size_t i = u.after;
    if (!t[i].isWord("COMPILE"))
        throw OraError::make(922, "missing or invalid option");
    Dictionary& d = s.dictionary();
    std::string kind = u.kind == "PACKAGE BODY" ? "PACKAGE" : u.kind;
    if (!d.findObject(u.owner, u.name, u.kind))
        throw OraError::make(4043, "object " + u.name + " does not exist");
    lockForDdl(s, u.owner, u.name);
    auto spec = d.sourceLines(u.owner, u.name, kind);
    std::vector<std::string> bodyLines;
    bool hasBody = kind == "PACKAGE" && d.findObject(u.owner, u.name, "PACKAGE BODY");
    if (hasBody)
        bodyLines = d.sourceLines(u.owner, u.name, "PACKAGE BODY");
    std::vector<CompileError> errors, bodyErrors;
    invalidate(s, u.owner, u.name);   // as for CREATE: callers bind to the new version
    Entry e = compileStored(s, u.owner, u.name, kind, spec, hasBody ? &bodyLines : nullptr, errors, bodyErrors, nullptr);
    if (u.kind != "PACKAGE BODY")
        d.setCompileResult(u.owner, u.name, kind, errorRows(errors));
    d.setDependencies(u.owner, u.name, u.kind, referencedObjects(e.unit.get()));
    if (kind == "TYPE")
        d.setTypeAttributes(u.owner, u.name, errors.empty() && e.unit ? typeAttributes(*e.unit) : TypeAttributes{});
    if (hasBody)
        d.setCompileResult(u.owner, u.name, "PACKAGE BODY", errorRows(errors.empty() ? bodyErrors : invalidSpec(u.owner, u.name)));
    invalidate(s, u.owner, u.name);
    libraryCache_->redefined(u.owner + "." + u.name);
    plsqlSession(s).packages.erase(u.owner + "." + u.name);
    bool failed = u.kind == "PACKAGE BODY" ? !(errors.empty() && bodyErrors.empty()) : !errors.empty();
    if (e.valid) {
        identify(d, u.owner, u.name, e);
        store(u.owner + "." + u.name, std::move(e));
    } else if (e.unit) {
        std::lock_guard<std::mutex> lock(mutex_);
        retired_.push_back(e.unit);
    }
    sweep();
    ExecResult r;
    if (failed) {
        r.warningCode = 24344;
        r.warningText = "ORA-24344: success with compilation error";
    }
    return r;
}

} // namespace sandbox::plsql
