// DebugRun: the statements of a debug run, in their order, and its states.
#include "debugger/DebugRun.h"

#include "catalog/DBObjects.h"
#include "debugger/BreakpointStops.h"
#include "debugger/DebugModule.h"
#include "debugger/GetValue.h"
#include "debugger/DebugRunHost.h"
#include "debugger/ProgramCall.h"
#include "debugger/OutputReader.h"
#include "debugger/ProgramRun.h"

#include <chrono>
#include <climits>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

constexpr int FlagsAbort = 8192;
constexpr int ReasonBreakpoint = 3;   // reason_breakpoint
const char* const SeparatorLine = "-----------------------------";  // 29 hyphens

std::string Decimal(int value)
{
    return std::to_string(value);
}

} // namespace

int BreakFlagsOf(TDebugCommand command)
{
    switch (command) {
    case dcStep:
        return 32;       // break_next_line
    case dcCancel:
        return 8192;     // abort_execution
    case dcStepInto:
        return 12;       // break_any_call
    case dcStepOver:
        return 16;       // break_return
    case dcRunToException:
        return 2;        // break_exception
    case dcRunToHandler:
        return 2048;     // break_handler
    case dcRunToReturn:
        return 512;      // break_any_return
    }
    throw std::invalid_argument("Unknown debug command " + std::to_string(static_cast<int>(command)));
}

const char* RunStateName(TRunState state)
{
    switch (state) {
    case TRunState::Idle:
        return "idle";
    case TRunState::Starting:
        return "starting";
    case TRunState::Stopped:
        return "stopped";
    case TRunState::Running:
        return "running";
    case TRunState::Closing:
        return "closing";
    }
    return "unknown";
}

TDebugRun::TDebugRun(TDataModule1& dataModule, IDebugRunHost& host) : DataModule_(dataModule), Host_(host) {}

TDebugRun::~TDebugRun()
{
    try {
        Shutdown();
    } catch (...) {
        // Destruction goes on; the worker's own destructor still joins it.
    }
}

void TDebugRun::Expect(TRunState expected, const char* what) const
{
    if (State_ != expected)
        throw std::logic_error(std::string(what) + " expects the debug run to be " + RunStateName(expected) +
                               ", not " + RunStateName(State_));
}

void TDebugRun::Recover()
{
    State_ = ExecuteThread_ ? TRunState::Stopped : TRunState::Idle;
    Host_.CommandStateChanged();
}

void TDebugRun::RunToCursor(const std::shared_ptr<TProcedureItem>& program, TSampleDebugger& debugger)
{
    if (!program)
        throw std::invalid_argument("Run To Cursor: no program");
    Expect(TRunState::Idle, "Run To Cursor");

    if (!ConfirmArguments(Host_, program))
        return;
    // A value the worker could not bind would fail the call after the target
    // was prepared; it is refused before anything is sent.
    ValidateArgumentValues(*program);

    State_ = TRunState::Starting;
    for (const auto& breakpoint : debugger.Breakpoints().Items())
        breakpoint->Hits = 0;
    try {
        TDataModule1& dm = DataModule_;
        PrepareTarget();

        dm.sqAlterCompileDebug.SQL().Clear();
        dm.sqAlterCompileDebug.SQL().Add("ALTER " + std::string(DBObjectTypeNames[program->ProcedureTypes]) + " " +
                                         program->ProcedureFullName() + " COMPILE  DEBUG");
        dm.sqAlterCompileDebug.Execute();
        dm.sqSetPLSQLDebug.Execute();
        dm.sqInitialize.Execute();
        DebugSessionId = dm.sqInitialize.ParamByName("Debug_Session_ID").AsString();
        dm.sqDebugOn.Execute();

        EndWorker();
        ExecuteThread_ = std::make_unique<TSPExecuteThread>(dm, Host_);
        Host_.CommandStateChanged();
        ExecuteThread_->ProcedureItem = program;
        ExecuteThread_->OnOutput = OnOutput;
        ExecuteThread_->Start();

        dm.sqAttach.ParamByName("default_timeout").SetAsInteger(DebugTimeout);
        dm.sqAttach.ParamByName("debug_session_id").SetAsString(DebugSessionId);
        Host_.Wait("Attaching to " + program->ProcedureFullName() + "...", [&] { dm.sqAttach.Execute(); });
        ReadRunInfo(RunInfo, dm.sqAttach);
        Host_.ShowMessage("sqAttach sqSynchronize - Status : " + dm.sqAttach.ParamByName("sync_result").AsString());

        ApplyBreakpoints(&debugger, *program, false);
        Host_.RefreshBreakpointGrid();
        DebugContinue(0, BreakException);
        debugger.ApplyRunInfo(&RunInfo);
    } catch (...) {
        Recover();
        throw;
    }
    // The run stays active even when the program already ended here: the
    // next step command sees that and closes it.
    State_ = TRunState::Stopped;
}

