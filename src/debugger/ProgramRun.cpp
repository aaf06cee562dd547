// ProgramRun: the Run command.
#include "debugger/ProgramRun.h"

#include "catalog/DBObjects.h"
#include "debugger/DebugModule.h"
#include "debugger/DebugRunHost.h"
#include "debugger/ProgramCall.h"

#include <stdexcept>

namespace {
constexpr int mrOk = 1;
} // namespace

bool ConfirmArguments(IDebugRunHost& host, const std::shared_ptr<TProcedureItem>& item)
{
    if (UsesDirectCall(*item))
        return true;
    if (ScriptIsBlank(*item) && host.ShowSetParameters(item) != mrOk)
        return false;
    if (!CheckArgumentValues(*item)) {
        host.ShowMessage(NullArgumentMessage);
        return false;
    }
    return true;
}

void RunProgram(TDataModule1& dataModule, IDebugRunHost& host, const std::shared_ptr<TProcedureItem>& item,
                const TOutputHandler& showOutput)
{
    if (!item)
        throw std::invalid_argument("RunProgram: no program");
    if (!ConfirmArguments(host, item))
        return;
    TOraSession& session = dataModule.OraSession;
    TOraSQL statement(&session);
    PrepareCall(statement, *item);
    auto readOutput = [&] {
        std::vector<std::string> lines;
        host.Wait("Reading the output...", [&] { lines = ReadOutput(session); });
        showOutput(lines);
    };
    try {
        host.Wait("Running " + item->ProcedureFullName() + "...", [&] {
            if (showOutput)
                EnableOutput(session);
            statement.Execute();
        });
    } catch (...) {
        if (showOutput) {
            try {
                readOutput();
            } catch (const std::exception& e) {
                host.AppendLog(e.what());   // the call's own error is the one shown
            }
        }
        throw;
    }
    if (showOutput)
        readOutput();
    const std::string result = ReadBackCall(statement, *item);
    host.RefreshParameterGrid();
    host.ShowMessage(CompletionMessage(*item, result));
}
