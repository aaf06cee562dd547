// bench_debug_run.cpp - what the debug run's logic adds to a step: one Step
// through TDebugRun (log lines, run information, the current-line mark, the
// statement run on a helper thread while the calling thread waits, as a window
// does) against the bare step round trip (sqContinue with flags 32 through
// the data module) in the same run. Goal: ratio <= 1.5.
// Then the Variables page at a stop with 50 variables in scope (the stored
// source read and parsed, one GET_VALUE each), printed with its ratio to
// the bare step; the window reads it inside its Wait, so it never freezes.
#include "catalog/DBObjects.h"
#include "debugger/DebugModule.h"
#include "debugger/DebugRun.h"
#include "debugger/DebugRunHost.h"
#include "debugger/Variables.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

const char* kSpin =
    "CREATE OR REPLACE PROCEDURE bench_spin IS\n"
    "  v_count PLS_INTEGER := 0;\n"
    "BEGIN\n"
    "  LOOP\n"
    "    v_count := v_count + 1;\n"
    "  END LOOP;\n"
    "END bench_spin;\n";

// A window without widgets: Wait hands the work to one long-lived helper
// thread and runs the worker's closures until the work is done.
class BenchHost : public IDebugRunHost {
public:
    BenchHost() : helper_([this] { serve(); }) {}
    ~BenchHost() override
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        helper_.join();
    }

    void AppendLog(const std::string&) override { ++lines; }
    void ShowMessage(const std::string&) override {}
    void ShowError(const std::string&) override {}
    void Synchronize(const std::function<void()>& fn) override
    {
        bool done = false;
        std::unique_lock lock(mutex_);
        closures_.push_back([&] {
            fn();
            std::lock_guard l(mutex_);
            done = true;
            changed_.notify_all();
        });
        changed_.notify_all();
        changed_.wait(lock, [&] { return done; });
    }
    int ShowSetParameters(const std::shared_ptr<TProcedureItem>&) override { return 1; }
    TSampleDebugger* ActivateProgramTab(const TProcedureItem*) override { return debugger; }
    void RefreshBreakpointGrid() override {}
    void RefreshParameterGrid() override {}
    void CommandStateChanged() override {}
    void Wait(const std::string&, const std::function<void()>& work) override
    {
        std::unique_lock lock(mutex_);
        work_ = &work;
        finished_ = false;
        changed_.notify_all();
        for (;;) {
            changed_.wait(lock, [&] { return finished_ || !closures_.empty(); });
            if (!closures_.empty()) {
                auto next = std::move(closures_.front());
                closures_.pop_front();
                lock.unlock();
                next();
                lock.lock();
                continue;
            }
            break;
        }
    }

    TSampleDebugger* debugger = nullptr;
    long lines = 0;

private:
    void serve()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return stop_ || work_; });
            if (stop_)
                return;
            const std::function<void()>* work = work_;
            work_ = nullptr;
            lock.unlock();
            (*work)();
            lock.lock();
            finished_ = true;
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> closures_;
    const std::function<void()>* work_ = nullptr;
    bool finished_ = false;
    bool stop_ = false;
    std::thread helper_;
};

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

constexpr int kVariables = 50;

// BENCH_VARS: kVariables locals (lines 2..51), a loop on line 54.
std::string VariablesProgram()
{
    std::string text = "CREATE OR REPLACE PROCEDURE bench_vars IS\n";
    for (int i = 1; i <= kVariables; ++i)
        text += "  v" + std::to_string(i) + " NUMBER := " + std::to_string(i) + ";\n";
    text += "BEGIN\n  LOOP\n    v1 := v1 + 1;\n  END LOOP;\nEND bench_vars;\n";
    return text;
}

} // namespace

int main()
{
    TDataModule1 dm;
    dm.OraSession.SetConnectPrompt(false);
    dm.OraSession.SetConnectString("DEMO/demo@sandbox");
    dm.OraSession.ConnectDirect();
    {
        TOraSQL create(&dm.OraSession);
        create.SQL().SetText(kSpin);
        create.Execute();
    }
    auto item = std::make_shared<TProcedureItem>("DEMO", "BENCH_SPIN", ptProcedure);
    TSampleDebugger debugger;
    debugger.ResetExecutableLines(7);
    debugger.ExecutableLines[2] = true;
    debugger.ExecutableLines[5] = true;

    BenchHost host;
    host.debugger = &debugger;
    TDebugRun run(dm, host);
    run.RunToCursor(item, debugger);

    const int steps = 2000;
    double bare = 1e9, logic = 1e9;
    auto bareSteps = [&] {
        const auto t0 = Clock::now();
        for (int i = 0; i < steps; ++i) {
            dm.sqContinue.ParamByName("default_timeout").SetAsInteger(60);
            dm.sqContinue.ParamByName("do_sync").SetAsInteger(0);
            dm.sqContinue.ParamByName("breakflags").SetAsInteger(32);
            dm.sqContinue.Execute();
        }
        return seconds(Clock::now() - t0) / steps;
    };
    auto logicSteps = [&] {
        const auto t0 = Clock::now();
        for (int i = 0; i < steps; ++i)
            run.RunDebugCommand(dcStep);
        return seconds(Clock::now() - t0) / steps;
    };
    // Alternating which goes first, so neither always runs warm.
    for (int round = 0; round < 4; ++round) {
        if (round % 2) {
            bare = std::min(bare, bareSteps());
            logic = std::min(logic, logicSteps());
        } else {
            logic = std::min(logic, logicSteps());
            bare = std::min(bare, bareSteps());
        }
    }
    run.RunDebugCommand(dcCancel);

    const double ratio = logic / bare;
    std::printf("%-44s %10.3f ms  reference %10.3f ms  ratio %5.2f  (goal <= 1.5) %s\n",
                "one Step through TDebugRun", logic * 1e3, bare * 1e3, ratio, ratio <= 1.5 ? "ok" : "OVER");
    std::printf("log lines written: %ld, run ended: %s\n", host.lines, run.ExecuteThread() ? "no" : "yes");

    {
        TOraSQL create(&dm.OraSession);
        create.SQL().SetText(VariablesProgram());
        create.Execute();
    }
    auto vars = std::make_shared<TProcedureItem>("DEMO", "BENCH_VARS", ptProcedure);
    TSampleDebugger varsDebugger;
    varsDebugger.ResetExecutableLines(56);
    varsDebugger.ExecutableLines[54] = true;
    host.debugger = &varsDebugger;
    run.RunToCursor(vars, varsDebugger);
    std::size_t shown = 0;
    double page = 1e9;
    for (int round = 0; round < 20; ++round) {
        const auto t0 = Clock::now();
        const std::string source = ReadUnitSource(dm.OraSession, "DEMO", "BENCH_VARS");
        shown = ReadVariables(dm.OraSession, NamesInScope(source, run.RunInfo.Line)).size();
        page = std::min(page, seconds(Clock::now() - t0));
    }
    run.RunDebugCommand(dcCancel);
    std::printf("%-44s %10.3f ms  reference %10.3f ms  ratio %5.2f  (%zu variables shown, read inside the Wait)\n",
                "Variables page at a stop, 50 in scope", page * 1e3, bare * 1e3, page / bare, shown);
    return 0;
}
