// SPExecuteThread: the debug run's worker.
#include "debugger/SPExecuteThread.h"

#include "catalog/DBObjects.h"
#include "debugger/DebugModule.h"
#include "debugger/DebugRunHost.h"
#include "debugger/ProgramCall.h"

#include <exception>
#include <functional>
#include <stdexcept>

namespace {

// Runs one step; its failure, whatever its kind, becomes a message.
bool Attempt(const std::function<void()>& step, std::string& message)
{
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "Unknown failure in the program's run";
    }
    if (message.empty())
        message = "Unknown failure in the program's run";
    return false;
}

} // namespace

TSPExecuteThread::TSPExecuteThread(TDataModule1& dataModule, IDebugRunHost& host)
    : DataModule_(dataModule), Host_(host)
{
}

TSPExecuteThread::~TSPExecuteThread()
{
    Terminate();
    WaitFor();
}

void TSPExecuteThread::Start()
{
    if (Thread_.joinable())
        throw std::logic_error("The worker was already started");
    if (!ProcedureItem)
        throw std::logic_error("The worker has no program to run");
    Thread_ = std::thread([this] { Execute(); });
}

bool TSPExecuteThread::Finished() const
{
    std::lock_guard lock(Mutex_);
    return Finished_;
}

bool TSPExecuteThread::WaitFor(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(Mutex_);
    return Done_.wait_for(lock, timeout, [this] { return Finished_; });
}

void TSPExecuteThread::WaitFor()
{
    if (Thread_.joinable())
        Thread_.join();
}

std::string TSPExecuteThread::ResultText() const
{
    std::lock_guard lock(Mutex_);
    return Result_;
}

std::string TSPExecuteThread::ErrorText() const
{
    std::lock_guard lock(Mutex_);
    return Errors_;
}

void TSPExecuteThread::AddError(const std::string& message)
{
    std::lock_guard lock(Mutex_);
    if (!Errors_.empty())
        Errors_ += '\n';
    Errors_ += message;
}

void TSPExecuteThread::Execute()
{
    std::string message;
    std::string result;
    const bool ran = Attempt(
        [&] {
            Statement_.SetSession(&DataModule_.seTarget);
            PrepareCall(Statement_, *ProcedureItem);
            Statement_.Execute();
            result = ReadBackCall(Statement_, *ProcedureItem);
        },
        message);
    callSucceeded_ = ran;
    callReturned_ = true;
    if (ran) {
        std::lock_guard lock(Mutex_);
        Result_ = result;
    } else {
        AddError(message);
    }
    // Whatever happened to the call, debugging ends here: otherwise the
    // closing synchronize would wait for an event that never comes and the
    // target session would stay in debug mode.
    EndDebugging();
    std::vector<std::string> output;
    std::string outputError;
    if (OnOutput && !quiet_)
        Attempt([&] { output = ReadOutput(DataModule_.seTarget); }, outputError);
    Report(output, outputError);
    {
        std::lock_guard lock(Mutex_);
        Finished_ = true;
    }
    Done_.notify_all();
}

void TSPExecuteThread::EndDebugging()
{
    std::string message;
    if (!Attempt([this] { DataModule_.sqDebugOff.Execute(); }, message))
        AddError(message);
    if (!Attempt([this] { DataModule_.sqDetach.Execute(); }, message))
        AddError(message);
}

void TSPExecuteThread::Report(const std::vector<std::string>& output, const std::string& outputError)
{
    if (quiet_)
        return;
    const std::string errors = ErrorText();
    const std::string done = errors.empty() ? CompletionMessage(*ProcedureItem, ResultText()) : std::string();
    Host_.Synchronize([&] {
        if (quiet_)
            return;
        if (OnOutput) {
            if (!outputError.empty())
                Host_.AppendLog(outputError);
            OnOutput(output);
        }
        if (!errors.empty()) {
            Host_.AppendLog(errors);
            Host_.ShowMessage(ExecutionErrorMessage);
            return;
        }
        Host_.RefreshParameterGrid();
        Host_.ShowMessage(done);
    });
}
