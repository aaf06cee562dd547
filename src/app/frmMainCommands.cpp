// frmMainCommands: the main window's handlers for connecting, browsing,
// compiling and breakpoints. Each hands its work to the unit it belongs to.
#include "app/frmMain.h"

#include "app/MainRunHost.h"
#include "app/Transactions.h"

#include "catalog/TextRules.h"
#include "debugger/DebugModule.h"
#include "debugger/CallStack.h"
#include "debugger/DebugRun.h"
#include "debugger/ProgramRun.h"
#include "debugger/SPExecuteThread.h"
#include "debugger/StopPages.h"
#include "editor/frmSetParameters.h"
#include "editor/SourceFiles.h"
#include "editor/frmPLSQLEditor.h"
#include "views/BusyWait.h"
#include "views/EntryListModel.h"
#include "views/ModalUi.h"

#include <QTimer>

namespace {

const char* const CatalogueSQL =
    "SELECT owner,object_type,object_name  FROM sys.all_objects WHERE object_type IN "
    "('VIEW','TABLE','TYPE','SEQUENCE','PACKAGE', 'PACKAGE BODY','FUNCTION','PROCEDURE') ORDER BY 1,2,3";

} // namespace

void TTarnelMainForm::guarded(void (TTarnelMainForm::*handler)())
{
    if (wait_->Busy())
        return;   // one command at a time
    try {
        (this->*handler)();
    } catch (const std::exception& e) {
        if (!closePending_)   // a statement cancelled for closing says nothing
            db::ShowError(e);
    }
    if (closePending_)
        QTimer::singleShot(0, this, &QWidget::close);
}

void TTarnelMainForm::cancelWaits()
{
    if (!DataModule1)
        return;
    DataModule1->OraSession.Cancel();
    DataModule1->seTarget.Cancel();
}

void TTarnelMainForm::Connect1Click()
{
    TDataModule1& data = *DataModule1;
    // Logging off commits: uncommitted changes are settled first.
    if (data.OraSession.Connected() &&
        !Transactions().Settle({TTxSession::Debugger}, QStringLiteral("Connecting again")))
        return;
    if (data.OraSession.Connected())
        data.OraSession.Disconnect();
    data.OwnerList->Clear();
    if (!data.OraSession.Connect())
        return;

    TSmartQuery& query = data.OraMeta;
    query.Close();
    query.SQL().Clear();
    query.SQL().Add(CatalogueSQL);
    wait_->Run(QStringLiteral("Reading the catalogue..."), [&] { query.Open(); });
    for (query.First(); !query.Eof(); query.Next())
        data.OwnerList->AddDBObject(query.Fields(0).AsString(), query.Fields(2).AsString(),
                                    query.Fields(1).AsString());
    query.Close();

    TOwnerItem& owner = data.OwnerList->GetOwnerItem(UpperAscii(data.OraSession.Username()));
    ListBox1->Items()->Assign(owner.Functions);
    ListBox2->Items()->Assign(owner.Procedures);
    ListBox3->Items()->Assign(owner.Packages);
    QStringList tables;
    for (const std::string& name : owner.Tables.Strings())
        tables << QString::fromStdString(name);
    Editor->SetTableNames(tables);
}

void TTarnelMainForm::Disconect1Click()
{
    if (DataModule1->OraSession.Connected() &&
        !Transactions().Settle({TTxSession::Debugger}, QStringLiteral("Disconnecting")))
        return;
    DataModule1->OraSession.Disconnect();
}

void TTarnelMainForm::SavePLSQLAs1Click()
{
    TPLSQLTabSheet* tab = Editor->GetActiveTab();
    IModalUi* ui = ModalUi();
    if (tab && ui)
        SaveTabAs(*tab, *ui);
}

