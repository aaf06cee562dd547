// DebugRunBreakpoints: a debug run's breakpoints on the server: installed at
// the start, kept in line with the tab's list while the run lasts, deleted
// at the end.
#include "debugger/DebugRun.h"

#include "catalog/DBObjects.h"
#include "debugger/DebugModule.h"
#include "debugger/DebugRunHost.h"

#include <string>
#include <vector>

namespace {

// ENABLE_BREAKPOINT / DISABLE_BREAKPOINT of one breakpoint; the status.
int SwitchBreakpoint(TOraSession& session, int number, bool enable)
{
    TOraSQL statement(&session);
    statement.SQL().SetText(std::string("BEGIN\n  :Status := DBMS_DEBUG.") +
                            (enable ? "ENABLE_BREAKPOINT" : "DISABLE_BREAKPOINT") + "(:BreakpointNo);\nEND;");
    statement.Params().Clear();
    statement.Params().Add("Status", TParamDirection::Out, TOraDataType::Integer, 0);
    statement.Params().Add("BreakpointNo", TParamDirection::In, TOraDataType::Integer, 0);
    statement.ParamByName("BreakpointNo").SetAsInteger(number);
    statement.Execute();
    return statement.ParamByName("Status").AsInteger();
}

} // namespace

void TDebugRun::ApplyBreakpoints(TSampleDebugger* debugger, const TProcedureItem& program, bool remove)
{
    const int first = debugger ? debugger->FirstExecutableLine() : -1;
    // The first executable line is asked for with objects that never enter
    // the tab's list.
    auto transient = [&](int number) {
        TBreakPointObject breakpoint;
        breakpoint.Line = first;
        ApplyBreakpoint(number, breakpoint, remove, program);
    };
    if (!debugger) {
        transient(0);
        return;
    }
    // Disabled breakpoints are neither installed nor deleted.
    std::vector<TBreakPointObject*> list;
    for (const auto& breakpoint : debugger->Breakpoints().Items())
        if (breakpoint->Enabled)
            list.push_back(breakpoint.get());
    if (!remove) {
        Installed_.clear();
        Refused_.clear();
    }
    int k = 0;
    if (list.empty())
        transient(0);
    for (std::size_t i = 0; i < list.size(); ++i) {
        TBreakPointObject& breakpoint = *list[i];
        if (breakpoint.Line != first) {
            transient(k);
            ++k;
        }
        ApplyBreakpoint(static_cast<int>(i) + k, breakpoint, remove, program);
        // The server numbers the breakpoints itself (the number is an out bind).
        TOraSQL& set = DataModule_.sqSetBreakpoint;
        if (!remove && set.ParamByName("Status").AsInteger() == 0)
            Installed_[set.ParamByName("BreakpointNo").AsInteger()] = {breakpoint.Line, true};
        else if (!remove)
            Refused_.insert(breakpoint.Line);
    }
}

void TDebugRun::DeleteInstalledBreakpoints()
{
    if (State_ != TRunState::Stopped || !ExecuteThread_)
        return;
    TOraSQL& statement = DataModule_.sqDeleteBreakpoint;
    std::vector<int> numbers;
    for (const auto& [number, installed] : Installed_)
        numbers.push_back(number);
    Installed_.clear();
    for (int number : numbers) {
        statement.ParamByName("BreakpointNo").SetAsInteger(number);
        statement.Execute();
    }
}

void TDebugRun::ApplyBreakpoint(int number, TBreakPointObject& breakpoint, bool remove,
                                const TProcedureItem& program)
{
    TOraSQL& statement = remove ? DataModule_.sqDeleteBreakpoint : DataModule_.sqSetBreakpoint;
    if (!remove) {
        statement.ParamByName("UnitName").SetAsString(program.ProcedureName);
        statement.ParamByName("UnitOwner").SetAsString(program.ProcedureOwner);
        statement.ParamByName("LineNo").SetAsInteger(breakpoint.Line);
    }
    statement.ParamByName("BreakpointNo").SetAsInteger(number);
    statement.Execute();
    if (statement.ParamByName("Status").AsInteger() == 0)
        breakpoint.Accepted = true;
}


void TDebugRun::SyncBreakpoints(TSampleDebugger& debugger)
{
    if (!ExecuteThread_ || (State_ != TRunState::Stopped && State_ != TRunState::Running))
        return;
    const TProcedureItem& program = *ExecuteThread_->ProcedureItem;
    std::vector<int> removed;
    std::vector<std::pair<int, bool>> switched;   // number, enable
    std::vector<TBreakPointObject*> added;
    std::set<int> installedLines;
    for (const auto& [number, installed] : Installed_) {
        installedLines.insert(installed.Line);
        const TBreakPointObject* breakpoint = debugger.Breakpoints().Find(installed.Line);
        if (!breakpoint)
            removed.push_back(number);
        else if (breakpoint->Enabled != installed.Enabled)
            switched.emplace_back(number, breakpoint->Enabled);
    }
    for (const auto& breakpoint : debugger.Breakpoints().Items())
        if (breakpoint->Enabled && !installedLines.count(breakpoint->Line) && !Refused_.count(breakpoint->Line))
            added.push_back(breakpoint.get());
    if (removed.empty() && switched.empty() && added.empty())
        return;

    std::vector<std::string> log;
    Host_.Wait("Updating the breakpoints of " + program.ProcedureFullName() + "...", [&] {
        TDataModule1& dm = DataModule_;
        for (int number : removed) {
            const int line = Installed_[number].Line;
            dm.sqDeleteBreakpoint.ParamByName("BreakpointNo").SetAsInteger(number);
            dm.sqDeleteBreakpoint.Execute();
            Installed_.erase(number);
            log.push_back("Breakpoint at line " + std::to_string(line) + " deleted : status " +
                          dm.sqDeleteBreakpoint.ParamByName("Status").AsString());
        }
        for (const auto& [number, enable] : switched) {
            const int status = SwitchBreakpoint(dm.OraSession, number, enable);
            if (status == 0)
                Installed_[number].Enabled = enable;
            log.push_back("Breakpoint at line " + std::to_string(Installed_[number].Line) +
                          (enable ? " enabled" : " disabled") + " : status " + std::to_string(status));
        }
        for (TBreakPointObject* breakpoint : added) {
            ApplyBreakpoint(0, *breakpoint, false, program);
            TOraSQL& set = dm.sqSetBreakpoint;
            const int status = set.ParamByName("Status").AsInteger();
            if (status == 0)
                Installed_[set.ParamByName("BreakpointNo").AsInteger()] = {breakpoint->Line, true};
            else
                Refused_.insert(breakpoint->Line);
            log.push_back("Breakpoint at line " + std::to_string(breakpoint->Line) + " set : status " +
                          std::to_string(status));
        }
    });
    for (const std::string& line : log)
        Host_.AppendLog(line);
    if (!added.empty())
        Host_.RefreshBreakpointGrid();
}
