// frmMainTransactions: the main window's handlers for the sessions'
// uncommitted changes: the Transaction menu, the status bar's mark and the
// question on closing. The rules live in app/Transactions.
#include "app/frmMain.h"

#include "app/MainRunHost.h"
#include "app/Transactions.h"
#include "debugger/DebugModule.h"
#include "debugger/DebugRun.h"

#include <QAction>
#include <QLabel>

TTransactions& TTarnelMainForm::Transactions()
{
    // The data module comes after the window, so this is made on first use.
    if (!transactions_) {
        transactions_ = std::make_unique<TTransactions>(*DataModule1, *host_);
        transactions_->OnChange = [this] { showTransactions(); };
    }
    return *transactions_;
}

void TTarnelMainForm::showTransactions()
{
    const bool debugger = transactions_ && transactions_->MayHoldChanges(TTxSession::Debugger);
    // The target session is busy with the program while a run is active.
    const bool target =
        transactions_ && transactions_->MayHoldChanges(TTxSession::Target) && ExecuteThread() == nullptr;
    mCommitDebugger->setEnabled(debugger);
    mRollbackDebugger->setEnabled(debugger);
    mCommitTarget->setEnabled(target);
    mRollbackTarget->setEnabled(target);
    const QString pending = transactions_ ? transactions_->PendingText() : QString();
    TransactionText->setText(pending.isEmpty() ? QString() : QStringLiteral(" Uncommitted: %1 ").arg(pending));
}

void TTarnelMainForm::mCommitDebuggerClick()
{
    Transactions().Apply(TTxSession::Debugger, TTxAction::Commit);
}

void TTarnelMainForm::mRollbackDebuggerClick()
{
    Transactions().Apply(TTxSession::Debugger, TTxAction::Rollback);
}

void TTarnelMainForm::mCommitTargetClick()
{
    if (!ExecuteThread())
        Transactions().Apply(TTxSession::Target, TTxAction::Commit);
}

void TTarnelMainForm::mRollbackTargetClick()
{
    if (!ExecuteThread())
        Transactions().Apply(TTxSession::Target, TTxAction::Rollback);
}

bool TTarnelMainForm::settleBeforeClosing()
{
    if (!transactions_ || !DataModule1)
        return true;
    const std::vector<TTxSession> both = {TTxSession::Debugger, TTxSession::Target};
    const QString what = QStringLiteral("Closing the window");
    const auto answers = transactions_->Ask(both, what);
    if (!answers)
        return false;
    // A run still active ends first: the target session is free afterwards,
    // and a call that completed meanwhile is asked about too.
    if (!Shutdown())
        return true;   // a command is at work: closing waits for it
    try {
        transactions_->Apply(*answers);
        return transactions_->Settle(both, what);
    } catch (const std::exception& e) {
        // Closing now would end the transaction anyway: the window stays.
        host_->ShowError(e.what());
        return false;
    }
}
