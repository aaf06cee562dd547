// debug_target.h - the rendezvous between a debugged (target) session and the
// debugger session that drives it, as DBMS_DEBUG defines it.
//
// The target's interpreter reports events (start of a call, each new line,
// calls, returns, exceptions, handlers, end) through onEvent(). Each event is
// checked against the break flags of the last CONTINUE and the breakpoints;
// when it stops, the target thread parks inside onEvent() until the debugger
// session lets it go with continueRun(), or until its timeout passes. The
// debugger thread waits in synchronize() / continueRun() for the next stop.
// Every wait is bounded by a timeout, and no call waits for an event that can
// no longer come (a target that left debug mode, a detached debugger).
#pragma once

#include "sandbox/debug/debug_types.h"
#include "sandbox/plsql/debug_hook.h"
#include "sandbox/plsql/library_cache.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sandbox::debug {

// What the interpreter must do after an event.
enum class Resume { Run, Abort };

// Where the target stands when it reports an event.
struct Location {
    ProgramInfo program;     // name/owner empty for an anonymous block
    int line = 0;
    int stackDepth = 0;      // anonymous block = 1, a program it calls = 2
    int oer = 0;             // error number for exception events (positive)
    bool entering = false;       // the first line of a frame just entered
    bool instantiating = false;  // ... of a package's initialization
};

enum class EventKind { Start, Line, Call, Return, Exception, Handler, End };

// Reads the target's state while it is parked; supplied by the interpreter
// with each event and valid only until the target resumes.
class FrameInspector {
public:
    virtual ~FrameInspector() = default;
    // GET_VALUE: a variable (or REC.FIELD, TAB(3), PKG.V) at `place`, in
    // `format` when one is given. Returns a status code (success,
    // error_no_such_object ...).
    virtual int getValue(const VarPlace& place, const std::string& name, const std::string& format,
                         std::string& value) = 0;
    // SET_VALUE: runs an assignment statement ("x := 5;") at `place`.
    virtual int setValue(const VarPlace& place, const std::string& assignment) = 0;
    // GET_INDEXES: the indexes of a collection at `place`.
    virtual int getIndexes(const VarPlace& place, const std::string& name, std::vector<int64_t>& indexes) = 0;
    // PRINT_BACKTRACE: the frames, oldest first.
    virtual std::vector<ProgramInfo> backtrace() = 0;
};

class DebugTarget {
public:
    explicit DebugTarget(std::string id);

    const std::string& id() const { return id_; }

    // The debug session's one state. Idle: not in debug mode and no debugged
    // call; Armed: in debug mode, waiting for the next call; Running: a
    // debugged call runs; Parked: it waits at a stop; Closing: the debug
    // session is over (its session ended or started another) - final.
    enum class State { Idle, Armed, Running, Parked, Closing };
    State state() const;

    // ---- target side -------------------------------------------------------
    // Debug mode as switched by DEBUG_ON / DEBUG_OFF of the target session.
    void setDebugMode(bool on);
    bool debugMode() const;
    // The debug session is over: no more events, no debugger waits for one.
    void close();
    // The target's own timeout for waiting at a stop (SET_TIMEOUT, seconds).
    void setTargetTimeout(int seconds);
    void setTimeoutBehaviour(int behaviour);
    int timeoutBehaviour() const;

    // Where units are redefined: a breakpoint set on one definition of a unit
    // is stale (it stops no more) once the unit is replaced or dropped.
    void setLibraryCache(std::shared_ptr<plsql::LibraryCache> cache);

    // One event of the running program. Blocks while the debugger holds the
    // target at this event, until it resumes it, detaches, the timeout passes
    // or `cancelled` (polled while parked) says the session cancels its call.
    // `parking` runs just before the target parks. Cheap when the event does
    // not stop.
    Resume onEvent(EventKind kind, const Location& where, FrameInspector* frames,
                   const std::function<bool()>& cancelled = {}, const std::function<void()>& parking = {});
    // Lock-free pre-check: false when an event of this kind on this line
    // cannot stop the target under the current flags and breakpoints.
    bool mayStop(EventKind kind, int line) const;
    // The same summary for line events, read by the interpreter directly.
    const plsql::DebugFilter& filter() const { return filter_; }

    // ---- debugger side -----------------------------------------------------
    void attach();
    void detach();
    bool attached() const;

    // SYNCHRONIZE: waits for the next stop of the target (the start of its
    // next call, right after DEBUG_ON). Returns a status code.
    int synchronize(RuntimeInfo& info, int infoRequested, int timeoutSeconds);
    // CONTINUE: lets the target run with `breakflags` and waits for its next
    // stop or its end.
    int continueRun(RuntimeInfo& info, int breakflags, int infoRequested, int timeoutSeconds);
    // GET_RUNTIME_INFO of the current stop.
    int runtimeInfo(RuntimeInfo& info, int infoRequested);
    bool targetProgramRunning() const;
    // PING: fails when no target waits at a stop.
    bool ping();

