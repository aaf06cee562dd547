// engine_impl.h - the PL/SQL engine of one server: statement routing, the
// cache of compiled units (shared by the server's sessions, thread-safe),
// compilation environment and top-level execution of blocks.
#pragma once

#include "sandbox/engine.h"
#include "sandbox/plsql/debug_hook.h"
#include "sandbox/plsql/exec.h"
#include "sandbox/plsql/library_cache.h"
#include "sandbox/plsql/native.h"
#include "sandbox/plsql/semantic.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sandbox::plsql {

class EngineImpl : public PlsqlEngine {
public:
    explicit EngineImpl(std::shared_ptr<const NativePackages> natives);
    ~EngineImpl() override;

    const NativePackages& natives() const { return *natives_; }

    bool handles(std::string_view statement) const override;
    ExecResult execute(SessionServices& session, const std::string& statement, std::vector<BindVar>& binds) override;
    SqlFunction resolveFunction(SessionServices& session, const std::string& name) override;
    void nameChanged(SessionServices& session, const std::string& owner, const std::string& name) override
    {
        invalidate(session, owner, name);
    }
    std::vector<TriggerDef> triggersOn(SessionServices& session, const std::string& owner,
                                       const std::string& table) override;
    void fireTrigger(SessionServices& session, const TriggerDef& trigger, TriggerFiring& firing) override;
    std::vector<std::pair<std::string, std::string>> describeTrigger(SessionServices& session, const std::string& owner,
                                                                   const std::string& name) override;

    // CREATE [OR REPLACE] TRIGGER, DROP TRIGGER, ALTER TRIGGER ... ENABLE | DISABLE | COMPILE.
    static bool isTriggerDdl(std::string_view statement);
    ExecResult triggerDdl(SessionServices& session, const std::string& statement);

    // An anonymous block run from inside running PL/SQL (EXECUTE IMMEDIATE).
    void runNested(Exec& x, const std::string& text, std::vector<BindVar>& binds);

    // A stored unit, compiled (or from the cache). Compiles from ALL_SOURCE on
    // first use and records the result in the dictionary when it changed.
    CompileEnv::Found findUnit(SessionServices& s, const std::string& owner, const std::string& name,
                               const std::vector<BindVar>* binds = nullptr);

    LineMap triggerLineMap(SessionServices& s, const std::string& owner, const std::string& name);
    LineMap lineMap(SessionServices& s, const std::string& owner, const std::string& name, const std::string& type);

    const std::shared_ptr<LibraryCache>& libraryCache() const { return libraryCache_; }

    // Forgets a unit and every cached unit that depends on it, and marks
    // the dependents INVALID in the dictionary.
    void invalidate(SessionServices& s, const std::string& owner, const std::string& name);

private:
    // A cached unit is the one in the dictionary while the objects it was
    // compiled from keep their ids; checked once per DDL generation.
    struct Entry {
        std::shared_ptr<const Unit> unit;
        bool valid = false;
        std::string type;
        int64_t objectId = 0, bodyId = 0;   // 0: not known (yet) / no body
        uint64_t generation = 0;            // ddlGeneration when last checked; 0: check at next use
    };

    ExecResult runAnonymous(SessionServices& s, const std::string& text, std::vector<BindVar>& binds);
    ExecResult create(SessionServices& s, const std::string& text);
    ExecResult drop(SessionServices& s, const std::string& text);
    ExecResult alter(SessionServices& s, const std::string& text);
    Entry compileStored(SessionServices& s, const std::string& owner, const std::string& name, const std::string& type,
                        const std::vector<std::string>& spec, const std::vector<std::string>* body,
                        std::vector<CompileError>& errors, std::vector<CompileError>& bodyErrors,
                        const std::vector<BindVar>* binds);

    // Fills in the object ids an entry was compiled from, as stored now.
    static void identify(Dictionary& d, const std::string& owner, const std::string& name, Entry& e);
    // Puts a compiled unit in the cache; the one it replaces is retired.
    void store(const std::string& key, Entry e);
    // Frees retired units that only keep each other alive (mutual or self
    // recursion pins a cycle); takes the mutex.
    void sweep();

    // Waits until no other session's stopped debugged call pins the unit
    // (ORA-04021 when the wait times out), before DDL changes it.
    void lockForDdl(SessionServices& s, const std::string& owner, const std::string& name);

    struct TriggerCache;
    static std::shared_ptr<TriggerCache> newTriggerCache();
    // The compiled body of a trigger; ORA-04098 when it does not compile.
    std::shared_ptr<const Unit> triggerUnit(SessionServices& s, const TriggerDef& t);
    ExecResult createTrigger(SessionServices& s, const std::string& text);

    std::shared_ptr<const NativePackages> natives_;
    std::shared_ptr<LibraryCache> libraryCache_ = std::make_shared<LibraryCache>();
    std::shared_ptr<TriggerCache> triggers_ = newTriggerCache();
    std::mutex mutex_;
    std::map<std::string, Entry> cache_;   // "OWNER.NAME"
    std::vector<std::weak_ptr<const Unit>> retired_;   // left the cache; may sit in a cycle of pins
};

// The compile environment for one compilation in one session.
class SessionCompileEnv : public CompileEnv {
public:
    SessionCompileEnv(EngineImpl& e, SessionServices& s, const std::vector<BindVar>* binds = nullptr)
        : engine_(e), session_(s), binds_(binds) {}
    Found findUnit(const std::string& owner, const std::string& name) override;
    std::vector<Column> describe(const std::string& sql, const std::vector<std::string>& plsqlNames) override;
    std::string schema() override { return session_.schema(); }
    bool userExists(const std::string& user) override { return session_.dictionary().userExists(user); }
    std::shared_ptr<const NativePackage> nativePackage(const std::string& name) override
    {
        return engine_.natives().find(name);
    }
    void started(const std::shared_ptr<const Unit>& unit) override;

private:
    EngineImpl& engine_;
    SessionServices& session_;
    const std::vector<BindVar>* binds_;
};

// Makes `x` the session's innermost run while it lives.
struct Running {
    PlsqlSession& st;
    Exec* saved;
    Running(PlsqlSession& s, Exec& x) : st(s), saved(s.running) { s.running = &x; }
    ~Running() { st.running = saved; }
};

// Stored units being compiled on this thread, by "OWNER.NAME" (nullptr until
// the compile has made the unit).
std::map<std::string, std::shared_ptr<const Unit>>& compilingUnits();

// Marks a unit as being compiled on this thread while it lives.
struct CompilingMark {
    std::string key;
    explicit CompilingMark(std::string k) : key(std::move(k)) { compilingUnits()[key] = nullptr; }
    ~CompilingMark() { compilingUnits().erase(key); }
    CompilingMark(const CompilingMark&) = delete;
    CompilingMark& operator=(const CompilingMark&) = delete;
};

// Joins ALL_SOURCE lines back into the unit text.
std::string joinSource(const std::vector<std::string>& lines);
// Splits a unit text into ALL_SOURCE lines, each keeping its line feed.
std::vector<std::string> splitSource(const std::string& text);
// ORA-06550 text for the compile errors of an anonymous block.
std::string formatBlockErrors(const std::vector<CompileError>& errors);
// ALL_ARGUMENTS rows of a compiled unit.
std::vector<ArgumentRow> argumentRows(const Unit& u);
std::vector<ErrorRow> errorRows(const std::vector<CompileError>& errors);

} // namespace sandbox::plsql
