// SPExecuteThread: the worker of a debug run. It runs the program's call on
// the target session, where the server holds it for the debugger; when the
// call returns it reads the returned values back, switches debugging off,
// detaches the debugger session and has the UI thread show the outcome.
//
// Thread use: the creating (UI) thread constructs, starts, waits for and
// destroys it; Execute runs on the worker's own thread. SetQuiet, Terminate
// and Finished may be called from any thread.
#pragma once

#include "db/OraSQL.h"
#include "debugger/OutputReader.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class IDebugRunHost;
class TDataModule1;
class TProcedureItem;

class TSPExecuteThread {
public:
    // Created suspended, with its own statement object.
    TSPExecuteThread(TDataModule1& dataModule, IDebugRunHost& host);
    // Waits for the body to return (a running call is not interrupted).
    ~TSPExecuteThread();
    TSPExecuteThread(const TSPExecuteThread&) = delete;
    TSPExecuteThread& operator=(const TSPExecuteThread&) = delete;

    // The program to run; set by the creator before Start.
    std::shared_ptr<TProcedureItem> ProcedureItem;
    // When set (before Start), what the program printed is read on the
    // target session once debugging has ended, and handed over on the UI
    // thread before the outcome is shown. Not when quiet.
    TOutputHandler OnOutput;

    void Start();
    // Asks the worker to stop. The body never looks: it ends when the call
    // has returned and the outcome was shown.
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }
    // From now on the worker shows nothing (the window is closing).
    void SetQuiet() { quiet_ = true; }
    bool Quiet() const { return quiet_; }

    // The program's call has returned (or failed); the worker then ends
    // debugging, whose own call the server holds until the debugger lets it go.
    bool CallReturned() const { return callReturned_; }
    // The call returned without an error: what it changed stays in the
    // target session's transaction.
    bool CallSucceeded() const { return callSucceeded_; }
    // The body has returned.
    bool Finished() const;
    // Waits at most `timeout` for the body; true when it has returned.
    bool WaitFor(std::chrono::milliseconds timeout) const;
    // Waits for the body to return and joins the thread.
    void WaitFor();

    TOraSQL& Statement() { return Statement_; }
    // The outcome once finished: the function's result text, and the
    // messages of the failures met (empty when the run succeeded).
    std::string ResultText() const;
    std::string ErrorText() const;

private:
    void Execute();
    void EndDebugging();
    void Report(const std::vector<std::string>& output, const std::string& outputError);
    void AddError(const std::string& message);

    TDataModule1& DataModule_;
    IDebugRunHost& Host_;
    TOraSQL Statement_;
    std::thread Thread_;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> quiet_{false};
    std::atomic<bool> callReturned_{false};
    std::atomic<bool> callSucceeded_{false};

    mutable std::mutex Mutex_;
    mutable std::condition_variable Done_;
    bool Finished_ = false;
    std::string Result_;
    std::string Errors_;   // one message per line
};