void TDebugRun::PrepareTarget()
{
    TOraSession& target = DataModule_.seTarget;
    if (target.Connected())
        return;
    target.ConnectAs(DataModule_.OraSession);
    // Output stays on for the session; the worker's reading switches it on
    // again in case a program switched it off.
    if (OnOutput)
        EnableOutput(target);
}

void TDebugRun::RunDebugCommand(TDebugCommand command)
{
    const int flags = BreakFlagsOf(command);
    if (!ExecuteThread_ || State_ != TRunState::Stopped)
        return;
    const std::shared_ptr<TProcedureItem> program = ExecuteThread_->ProcedureItem;
    TSampleDebugger* debugger = Host_.ActivateProgramTab(program.get());

    // Step stops on the next line at its depth or above it; Step Into and
    // Cancel stop wherever they stop.
    const int ownDepth = command == dcStep                                ? RunInfo.StackDepth
                         : command == dcStepInto || command == dcCancel ? INT_MAX
                                                                         : 0;
    State_ = TRunState::Running;
    try {
        ContinueToStop(flags, debugger, ownDepth, 0);
        if (RunInfo.StackDepth <= 1)
            CloseRun(debugger, *program);
        else
            State_ = TRunState::Stopped;
    } catch (...) {
        Recover();
        throw;
    }
    if (debugger)
        debugger->ApplyRunInfo(&RunInfo);
}

bool TDebugRun::GotoCursor(TSampleDebugger& debugger, int line)
{
    if (!ExecuteThread_ || State_ != TRunState::Stopped)
        return false;
    const std::shared_ptr<TProcedureItem> program = ExecuteThread_->ProcedureItem;
    TDataModule1& dm = DataModule_;
    State_ = TRunState::Running;
    try {
        TOraSQL& set = dm.sqSetBreakpoint;
        set.ParamByName("UnitName").SetAsString(program->ProcedureName);
        set.ParamByName("UnitOwner").SetAsString(program->ProcedureOwner);
        set.ParamByName("LineNo").SetAsInteger(line);
        set.ParamByName("BreakpointNo").SetAsInteger(0);
        set.Execute();
        if (set.ParamByName("Status").AsInteger() != 0) {
            State_ = TRunState::Stopped;
            Host_.ShowMessage("Goto Cursor: line " + Decimal(line) + " of " + program->ProcedureFullName() +
                              " has no code to stop at.");
            return false;
        }
        const int number = set.ParamByName("BreakpointNo").AsInteger();
        ContinueToStop(BreakException, &debugger, 0, line);
        TOraSQL& remove = dm.sqDeleteBreakpoint;
        remove.ParamByName("BreakpointNo").SetAsInteger(number);
        remove.Execute();
        if (RunInfo.StackDepth <= 1)
            CloseRun(&debugger, *program);
        else
            State_ = TRunState::Stopped;
    } catch (...) {
        Recover();
        throw;
    }
    debugger.ApplyRunInfo(&RunInfo);
    return true;
}

void TDebugRun::ContinueToStop(int flags, TSampleDebugger* debugger, int ownDepth, int ownLine)
{
    const std::string& unit = ExecuteThread_->ProcedureItem->ProcedureName;
    for (;;) {
        DebugContinue(0, flags);
        // Breakpoints changed while the program ran take effect from here.
        if (debugger && RunInfo.StackDepth > 1)
            SyncBreakpoints(*debugger);
        if (RunInfo.StackDepth <= 1 || RunInfo.StackDepth <= ownDepth ||
            (ownLine > 0 && RunInfo.Line == ownLine && RunInfo.Name == unit))
            return;
        TBreakPointObject* breakpoint = StoppedOn(debugger);
        if (!breakpoint)
            return;
        TStopDecision decision;
        if (NeedsValues(*breakpoint)) {
            Host_.Wait("Evaluating the breakpoint's condition...", [&] {
                TValueReader reader(DataModule_.OraSession);
                decision = DecideBreakpointStop(*breakpoint, reader.Source());
            });
        } else {
            decision = DecideBreakpointStop(*breakpoint, {});
        }
        if (!decision.Log.empty())
            Host_.AppendLog(decision.Log);
        if (decision.Stop)
            return;
    }
}

TBreakPointObject* TDebugRun::StoppedOn(TSampleDebugger* debugger) const
{
    if (!debugger || !ExecuteThread_ || RunInfo.Reason != ReasonBreakpoint)
        return nullptr;
    const auto installed = Installed_.find(RunInfo.Breakpoint);
    if (installed == Installed_.end() || RunInfo.Name != ExecuteThread_->ProcedureItem->ProcedureName ||
        RunInfo.Line != installed->second.Line)
        return nullptr;
    return debugger->Breakpoints().Find(installed->second.Line);
}

