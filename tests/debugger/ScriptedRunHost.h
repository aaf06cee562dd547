// ScriptedRunHost: a window stand-in for runs of programs. Wait runs its work
// on a thread while the calling (UI) thread runs what the worker hands it
// through Synchronize; everything shown is recorded.
#pragma once

#include "debugger/DebugRunHost.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ScriptedRunHost : public IDebugRunHost {
public:
    ScriptedRunHost() : uiThread_(std::this_thread::get_id()) {}

    void AppendLog(const std::string& line) override { log.push_back(line); }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void ShowError(const std::string& text) override { errors.push_back(text); }

    void Synchronize(const std::function<void()>& fn) override
    {
        if (std::this_thread::get_id() == uiThread_) {
            fn();
            return;
        }
        bool done = false;
        std::unique_lock lock(mutex_);
        queue_.push_back([&] {
            fn();
            std::lock_guard doneLock(mutex_);
            done = true;
            changed_.notify_all();
        });
        changed_.notify_all();
        changed_.wait(lock, [&] { return done; });
    }

    int ShowSetParameters(const std::shared_ptr<TProcedureItem>& item) override
    {
        ++setParametersShown;
        if (onSetParameters)
            onSetParameters(item);
        return setParametersResult;
    }

    TSampleDebugger* ActivateProgramTab(const TProcedureItem* item) override
    {
        activated.push_back(item);
        auto it = tabs.find(item);
        return it == tabs.end() ? nullptr : it->second;
    }

    void RefreshBreakpointGrid() override { ++breakpointGridRefreshes; }
    void RefreshParameterGrid() override { ++parameterGridRefreshes; }
    void CommandStateChanged() override
    {
        ++commandStateChanges;
        if (onCommandStateChanged)
            onCommandStateChanged();
    }

    void Wait(const std::string& status, const std::function<void()>& work) override
    {
        if (busy)
            throw std::logic_error("Wait does not nest");
        busy = true;
        waits.push_back(status);
        RunPending();
        bool finished = false;
        std::exception_ptr failure;
        std::thread worker([&] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
            std::lock_guard lock(mutex_);
            finished = true;
            changed_.notify_all();
        });
        for (;;) {
            std::function<void()> next;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return finished || !queue_.empty(); });
                if (queue_.empty())
                    break;
                next = std::move(queue_.front());
                queue_.pop_front();
            }
            next();
        }
        worker.join();
        busy = false;
        if (failure)
            std::rethrow_exception(failure);
    }

    // What the window's event loop does between commands: runs the closures
    // the worker is waiting on.
    void RunPending()
    {
        for (;;) {
            std::function<void()> next;
            {
                std::lock_guard lock(mutex_);
                if (queue_.empty())
                    return;
                next = std::move(queue_.front());
                queue_.pop_front();
            }
            next();
        }
    }

    // Waits until the worker hands something to the UI thread, runs it, and
    // repeats until `until` holds (for runs that end without a command).
    template <typename Pred>
    void PumpUntil(Pred until)
    {
        while (!until()) {
            std::function<void()> next;
            {
                std::unique_lock lock(mutex_);
                changed_.wait_for(lock, std::chrono::milliseconds(20), [&] { return !queue_.empty(); });
                if (queue_.empty())
                    continue;
                next = std::move(queue_.front());
                queue_.pop_front();
            }
            next();
        }
    }

    std::vector<std::string> log;
    std::vector<std::string> messages;
    std::vector<std::string> errors;
    std::vector<std::string> waits;
    std::vector<const TProcedureItem*> activated;
    std::map<const TProcedureItem*, TSampleDebugger*> tabs;
    int setParametersShown = 0;
    int setParametersResult = 1;
    std::function<void(const std::shared_ptr<TProcedureItem>&)> onSetParameters;
    std::function<void()> onCommandStateChanged;
    int breakpointGridRefreshes = 0;
    int parameterGridRefreshes = 0;
    int commandStateChanges = 0;
    bool busy = false;

private:
    std::thread::id uiThread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> queue_;
};
