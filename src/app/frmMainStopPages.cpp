// frmMainStopPages: the main window's pages of a stop (Call Stack, Variables,
// Watches), edits of values on the Variables page, and breakpoints changed
// while a program is being debugged.
#include "app/frmMain.h"

#include "app/MainRunHost.h"
#include "db/OraError.h"
#include "debugger/DebugModule.h"
#include "debugger/DebugRun.h"
#include "debugger/SPExecuteThread.h"
#include "debugger/SetValue.h"
#include "debugger/StopPages.h"
#include "editor/CallStackView.h"
#include "editor/WatchesView.h"
#include "editor/frmPLSQLEditor.h"
#include "views/BusyWait.h"
#include "views/ModalUi.h"

#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

namespace {

enum : int { PageCallStack = 1, PageVariables = 2, PageWatches = 4, AllStopPages = 7 };

int StopPageShown(const TPLSQLEditor& editor)
{
    const QWidget* page = editor.PageControl2->currentWidget();
    if (!page)
        return 0;
    if (page == editor.CallStack->parentWidget())
        return PageCallStack;
    if (page == editor.VariablesView->parentWidget())
        return PageVariables;
    if (page == editor.WatchesPage->parentWidget())
        return PageWatches;
    return 0;
}

} // namespace

bool TTarnelMainForm::stopped() const
{
    return ExecuteThread() && debugRun_->State() == TRunState::Stopped;
}

TStopPageReader& TTarnelMainForm::stopReader()
{
    if (!stopReader_)
        stopReader_ = std::make_unique<TStopPageReader>(DataModule1->OraSession);
    return *stopReader_;
}

void TTarnelMainForm::showStopPages()
{
    const bool atStop = stopped();
    TPLSQLTabSheet* debugged = atStop ? Editor->FindTab(ExecuteThread()->ProcedureItem.get()) : nullptr;
    stalePages_ = atStop ? AllStopPages : 0;
    // Reading a page costs round trips at every step: only the page shown
    // is read now; the others are emptied, not left showing an older stop.
    const int shown = atStop ? StopPageShown(*Editor) : 0;
    if (!(shown & PageCallStack) && Editor->CallStack->topLevelItemCount() > 0)
        Editor->CallStack->SetFrames({});
    if (!(shown & PageVariables)) {
        Editor->VariablesStop = stopNumber_;
        if (Editor->VariablesView->topLevelItemCount() > 0)
            Editor->ShowVariables({});
    }
    if (!(shown & PageWatches)) {
        bool cleared = false;
        for (int i = 0; i < Editor->TabCount(); ++i) {
            TWatchList& watches = *Editor->Tab(i)->Watches;
            const auto& items = watches.Items();
            if ((!atStop || Editor->Tab(i) == debugged) &&
                std::any_of(items.begin(), items.end(), [](const TWatch& w) { return !w.Value.empty(); })) {
                watches.ClearValues();
                cleared = true;
            }
        }
        if (cleared)
            Editor->ShowWatches();
    }
    readVisibleStopPage();
}

void TTarnelMainForm::readVisibleStopPage()
{
    const int page = StopPageShown(*Editor);
    if (!(stalePages_ & page) || !stopped())
        return;
    if (wait_->Busy()) {
        // Read when the wait at work has returned.
        afterWaitPending_ = true;
        return;
    }
    stalePages_ &= ~page;
    const TPLSQLRunInfo stop = debugRun_->RunInfo;
    TStopPageReader& reader = stopReader();
    try {
        if (page == PageCallStack) {
            std::vector<TStackFrame> frames;
            host_->Wait("Reading the call stack...", [&] { frames = reader.Frames(); });
            Editor->CallStack->SetFrames(std::move(frames));
        } else if (page == PageVariables) {
            std::vector<TVariable> variables;
            host_->Wait("Reading the variables...", [&] { variables = reader.Variables(stop); });
            Editor->VariablesStop = stopNumber_;
            Editor->ShowVariables(variables);
        } else if (TPLSQLTabSheet* debugged = Editor->FindTab(ExecuteThread()->ProcedureItem.get())) {
            TWatchList& watches = *debugged->Watches;
            struct ShowOnExit {
                TPLSQLEditor* editor;
                ~ShowOnExit() { editor->ShowWatches(); }
            } show{Editor};
            host_->Wait("Reading the watches...", [&] { reader.Watches(watches); });
        }
    } catch (const std::exception& e) {
        // The run goes on without that page.
        Editor->AppendLog(QString::fromUtf8(e.what()));
    }
    // Another page may have come to the front meanwhile.
    readVisibleStopPage();
}

