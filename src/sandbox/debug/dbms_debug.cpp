// dbms_debug.cpp - the DBMS_DEBUG package, implemented natively: its debug
// sessions, constants, types and per-session variable, and the subprograms
// that start, drive and end a debug session.
#include "sandbox/debug/dbms_debug.h"

#include "sandbox/debug/dbms_debug_parts.h"
#include "sandbox/debug/probe_bridge.h"
#include "sandbox/ora_error.h"
#include "sandbox/plsql/session_state.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <random>

namespace sandbox::debug {

namespace pkg {

using plsql::TypeKind;

// ---- debug session ids --------------------------------------------------------------

// Targets by debug session id, for ATTACH_SESSION from any session of the
// server (each server's DBMS_DEBUG has its own).
class TargetRegistry {
public:
    std::shared_ptr<DebugTarget> create(std::string id)
    {
        std::lock_guard lock(mutex_);
        if (id.empty())
            id = freshId();
        auto t = std::make_shared<DebugTarget>(id);
        targets_[id] = t;
        return t;
    }

    std::shared_ptr<DebugTarget> find(const std::string& id)
    {
        std::lock_guard lock(mutex_);
        auto it = targets_.find(id);
        if (it == targets_.end())
            return nullptr;
        auto t = it->second.lock();
        if (!t)
            targets_.erase(it);
        return t;
    }

private:
    // Twelve upper-case hex digits, as Oracle's ids look.
    std::string freshId()
    {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04X%08X", static_cast<unsigned>(++counter_ & 0xFFFF),
                      static_cast<unsigned>(rng_() & 0xFFFFFFFFu));
        return buf;
    }

    std::mutex mutex_;
    uint64_t counter_ = 0;
    std::mt19937_64 rng_{std::random_device{}()};   // one per registry: guarded by its mutex
    std::map<std::string, std::weak_ptr<DebugTarget>> targets_;
};

namespace {

// What one session keeps: as a target its DebugTarget and probe, as a
// debugger the target it is attached to.
struct DebugSessionState {
    std::shared_ptr<DebugTarget> target;
    std::shared_ptr<ProbeBridge> probe;
    std::shared_ptr<DebugTarget> attached;
    std::optional<int> timeout;   // SET_TIMEOUT's, kept for the debug sessions that follow