void TTarnelMainForm::LoadPLSQL1Click()
{
    TPLSQLTabSheet* tab = Editor->GetActiveTab();
    IModalUi* ui = ModalUi();
    if (!tab || !ui)
        return;
    // The debug run's marks and breakpoints stand on the lines of the text shown.
    if (ExecuteThread() && ExecuteThread()->ProcedureItem == tab->ProcedureItem) {
        ui->ShowMessage(QStringLiteral("%1 is being debugged; end the run before loading a file.")
                            .arg(QString::fromStdString(tab->ProcedureItem->ProcedureFullName())));
        return;
    }
    LoadIntoTab(*tab, *ui);
}

void TTarnelMainForm::Exit1Click()
{
    close();
}

void TTarnelMainForm::ListBox1DblClick(TEntryListBox* sender)
{
    if (sender == ListBox3) {
        if (IModalUi* ui = ModalUi())
            ui->ShowMessage(QStringLiteral("현재 버전은 Package을 지원하지 않습니다."));
        return;
    }
    auto entry = std::dynamic_pointer_cast<TProcedureItem>(sender->SelectedObject());
    if (!entry)
        return;
    Editor->OpenProcedure(entry);
    UpdateCommandState();
    // The target session is made ready now, while nothing waits for it, so a
    // debug start sends only its own statements. A failure here is reported
    // by the start, which tries again.
    try {
        debugRun().PrepareTarget();
    } catch (const std::exception&) {
    }
}

void TTarnelMainForm::actCompileExecute()
{
    // The compile is DDL, which commits the session's transaction first.
    if (!Editor->GetActiveTab() ||
        !Transactions().Settle({TTxSession::Debugger}, QStringLiteral("Compiling (DDL commits first)")))
        return;
    if (stopReader_)
        stopReader_->Forget();   // the unit's source changes; a table's columns may too
    Editor->Compile(Editor->GetActiveTab());
}

void TTarnelMainForm::actToggleBreakpointExecute()
{
    if (TPLSQLTabSheet* tab = Editor->GetActiveTab())
        tab->Debugger->ToggleBreakpoint(tab->CaretLine());
}

// Copies the run's record into the global RunInfo when a command returns,
// whether it ended normally or not.
struct TTarnelMainForm::CopyRunInfo {
    TTarnelMainForm* window;
    ~CopyRunInfo() { window->syncRunInfo(); }
};

void TTarnelMainForm::actClearAllBreakpointsExecute()
{
    TPLSQLTabSheet* tab = Editor->GetActiveTab();
    if (!tab)
        return;
    tab->Debugger->ClearBreakpoints();
    if (ExecuteThread() && ExecuteThread()->ProcedureItem == tab->ProcedureItem)
        debugRun_->DeleteInstalledBreakpoints();
}

TDebugRun& TTarnelMainForm::debugRun()
{
    // The data module comes after the window, so the run is made on first use.
    if (!debugRun_) {
        debugRun_ = std::make_unique<TDebugRun>(*DataModule1, *host_);
        debugRun_->OnOutput = [this](const std::vector<std::string>& lines) { Editor->ShowOutput(lines); };
        debugRun_->OnCallCompleted = [this] { Transactions().MarkChanged(TTxSession::Target); };
    }
    debugRun_->DebugTimeout = DebugTimeout;
    return *debugRun_;
}

TSPExecuteThread* TTarnelMainForm::ExecuteThread() const
{
    return debugRun_ ? debugRun_->ExecuteThread() : nullptr;
}

bool TTarnelMainForm::Shutdown()
{
    return !debugRun_ || debugRun_->Shutdown();
}

void TTarnelMainForm::actSetParametersExecute()
{
    // The program on screen: the active tab's.
    if (TPLSQLTabSheet* tab = Editor->GetActiveTab())
        ShowSetParameters(tab->ProcedureItem);
}

int TTarnelMainForm::ShowSetParameters(const std::shared_ptr<TProcedureItem>& item)
{
    const int result = ::ShowSetParameters(this, item);
    Editor->RkGridView2->Refresh();
    return result;
}