    // The stopped program's variables (FrameInspector's calls, while it is parked).
    int getValue(const VarPlace& place, const std::string& name, const std::string& format, std::string& value);
    int setValue(const VarPlace& place, const std::string& assignment);
    int getIndexes(const VarPlace& place, const std::string& name, std::vector<int64_t>& indexes);
    int backtrace(std::vector<ProgramInfo>& frames);

    // Breakpoints, numbered by the server from 1, reused after deletion.
    int setBreakpoint(const ProgramInfo& program, int line, int& number,
                      const std::function<bool(const ProgramInfo&, int)>& isExecutable,
                      const std::function<bool(const ProgramInfo&)>& unitExists);
    int deleteBreakpoint(int number);
    int enableBreakpoint(int number, bool enable);
    std::vector<BreakpointInfo> breakpoints() const;

private:
    struct Stop {
        EventKind kind = EventKind::Start;
        Location where;
        int reason = reason_none;
        int breakpoint = 0;
    };
    struct Breakpoint {
        ProgramInfo program;
        int line = 0;
        bool enabled = true;
        bool used = false;
        std::string unit;            // "OWNER.NAME"; empty for an anonymous block
        uint64_t definition = 0;     // the unit's definition it was set on
    };
    bool stale(const Breakpoint& b) const;

    bool shouldStop(EventKind kind, const Location& where, int& reason, int& breakpoint) const;
    int matchingBreakpoint(const Location& where) const;
    // Applies `change` to a breakpoint in use; the status of the lookup
    // (a stale breakpoint is only deleted, with error_stale_breakpt).
    int changeBreakpoint(int number, const std::function<void(Breakpoint&)>& change, bool deleting = false);
    // Runs `read` on the parked target's frames; error_no_debug_info when it is not parked.
    int withFrames(const std::function<int(FrameInspector&)>& read);
    // Waits for a stop that the debugger has not yet seen; false on timeout.
    bool waitForStop(std::unique_lock<std::mutex>& lock, int timeoutSeconds);
    // The target can still produce an event for the debugger to wait for.
    bool eventPossible() const;
    void fill(const Stop& stop, RuntimeInfo& info, int infoRequested) const;
    // Reports the next stop the debugger has not seen: the end of a call
    // before whatever the target did after it.
    void consume(RuntimeInfo& info, int infoRequested);
    // The debugged call is over (ended, aborted or cancelled): an exit event
    // for the debugger, once per call.
    void recordEnd();

    const std::string id_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;

    // Moves to `to` from one of `from`; false, and nothing changes, from any
    // other state (the caller then does what that state calls for).
    bool transition(std::initializer_list<State> from, State to);
    State afterCall() const { return debugMode_ ? State::Armed : State::Idle; }

    State state_ = State::Idle;
    bool debugMode_ = false;
    bool attached_ = false;
    bool detachedAfterAttach_ = false;  // a debugger came and went
    int targetTimeout_ = 3600;
    int timeoutBehaviour_ = continue_on_timeout;

    // The target's progress: each stop and each end of a call gets a new
    // number; the debugger remembers the last number it reported.
    uint64_t eventNumber_ = 0;
    uint64_t seenNumber_ = 0;
    bool terminated_ = false;      // the last event was the end of a call
    uint64_t resumeNumber_ = 0;    // debugger's go-ahead for the parked target
    Stop stop_;
    FrameInspector* frames_ = nullptr;

    // Flags of the last CONTINUE, and the depth it was given at.
    int flags_ = 0;
    int flagsDepth_ = 0;
    bool abort_ = false;
    bool silenced_ = false;        // nodebug_on_timeout: no more stops until DEBUG_ON
    bool endRecorded_ = false;     // this call's exit event is out already
    uint64_t endNumber_ = 0;       // event number of the last exit event
    Stop lastEnd_;
    bool sawEnd_ = false;          // the last stop reported to the debugger was an exit

    std::vector<Breakpoint> breakpoints_;   // index + 1 = breakpoint number
    std::shared_ptr<plsql::LibraryCache> cache_;

    // Mirrors of the above for mayStop(), which runs without the lock.
    void publish();
    std::atomic<int> quickFlags_{0};
    std::atomic<bool> quickAbort_{false};
    std::atomic<uint64_t> quickLines_{0};   // bit (line % 64) of every active breakpoint
    plsql::DebugFilter filter_;
};

} // namespace sandbox::debug