    // A session that ends leaves nobody waiting for it: the target it
    // debugged is released, and its own target sends no more events.
    ~DebugSessionState()
    {
        if (attached)
            attached->detach();
        if (target)
            target->close();
    }
};

DebugSessionState& stateOf(plsql::PlsqlSession& s)
{
    auto& slot = s.extensions[kPackage];
    if (!slot)
        slot = std::make_shared<DebugSessionState>();
    return *static_cast<DebugSessionState*>(slot.get());
}

[[noreturn]] void raise(const std::string& exceptionName)
{
    // DBMS_DEBUG's own exceptions surface as user-defined exceptions.
    throw OraError::make(6510, "PL/SQL: unhandled user-defined exception (DBMS_DEBUG." + exceptionName + ")");
}

int timeoutOf(plsql::PlsqlSession& s)
{
    auto it = s.nativeVariables.find("DBMS_DEBUG.DEFAULT_TIMEOUT");
    if (it == s.nativeVariables.end() || it->second.isNull())
        return default_timeout;
    auto v = plsql::toInt(it->second);
    return v && *v > 0 ? static_cast<int>(*v) : default_timeout;
}

// How long this session waits for the other one: SET_TIMEOUT's value, in
// the debugger session too, else DEFAULT_TIMEOUT.
int waitTimeout(plsql::PlsqlSession& s)
{
    return stateOf(s).timeout.value_or(timeoutOf(s));
}

// ---- the package ------------------------------------------------------------------------

void addTargetSide(NativePackage& pkg, const Types& t)
{
    pkg.addRoutine({kPackage, "INITIALIZE",
                    {inDefault("DEBUG_SESSION_ID", t.str, Val()), inDefault("DIAGNOSTICS", t.pls, Val::integer(0)),
                     inDefault("DEBUG_ROLE", t.str, Val()), inDefault("DEBUG_ROLE_PWD", t.str, Val())},
                    t.str, [t](NativeCall& c) {
                        auto& st = stateOf(c.state);
                        // A debug session still on ends here: its debugger
                        // hears no more, and the session runs undebugged
                        // until DEBUG_ON arms the new probe.
                        if (st.target)
                            st.target->close();
                        if (st.probe && c.state.debugHook == st.probe)
                            c.state.debugHook = nullptr;
                        st.target = t.targets->create(plsql::toText(c.args[0]));
                        st.target->setLibraryCache(c.state.libraryCache);
                        st.probe = std::make_shared<ProbeBridge>(st.target, c.state, c.session.sessionId(),
                                                                 c.state.libraryCache);
                        return Val::str(st.target->id());
                    }});
    pkg.addRoutine({kPackage, "DEBUG_ON",
                    {inDefault("NO_CLIENT_SIDE_PLSQL_ENGINE", t.boolean, Val::boolean(true)),
                     inDefault("IMMEDIATE", t.boolean, Val::boolean(false))},
                    nullptr, [](NativeCall& c) {
                        auto& st = stateOf(c.state);
                        if (!st.target)
                            raise("ILLEGAL_INIT");
                        st.target->setTargetTimeout(st.timeout.value_or(timeoutOf(c.state)));
                        st.target->setDebugMode(true);
                        st.probe->arm();
                        c.state.debugHook = st.probe;
                        return Val();
                    }});
    pkg.addRoutine({kPackage, "DEBUG_OFF", {}, nullptr, [](NativeCall& c) {
                        auto& st = stateOf(c.state);
                        if (st.target)
                            st.target->setDebugMode(false);
                        if (st.probe && c.state.debugHook == st.probe)
                            st.probe->disarm();
                        return Val();
                    }});
    pkg.addRoutine({kPackage, "SET_TIMEOUT", {in("TIMEOUT", t.pls)}, t.pls, [](NativeCall& c) {
                        auto v = plsql::toInt(c.args[0]).value_or(0);
                        int seconds = v > 0 ? static_cast<int>(v) : timeoutOf(c.state);
                        auto& st = stateOf(c.state);
                        st.timeout = seconds;   // DEBUG_ON must not put the default back
                        if (st.target)
                            st.target->setTargetTimeout(seconds);
                        return Val::integer(seconds);
                    }});
    pkg.addRoutine({kPackage, "SET_TIMEOUT_BEHAVIOUR", {in("BEHAVIOUR", t.pls)}, nullptr, [](NativeCall& c) {
                        auto b = plsql::toInt(c.args[0]);
                        if (!b || *b < retry_on_timeout || *b > abort_on_timeout)
                            raise("UNIMPLEMENTED");
                        auto& st = stateOf(c.state);
                        if (!st.target)
                            raise("ILLEGAL_INIT");
                        st.target->setTimeoutBehaviour(static_cast<int>(*b));
                        return Val();
                    }});
    pkg.addRoutine({kPackage, "GET_TIMEOUT_BEHAVIOUR", {}, t.pls, [](NativeCall& c) {
                        auto& st = stateOf(c.state);
                        return Val::integer(st.target ? st.target->timeoutBehaviour() : continue_on_timeout);
                    }});
}

void addDebuggerSide(NativePackage& pkg, const Types& t)
{
    pkg.addRoutine({kPackage, "ATTACH_SESSION",
                    {in("DEBUG_SESSION_ID", t.str), inDefault("DIAGNOSTICS", t.pls, Val::integer(0))}, nullptr,
                    [t](NativeCall& c) {
                        auto& st = stateOf(c.state);
                        if (st.attached)
                            st.attached->detach();
                        st.attached = t.targets->find(plsql::toText(c.args[0]));
                        if (!st.attached)
                            raise("TARGET_ERROR");
                        st.attached->attach();
                        return Val();
                    }});
    pkg.addRoutine({kPackage, "DETACH_SESSION", {}, nullptr, [](NativeCall& c) {
                        auto& st = stateOf(c.state);
                        if (st.attached)
                            st.attached->detach();
                        st.attached.reset();
                        return Val();
                    }});
    pkg.addRoutine({kPackage, "SYNCHRONIZE",
                    {out("RUN_INFO", t.runtimeInfo), inDefault("INFO_REQUESTED", t.pls, Val())}, t.pls,
                    [t](NativeCall& c) {
                        auto target = attachedTarget(c);
                        RuntimeInfo info;
                        int status = target ? target->synchronize(info, infoMask(c.args[1]), waitTimeout(c.state))
                                            : error_communication;
                        c.args[0] = runtimeVal(t, info);
                        return Val::integer(status);
                    }});
    pkg.addRoutine({kPackage, "CONTINUE",
                    {out("RUN_INFO", t.runtimeInfo, ParamMode::InOut), in("BREAKFLAGS", t.pls),
                     inDefault("INFO_REQUESTED", t.pls, Val())},
                    t.pls, [t](NativeCall& c) {
                        auto target = attachedTarget(c);
                        RuntimeInfo info;
                        int flags = static_cast<int>(plsql::toInt(c.args[1]).value_or(0));
                        int status = target ? target->continueRun(info, flags, infoMask(c.args[2]), waitTimeout(c.state))
                                            : error_communication;
                        c.args[0] = runtimeVal(t, info);
                        return Val::integer(status);
                    }});
    pkg.addRoutine({kPackage, "GET_RUNTIME_INFO",
                    {in("INFO_REQUESTED", t.pls), out("RUN_INFO", t.runtimeInfo)}, t.pls, [t](NativeCall& c) {
                        auto target = attachedTarget(c);
                        RuntimeInfo info;
                        int status = target ? target->runtimeInfo(info, infoMask(c.args[0])) : error_communication;
                        c.args[1] = runtimeVal(t, info);
                        return Val::integer(status);
                    }});
    pkg.addRoutine({kPackage, "TARGET_PROGRAM_RUNNING", {}, t.boolean, [](NativeCall& c) {
                        auto target = attachedTarget(c);
                        return Val::boolean(target && target->targetProgramRunning());
                    }});
    pkg.addRoutine({kPackage, "PING", {}, nullptr, [](NativeCall& c) {
                        auto target = attachedTarget(c);
                        if (!target || !target->ping())
                            raise("NO_TARGET_PROGRAM");
                        return Val();
                    }});
    pkg.addRoutine({kPackage, "PROBE_VERSION",
                    {out("MAJOR", t.pls), out("MINOR", t.pls)}, nullptr, [](NativeCall& c) {
                        c.args[0] = Val::integer(2);
                        c.args[1] = Val::integer(4);
                        return Val();
                    }});
}

void addConstants(NativePackage& pkg, const Types& t)
{
    const std::pair<const char*, int> constants[] = {
        {"BREAK_EXCEPTION", break_exception}, {"BREAK_ANY_CALL", break_any_call},
        {"BREAK_RETURN", break_return}, {"BREAK_NEXT_LINE", break_next_line},
        {"BREAK_ANY_RETURN", break_any_return}, {"BREAK_HANDLER", break_handler},
        {"ABORT_EXECUTION", abort_execution},
        {"INFO_GETSTACKDEPTH", info_getStackDepth}, {"INFO_GETBREAKPOINT", info_getBreakpoint},
        {"INFO_GETLINEINFO", info_getLineinfo}, {"INFO_GETOERINFO", info_getOerInfo},
        {"REASON_NONE", reason_none}, {"REASON_INTERPRETER_STARTING", reason_interpreter_starting},
        {"REASON_BREAKPOINT", reason_breakpoint}, {"REASON_ENTER", reason_enter},
        {"REASON_RETURN", reason_return}, {"REASON_FINISH", reason_finish}, {"REASON_LINE", reason_line},
        {"REASON_INTERRUPT", reason_interrupt}, {"REASON_EXCEPTION", reason_exception},
        {"REASON_EXIT", reason_exit}, {"REASON_HANDLER", reason_handler}, {"REASON_TIMEOUT", reason_timeout},
        {"REASON_INSTANTIATE", reason_instantiate}, {"REASON_ABORT", reason_abort},
        {"REASON_KNL_EXIT", reason_knl_exit},
        {"SUCCESS", success}, {"ERROR_BOGUS_FRAME", error_bogus_frame}, {"ERROR_NO_DEBUG_INFO", error_no_debug_info},
        {"ERROR_NO_SUCH_OBJECT", error_no_such_object}, {"ERROR_UNKNOWN_TYPE", error_unknown_type},
        {"ERROR_OTHER", error_other}, {"ERROR_ILLEGAL_LINE", error_illegal_line},
        {"ERROR_NO_SUCH_BREAKPT", error_no_such_breakpt}, {"ERROR_IDLE_BREAKPT", error_idle_breakpt},
        {"ERROR_STALE_BREAKPT", error_stale_breakpt}, {"ERROR_BAD_HANDLE", error_bad_handle},
        {"ERROR_UNIMPLEMENTED", error_unimplemented}, {"ERROR_INDEXED_TABLE", error_indexed_table},
        {"ERROR_ILLEGAL_INDEX", error_illegal_index}, {"ERROR_EXCEPTION", error_exception},
        {"ERROR_COMMUNICATION", error_communication}, {"ERROR_TIMEOUT", error_timeout},
        {"ERROR_ILLEGAL_VALUE", error_illegal_value}, {"ERROR_ILLEGAL_NULL", error_illegal_null},
        {"ERROR_VALUE_MALFORMED", error_value_malformed}, {"ERROR_PBRUN_MISMATCH", error_pbrun_mismatch},
        {"ERROR_NO_RPH", error_no_rph}, {"ERROR_NAME_INCOMPLETE", error_name_incomplete},
        {"ERROR_PROBE_INVALID", error_probe_invalid}, {"ERROR_UPIERR", error_upierr},
        {"ERROR_NOASYNC", error_noasync}, {"ERROR_NOLOGON", error_nologon}, {"ERROR_REINIT", error_reinit},
        {"ERROR_UNRECOGNIZED", error_unrecognized}, {"ERROR_SYNCH", error_synch},
        {"ERROR_DEFERRED", error_deferred}, {"ERROR_INCOMPATIBLE", error_incompatible},
        {"REASON_OER_BREAKPOINT", reason_oer_breakpoint},
        {"BREAKPOINT_STATUS_ACTIVE2", breakpoint_status_active2},
        {"BREAKPOINT_STATUS_REMOTE", breakpoint_status_remote},
        {"ERROR_NULLVALUE", error_nullvalue}, {"ERROR_NULLCOLLECTION", error_nullcollection},
        {"NAMESPACE_CURSOR", namespace_cursor}, {"NAMESPACE_PKGSPEC_OR_TOPLEVEL", namespace_pkgspec_or_toplevel},
        {"NAMESPACE_PKG_BODY", namespace_pkg_body}, {"NAMESPACE_TRIGGER", namespace_trigger},
        {"NAMESPACE_NONE", namespace_none},
        {"LIBUNITTYPE_CURSOR", libunittype_cursor}, {"LIBUNITTYPE_PROCEDURE", libunittype_procedure},
        {"LIBUNITTYPE_FUNCTION", libunittype_function}, {"LIBUNITTYPE_PACKAGE", libunittype_package},
        {"LIBUNITTYPE_PACKAGE_BODY", libunittype_package_body}, {"LIBUNITTYPE_TRIGGER", libunittype_trigger},
        {"LIBUNITTYPE_UNKNOWN", libunittype_unknown},
        {"BREAKPOINT_STATUS_UNUSED", breakpoint_status_unused},
        {"BREAKPOINT_STATUS_ACTIVE", breakpoint_status_active},
        {"BREAKPOINT_STATUS_DISABLED", breakpoint_status_disabled},
        {"RETRY_ON_TIMEOUT", retry_on_timeout}, {"CONTINUE_ON_TIMEOUT", continue_on_timeout},
        {"NODEBUG_ON_TIMEOUT", nodebug_on_timeout}, {"ABORT_ON_TIMEOUT", abort_on_timeout},
    };
    for (auto [name, value] : constants)
        pkg.addConstant(name, Val::integer(value), t.pls);
    pkg.addVariable("DEFAULT_TIMEOUT", t.pls, Val::integer(default_timeout));
}

Type* recordType(NativePackage& pkg, const char* name, std::vector<plsql::Field> fields)
{
    Type* r = pkg.types().make(TypeKind::Record);
    r->name = name;
    r->owner = "SYS";
    r->package = kPackage;
    r->fields = std::move(fields);
    pkg.addType(name, r);
    return r;
}

// TABLE OF `element` INDEX BY BINARY_INTEGER.
Type* indexByType(NativePackage& pkg, const char* name, const Type* element)
{
    Type* c = pkg.types().make(TypeKind::AssocArray);
    c->name = name;
    c->owner = "SYS";
    c->package = kPackage;
    c->element = element;
    pkg.addType(name, c);
    return c;
}

} // namespace

std::shared_ptr<DebugTarget> attachedTarget(NativeCall& c) { return stateOf(c.state).attached; }

} // namespace pkg

