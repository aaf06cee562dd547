// MainRunHost: what a run of a program needs from the window, over the main
// window's widgets: the log, the boxes, the program's tab and grids, the
// enabling rule and waiting without freezing.
#pragma once

#include "debugger/DebugRunHost.h"

class TTarnelMainForm;

class TMainRunHost : public IDebugRunHost {
public:
    explicit TMainRunHost(TTarnelMainForm& window) : window_(window) {}

    void AppendLog(const std::string& line) override;
    void ShowMessage(const std::string& text) override;
    void ShowError(const std::string& text) override;
    void Synchronize(const std::function<void()>& fn) override;
    int ShowSetParameters(const std::shared_ptr<TProcedureItem>& item) override;
    TSampleDebugger* ActivateProgramTab(const TProcedureItem* item) override;
    void RefreshBreakpointGrid() override;
    void RefreshParameterGrid() override;
    void CommandStateChanged() override;
    void Wait(const std::string& status, const std::function<void()>& work) override;

private:
    TTarnelMainForm& window_;
};