void TTarnelMainForm::afterWait()
{
    afterWaitPending_ = false;
    if (wait_->Busy()) {
        afterWaitPending_ = true;   // the next wait's end brings it back
        return;
    }
    applyPendingEdits();
    if (breakpointsPending_ && stopped()) {
        breakpointsPending_ = false;
        breakpointsChanged(Editor->FindTab(ExecuteThread()->ProcedureItem.get()));
    }
    readVisibleStopPage();
}

bool TTarnelMainForm::AddWatch(const std::string& expression)
{
    TPLSQLTabSheet* tab = Editor->GetActiveTab();
    const bool atStop = tab && stopped() && ExecuteThread()->ProcedureItem == tab->ProcedureItem;
    return Editor->AddWatch(tab, expression, atStop ? &DataModule1->OraSession : nullptr);
}

void TTarnelMainForm::variableEdited(const TVariable& variable, const std::string& value, int stop)
{
    pendingEdits_.push_back({variable, value, stop});
    applyPendingEdits();
}

void TTarnelMainForm::applyPendingEdits()
{
    if (wait_->Busy()) {
        afterWaitPending_ = true;
        return;
    }
    while (!pendingEdits_.empty()) {
        const TPendingEdit edit = pendingEdits_.front();
        pendingEdits_.erase(pendingEdits_.begin());
        if (edit.Stop == stopNumber_ && stopped()) {
            try {
                ModifyVariable(edit.Variable, edit.Value);
            } catch (const std::exception& e) {
                db::ShowError(e);
            }
            continue;
        }
        // The program moved on (or the run ended) while the edit waited: the
        // value belongs to a stop that is gone. The cell shows what was read.
        if (Editor->VariablesStop == edit.Stop)
            Editor->RestoreVariables();
        const std::string why = stopped() ? "the program moved on before the change could be sent"
                                          : "the debug run ended before the change could be sent";
        const std::string text = edit.Variable.Name + " was not changed: " + why + ".";
        Editor->AppendLog(QString::fromStdString(text));
        if (IModalUi* ui = ModalUi())
            ui->ShowMessage(QString::fromStdString(text));
    }
}

void TTarnelMainForm::ModifyVariable(const TVariable& variable, const std::string& value)
{
    const std::string& name = variable.Name;
    if (!stopped())
        return;
    struct ReadAgain {
        TTarnelMainForm* window;
        ~ReadAgain() { window->showStopPages(); }
    } readAgain{this};
    IModalUi* ui = ModalUi();
    std::string assignment;
    try {
        assignment = AssignmentStatement(variable.ReadName.empty() ? name : variable.ReadName, value,
                                         NumberLiteralFits(variable));
    } catch (const std::invalid_argument& e) {
        if (ui)
            ui->ShowMessage(QString::fromUtf8(e.what()));
        return;
    }
    int status = 0;
    host_->Wait("Setting " + name + "...",
                [&] { status = SetValue(DataModule1->OraSession, assignment, variable.Scope); });
    const std::string outcome = DebugStatusName(status) + " (" + std::to_string(status) + ")";
    Editor->AppendLog(QString::fromStdString("SET_VALUE " + assignment + " : " + outcome));
    if (status != 0 && ui)
        ui->ShowMessage(QString::fromStdString(name + " was not changed: " + outcome));
}

void TTarnelMainForm::breakpointsChanged(TPLSQLTabSheet* tab)
{
    if (!tab || !ExecuteThread() || ExecuteThread()->ProcedureItem != tab->ProcedureItem)
        return;
    if (!stopped() || wait_->Busy()) {
        // A run at work takes the change at its next stop; a wait that
        // returns to a stop brings it back here.
        breakpointsPending_ = true;
        afterWaitPending_ = true;
        return;
    }
    try {
        debugRun_->SyncBreakpoints(*tab->Debugger);
    } catch (const std::exception& e) {
        db::ShowError(e);
    }
}