std::shared_ptr<plsql::NativePackage> makeDbmsDebug(LineMapSource lineMaps)
{
    using namespace pkg;
    auto package = std::make_shared<NativePackage>(kPackage);
    Types t;
    t.targets = std::make_shared<TargetRegistry>();
    t.lineMaps = std::move(lineMaps);
    const Type* name = plsql::builtin::varchar2();
    t.programInfo = recordType(*package, "PROGRAM_INFO",
                               {{"NAMESPACE", t.pls}, {"NAME", name}, {"OWNER", name}, {"DBLINK", name},
                                {"LINE#", t.pls}, {"LIBUNITTYPE", t.pls}, {"ENTRYPOINTNAME", name}});
    t.runtimeInfo = recordType(*package, "RUNTIME_INFO",
                               {{"LINE#", t.pls}, {"TERMINATED", t.pls}, {"BREAKPOINT", t.pls},
                                {"STACKDEPTH", t.pls}, {"INTERPRETERDEPTH", t.pls}, {"REASON", t.pls},
                                {"PROGRAM", t.programInfo}, {"OER", t.pls}});
    t.breakpointInfo = recordType(*package, "BREAKPOINT_INFO",
                                  {{"NAME", name}, {"OWNER", name}, {"DBLINK", name}, {"LINE#", t.pls},
                                   {"LIBUNITTYPE", t.pls}, {"STATUS", t.pls}});
    t.backtraceTable = indexByType(*package, "BACKTRACE_TABLE", t.programInfo);
    t.breakpointTable = indexByType(*package, "BREAKPOINT_TABLE", t.breakpointInfo);
    t.indexTable = indexByType(*package, "INDEX_TABLE", t.pls);
    addConstants(*package, t);
    addTargetSide(*package, t);
    addDebuggerSide(*package, t);
    addInspection(*package, t);
    addBreakpoints(*package, t);
    return package;
}

} // namespace sandbox::debug
