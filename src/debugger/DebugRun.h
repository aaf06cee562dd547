// DebugRun: the logic of a debug run: starting it (Run To Cursor), the step
// commands and their break flags, the breakpoints sent to the server, the
// closing steps, the worker's life and the shutdown of a run when the window
// closes. Whatever the window shows goes through IDebugRunHost.
//
// Thread use: UI thread only. Statements that may wait on the server run
// inside host.Wait, which keeps the window alive meanwhile.
#pragma once

#include "debugger/SPExecuteThread.h"
#include "debugger/uTarnelDebugger.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class IDebugRunHost;
class TDataModule1;
class TOraSQL;
class TProcedureItem;

// The step commands, by their codes.
enum TDebugCommand {
    dcStep = 0,
    dcCancel = 1,
    dcStepInto = 2,
    dcStepOver = 3,
    dcRunToException = 4,
    dcRunToHandler = 5,
    dcRunToReturn = 6,
};

// DBMS_DEBUG's break flags for a command (Step 32, Cancel 8192, ...).
int BreakFlagsOf(TDebugCommand command);

// The flags of the first stop of a run and of the closing continue.
inline constexpr int BreakException = 2;

enum class TRunState {
    Idle,      // no run: no worker
    Starting,  // Run To Cursor is at work
    Stopped,   // the target waits at a stop; commands are accepted
    Running,   // a step command is at work
    Closing,   // the run is ending (closing steps or shutdown)
};

const char* RunStateName(TRunState state);

class TDebugRun {
public:
    TDebugRun(TDataModule1& dataModule, IDebugRunHost& host);
    // Ends a run that is still active (as Shutdown); the host must still
    // be usable.
    ~TDebugRun();
    TDebugRun(const TDebugRun&) = delete;
    TDebugRun& operator=(const TDebugRun&) = delete;

    // Seconds the server waits for the target at attach and at every continue.
    int DebugTimeout = 60;
    // The id sqInitialize returned in the latest run.
    std::string DebugSessionId;
    // Where the server last stopped.
    TPLSQLRunInfo RunInfo;
    // When set, runs collect what the program printed: the target session's
    // DBMS_OUTPUT is switched on when the session is connected (PrepareTarget)
    // and the worker reads it once debugging has ended; this gets the lines
    // on the UI thread before the outcome is shown.
    TOutputHandler OnOutput;
    // Called when a run's worker has ended after its call completed without
    // an error (the target session may now hold the program's changes).
    std::function<void()> OnCallCompleted;

    // Connects the target session as the debugger session's user when it is
    // not connected (switching its output on, see OnOutput). A run does this
    // itself; the window may do it earlier so that nothing extra is sent
    // while a run starts. Throws EOraError.
    void PrepareTarget();

    TRunState State() const { return State_; }
    // The worker of the active run; null when there is no run.
    TSPExecuteThread* ExecuteThread() const { return ExecuteThread_.get(); }

    // Starts a debug run of `program`, whose tab's run state is `debugger`:
    // argument check (the dialog when a call block is needed and missing;
    // Cancel or a Null value leaves everything untouched), compile for
    // debugging, prepare the target, start the worker, attach, install the
    // breakpoints and run to the first stop. Expects no run (logic_error
    // otherwise). Errors propagate; what was done stays done.
    void RunToCursor(const std::shared_ptr<TProcedureItem>& program, TSampleDebugger& debugger);

    // One step command; nothing without a run, or while another command is
    // at work. Ends the run when the stop reports a stack depth of 1 or less.
    // A stop on a breakpoint of the tab that is disabled, whose condition
    // does not hold or whose hit count is not reached is passed by itself
    // (not the stop a step asked for).
    void RunDebugCommand(TDebugCommand command);

    // While stopped: continues to `line` of the debugged program, through a
    // breakpoint installed there for this continue only and deleted after
    // it, and stops there or earlier (another breakpoint, an exception).
    // False, with nothing continued, when there is no stopped run or the
    // server refuses the line (a message says so).
    bool GotoCursor(TSampleDebugger& debugger, int line);

    // Continues the target with `breakFlags` and reads where it stopped
    // (nine log lines).
    TPLSQLRunInfo& DebugContinue(int doSync, int breakFlags);
    // Copies the runtime binds of sqAttach or sqContinue into `info` and
    // logs six lines.
    void ReadRunInfo(TPLSQLRunInfo& info, TOraSQL& statement);

    // Installs (or with `remove`, deletes) the breakpoints of `debugger`
    // for `program`, each preceded by a request for the first executable
    // line where it lies on another line.
    void ApplyBreakpoints(TSampleDebugger* debugger, const TProcedureItem& program, bool remove);
    // One request; a status of 0 marks the breakpoint accepted.
    void ApplyBreakpoint(int number, TBreakPointObject& breakpoint, bool remove, const TProcedureItem& program);
    // While the run is stopped: deletes on the server the breakpoints of the
    // tab's list that this run installed, so that the program no longer stops
    // there (the tab's list was cleared). Nothing otherwise.
    void DeleteInstalledBreakpoints();
    // While the run is stopped: brings the server's breakpoints in line with
    // the debugged tab's list as it is now: a breakpoint added or enabled is
    // set (or enabled again), one removed is deleted, one disabled is
    // disabled; each change is logged. Nothing is sent when nothing changed.
    // Conditions and hit counts are the client's: they apply at the next
    // stop on the breakpoint. Throws EOraError.
    void SyncBreakpoints(TSampleDebugger& debugger);

    // Ends an active run for good (the window is closing): the worker shows
    // nothing more, the target is aborted, and the worker is joined; a worker
    // that does not return is freed by cancelling the target session (and
    // then the debugger session). No wait lasts longer than DebugTimeout.
    // Returns false, doing nothing, while a command is at work (inside Wait):
    // the window closes after it returns.
    bool Shutdown();
    // Seconds Shutdown lets the worker end by itself before it cancels.
    int ShutdownGrace = 5;

private:
    void EndWorker();
    void CloseRun(TSampleDebugger* debugger, const TProcedureItem& program);
    // Continues with `flags` until a stop the client keeps (see
    // RunDebugCommand). Stops at a stack depth of `ownDepth` or less, and
    // on line `ownLine` of the program, are the command's own and kept.
    void ContinueToStop(int flags, TSampleDebugger* debugger, int ownDepth, int ownLine);
    // The tab's breakpoint the program stopped on; null when none.
    TBreakPointObject* StoppedOn(TSampleDebugger* debugger) const;
    void Expect(TRunState expected, const char* what) const;
    // After a failed command: a run whose worker exists stays usable.
    void Recover();

    TDataModule1& DataModule_;
    IDebugRunHost& Host_;
    TRunState State_ = TRunState::Idle;
    std::unique_ptr<TSPExecuteThread> ExecuteThread_;
    // The list's breakpoints installed by this run, by their server
    // numbers: the line and whether the server has it enabled.
    struct TInstalled {
        int Line = 0;
        bool Enabled = true;
    };
    std::map<int, TInstalled> Installed_;
    // Lines the server refused in this run (no code there): not asked again.
    std::set<int> Refused_;
};
