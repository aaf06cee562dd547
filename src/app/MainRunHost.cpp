// MainRunHost: the main window as a run's host.
#include "app/MainRunHost.h"

#include "app/frmMain.h"
#include "editor/frmPLSQLEditor.h"
#include "views/BusyWait.h"
#include "views/ModalUi.h"
#include "views/RkGridView.h"

void TMainRunHost::AppendLog(const std::string& line)
{
    window_.Editor->AppendLog(QString::fromStdString(line));
}

void TMainRunHost::ShowMessage(const std::string& text)
{
    if (IModalUi* ui = ModalUi())
        ui->ShowMessage(QString::fromStdString(text));
}

void TMainRunHost::ShowError(const std::string& text)
{
    if (IModalUi* ui = ModalUi())
        ui->ShowError(QString::fromStdString(text));
}

void TMainRunHost::Synchronize(const std::function<void()>& fn)
{
    window_.Wait().Synchronize(fn);
}

int TMainRunHost::ShowSetParameters(const std::shared_ptr<TProcedureItem>& item)
{
    return window_.ShowSetParameters(item);
}

TSampleDebugger* TMainRunHost::ActivateProgramTab(const TProcedureItem* item)
{
    TPLSQLTabSheet* tab = window_.Editor->FindTab(item);
    if (!tab)
        return nullptr;
    window_.Editor->ActivateTab(tab);
    return tab->Debugger.get();
}

void TMainRunHost::RefreshBreakpointGrid()
{
    window_.Editor->RkGridView3->Refresh();
}

void TMainRunHost::RefreshParameterGrid()
{
    window_.Editor->RkGridView2->Refresh();
}

void TMainRunHost::CommandStateChanged()
{
    window_.UpdateCommandState();
}

void TMainRunHost::Wait(const std::string& status, const std::function<void()>& work)
{
    window_.Wait().Run(QString::fromStdString(status), work);
}