void TTarnelMainForm::actRunExecute()
{
    TPLSQLTabSheet* tab = Editor->GetActiveTab();
    if (!tab)
        return;
    Editor->ClearOutput();
    bool called = false;
    RunProgram(*DataModule1, *host_, tab->ProcedureItem, [this, &called](const std::vector<std::string>& lines) {
        called = true;
        Editor->ShowOutput(lines);
    });
    // Only a call that completed leaves changes: a failed one is undone whole.
    if (called)
        Transactions().MarkChanged(TTxSession::Debugger);
}

void TTarnelMainForm::actRunToCursorExecute()
{
    TPLSQLTabSheet* tab = Editor->GetActiveTab();
    if (!tab)
        return;
    const CopyRunInfo copy{this};
    if (!ExecuteThread()) {
        // The start compiles for debugging on the target session: DDL commits.
        if (!Transactions().Settle({TTxSession::Target}, QStringLiteral("Starting a debug run (its compile)")))
            return;
        Editor->ClearOutput();
    }
    if (!ExecuteThread())
        stopReader_.reset();   // sources and columns are read afresh for each run
    ++stopNumber_;
    debugRun().RunToCursor(tab->ProcedureItem, *tab->Debugger);
    showStopPages();
}

void TTarnelMainForm::RunDebugCommand(int command)
{
    if (!debugRun_)
        return;
    const CopyRunInfo copy{this};
    ++stopNumber_;
    debugRun().RunDebugCommand(static_cast<TDebugCommand>(command));
    showStopPages();
}

void TTarnelMainForm::actDebugGotoCursorExecute()
{
    TPLSQLTabSheet* tab = Editor->GetActiveTab();
    if (!tab || !ExecuteThread() || debugRun_->State() != TRunState::Stopped)
        return;
    if (ExecuteThread()->ProcedureItem != tab->ProcedureItem) {
        if (IModalUi* ui = ModalUi())
            ui->ShowMessage(QStringLiteral("Goto Cursor runs to a line of the program being debugged (%1).")
                                .arg(QString::fromStdString(ExecuteThread()->ProcedureItem->ProcedureFullName())));
        return;
    }
    const CopyRunInfo copy{this};
    ++stopNumber_;
    debugRun().GotoCursor(*tab->Debugger, tab->CaretLine());
    showStopPages();
}

void TTarnelMainForm::OpenStackFrame(const std::string& owner, const std::string& name, int line)
{
    if (name.empty() || !DataModule1)
        return;
    TOwnerItem& item = DataModule1->OwnerList->GetOwnerItem(owner);
    for (TProcedureList* list : {&item.Functions, &item.Procedures})
        for (int i = 0; i < list->Count(); ++i) {
            auto entry = std::dynamic_pointer_cast<TProcedureItem>(list->GetObject(i));
            if (!entry || entry->ProcedureName != name)
                continue;
            TPLSQLTabSheet* tab = Editor->OpenProcedure(entry);
            UpdateCommandState();
            if (tab && line > 0)
                tab->GotoLine(std::min(line, tab->LineCount()));
            return;
        }
}

void TTarnelMainForm::syncRunInfo()
{
    if (RunInfo && debugRun_)
        *RunInfo = debugRun_->RunInfo;
}

void TTarnelMainForm::actCancelExecute() { RunDebugCommand(dcCancel); }
void TTarnelMainForm::actDebugStepExecute() { RunDebugCommand(dcStep); }
void TTarnelMainForm::actDebugStepIntoExecute() { RunDebugCommand(dcStepInto); }
void TTarnelMainForm::actDebugStepOverExecute() { RunDebugCommand(dcStepOver); }
void TTarnelMainForm::actRunToExceptionExecute() { RunDebugCommand(dcRunToException); }
void TTarnelMainForm::actRunToHandlerExecute() { RunDebugCommand(dcRunToHandler); }
void TTarnelMainForm::actRunToReturnExecute() { RunDebugCommand(dcRunToReturn); }
