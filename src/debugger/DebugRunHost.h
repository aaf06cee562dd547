// DebugRunHost: what a run of a program (Run, or a debug run with its
// worker) needs from the window that shows it. The main window implements
// it over its widgets; tests implement it with a script and no widgets.
//
// Thread use: every member is called on the UI thread, except Synchronize,
// which the worker calls from its own thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

class TProcedureItem;
class TSampleDebugger;

class IDebugRunHost {
public:
    virtual ~IDebugRunHost();

    // Appends one line to the log (Memo1 on the "Log" page).
    virtual void AppendLog(const std::string& line) = 0;
    // The system's box: caption "Tarnel", one OK button; returns when closed.
    virtual void ShowMessage(const std::string& text) = 0;
    // The application's default error display (the error's text, stop icon).
    virtual void ShowError(const std::string& text) = 0;
    // Called by the worker thread: runs `fn` on the UI thread (a message box,
    // a log line) and returns once it has run. The UI thread runs it while it
    // waits inside Wait, so a box shown there stays answerable.
    virtual void Synchronize(const std::function<void()>& fn) = 0;
    // The Set Parameters dialog for a program: 1 (Ok) or 2 (Cancel).
    virtual int ShowSetParameters(const std::shared_ptr<TProcedureItem>& item) = 0;
    // Brings the tab showing the program to the front (binding the grids to
    // it) and returns its run state; null when no tab shows it.
    virtual TSampleDebugger* ActivateProgramTab(const TProcedureItem* item) = 0;
    // Repaints the Breakpoint grid / the Parameters grid.
    virtual void RefreshBreakpointGrid() = 0;
    virtual void RefreshParameterGrid() = 0;
    // Re-applies the enabling rule (UpdateCommandState).
    virtual void CommandStateChanged() = 0;
    // Runs `work`, which may block on the server (attach, continue, run,
    // joining the worker, a pause), and returns when it has returned,
    // rethrowing what it threw. Meanwhile the window keeps painting, shows
    // `status` and a busy cursor, shows boxes the worker asks for, and
    // accepts no other command. Calls do not nest.
    virtual void Wait(const std::string& status, const std::function<void()>& work) = 0;
};