void TDebugRun::CloseRun(TSampleDebugger* debugger, const TProcedureItem& program)
{
    State_ = TRunState::Closing;
    DebugContinue(0, BreakException);
    ApplyBreakpoints(debugger, program, true);
    Host_.Wait("Ending the debug run...", [] { std::this_thread::sleep_for(std::chrono::milliseconds(1000)); });
    Host_.Wait("Ending the debug run...", [this] { DataModule_.sqContinue2.Execute(); });
    EndWorker();
    State_ = TRunState::Idle;
    Host_.CommandStateChanged();
}

TPLSQLRunInfo& TDebugRun::DebugContinue(int doSync, int breakFlags)
{
    Host_.AppendLog(SeparatorLine);
    Host_.AppendLog("breakflags : " + Decimal(breakFlags));
    TOraSQL& statement = DataModule_.sqContinue;
    statement.ParamByName("default_timeout").SetAsInteger(DebugTimeout);
    statement.ParamByName("do_sync").SetAsInteger(doSync);
    statement.ParamByName("breakflags").SetAsInteger(breakFlags);
    Host_.Wait("Waiting for the program to stop...", [&] { statement.Execute(); });
    ReadRunInfo(RunInfo, statement);
    Host_.AppendLog("-- cont_result : " + statement.ParamByName("cont_result").AsString());
    return RunInfo;
}

void TDebugRun::ReadRunInfo(TPLSQLRunInfo& info, TOraSQL& statement)
{
    info.NameSpace = statement.ParamByName("program_namespace").AsInteger();
    info.Name = statement.ParamByName("program_name").AsString();
    info.Owner = statement.ParamByName("program_owner").AsString();
    info.DBLink = statement.ParamByName("program_dblink").AsString();
    info.Line = statement.ParamByName("line#").AsInteger();
    info.Terminated = statement.ParamByName("terminated").AsInteger();
    info.Breakpoint = statement.ParamByName("breakpoint").AsInteger();
    info.StackDepth = statement.ParamByName("stackdepth").AsInteger();
    info.InterpreterDepth = statement.ParamByName("interpreterdepth").AsInteger();
    info.Reason = statement.ParamByName("reason").AsInteger();

    Host_.AppendLog("program_name : " + info.Name);
    Host_.AppendLog("line : " + Decimal(info.Line));
    Host_.AppendLog("stackdepth : " + Decimal(info.StackDepth));
    Host_.AppendLog("breakpoint : " + Decimal(info.Breakpoint));
    Host_.AppendLog("interpreterdepth : " + Decimal(info.InterpreterDepth));
    Host_.AppendLog("terminated : " + Decimal(info.Terminated));
}

void TDebugRun::EndWorker()
{
    if (!ExecuteThread_)
        return;
    TSPExecuteThread& worker = *ExecuteThread_;
    worker.Terminate();
    const auto grace = std::chrono::seconds(worker.Quiet() ? ShutdownGrace : DebugTimeout);
    Host_.Wait("Waiting for the program to end...", [&] {
        // The worker ends once its call has returned; a call that does not
        // return in time is cancelled, so that nothing waits for good.
        if (!worker.WaitFor(grace)) {
            DataModule_.seTarget.Cancel();
            if (!worker.WaitFor(std::chrono::seconds(DebugTimeout)))
                DataModule_.OraSession.Cancel();
        }
        worker.WaitFor();
    });
    const bool completed = worker.CallSucceeded();
    ExecuteThread_.reset();
    if (completed && OnCallCompleted)
        OnCallCompleted();
}

bool TDebugRun::Shutdown()
{
    if (State_ == TRunState::Starting || State_ == TRunState::Running || State_ == TRunState::Closing)
        return false;
    if (!ExecuteThread_) {
        State_ = TRunState::Idle;
        return true;
    }
    State_ = TRunState::Closing;
    ExecuteThread_->SetQuiet();
    // Abort the program where it stopped, then let the worker's closing
    // statements through as the closing steps do: with debugging still on,
    // the server holds them for the debugger as it held the program.
    try {
        if (!ExecuteThread_->CallReturned())
            DebugContinue(0, FlagsAbort);
        if (!ExecuteThread_->Finished())
            DebugContinue(0, BreakException);
        if (!ExecuteThread_->Finished())
            Host_.Wait("Ending the debug run...", [this] { DataModule_.sqContinue2.Execute(); });
    } catch (const std::exception& e) {
        // The worker is ended below whatever the server answered.
        Host_.AppendLog(e.what());
    }
    try {
        EndWorker();
    } catch (...) {
        ExecuteThread_.reset();
        State_ = TRunState::Idle;
        throw;
    }
    State_ = TRunState::Idle;
    Host_.CommandStateChanged();
    return true;
}
