// Uncommitted changes through the real window: the marks after Run and
// after a debug run, Commit and Rollback of each session, and the questions
// before closing, compiling and connecting again.
#include "app/MainWindowFixture.h"

#include "app/Transactions.h"
#include "db/StatementObserver.h"
#include "debugger/SandboxProgram.h"

#include <QLabel>
#include <QPushButton>

namespace {

class TransactionsTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        FreshServer();
        Connect();
        ui.OnDialog = [](QDialog& dialog) {
            dialog.findChild<QPushButton*>("Button1")->click();
            return dialog.result();
        };
    }

    // Opens TRANSFER_FUNDS with the arguments of a transfer of 100 from
    // account 1001 to 1002.
    TPLSQLTabSheet* OpenTransfer()
    {
        TPLSQLTabSheet* tab = Open("TRANSFER_FUNDS", window->ListBox2);
        for (const auto& row : tab->ParamModel->Items()) {
            if (row->ArgumentName == "P_FROM")
                row->SetValue("1001");
            if (row->ArgumentName == "P_TO")
                row->SetValue("1002");
            if (row->ArgumentName == "P_AMOUNT")
                row->SetValue("100");
        }
        return tab;
    }

    // The balance of account 1001 as another session sees it (committed data).
    std::string CommittedBalance()
    {
        TOraSession other("Other");
        other.SetConnectPrompt(false);
        other.SetConnectString(ui.User + "/" + ui.Password + "@" + ui.Server);   // the main session may be off
        other.ConnectDirect();
        TOraSQL query(&other);
        query.SQL().SetText("begin select to_char(balance) into :b from accounts where account_id = 1001; end;");
        query.Params().Add("b", TParamDirection::Out, TOraDataType::String, 100);
        query.Execute();
        return query.ParamByName("b").AsString();
    }

    std::string Status() const { return window->TransactionText->text().trimmed().toStdString(); }
};

TEST_F(TransactionsTest, RunMarksTheDebuggerSessionAndCommitOrRollbackSettlesIt)
{
    OpenTransfer();
    EXPECT_EQ(Status(), "");
    EXPECT_FALSE(window->mCommitDebugger->isEnabled());

    window->actRun->trigger();
    ASSERT_TRUE(ui.Errors.empty()) << ui.Errors[0];
    EXPECT_EQ(Status(), "Uncommitted: debugger session");
    EXPECT_TRUE(window->mCommitDebugger->isEnabled());
    EXPECT_TRUE(window->mRollbackDebugger->isEnabled());
    EXPECT_FALSE(window->mCommitTarget->isEnabled());
    EXPECT_EQ(CommittedBalance(), "15000");

    window->mRollbackDebugger->trigger();
    EXPECT_EQ(Status(), "");
    EXPECT_FALSE(window->mCommitDebugger->isEnabled());
    EXPECT_EQ(CommittedBalance(), "15000");

    window->actRun->trigger();
    window->mCommitDebugger->trigger();
    EXPECT_EQ(Status(), "");
    EXPECT_EQ(CommittedBalance(), "14900");

    // A call that fails is undone whole: no mark.
    Open("RAISE_SALARY", window->ListBox2);
    for (const auto& row : window->Editor->GetActiveTab()->ParamModel->Items())
        row->SetValue(row->ArgumentName == "P_PERCENT" ? "60" : "7369");
    window->actRun->trigger();
    ASSERT_EQ(ui.Errors.size(), 1u);
    EXPECT_NE(ui.Errors[0].find("ORA-20002"), std::string::npos);
    EXPECT_EQ(Status(), "");
}

TEST_F(TransactionsTest, ADebugRunMarksTheTargetSession)
{
    testrun::Watchdog watchdog;
    OpenTransfer();
    window->actRunToCursor->trigger();
    ASSERT_NE(window->ExecuteThread(), nullptr);
    EXPECT_EQ(Status(), "") << "nothing completed yet";
    window->actRunToException->trigger();   // to the end
    ASSERT_EQ(window->ExecuteThread(), nullptr);
    EXPECT_EQ(Status(), "Uncommitted: target session");
    EXPECT_TRUE(window->mCommitTarget->isEnabled());
    EXPECT_FALSE(window->mCommitDebugger->isEnabled());
    EXPECT_EQ(CommittedBalance(), "15000");
    window->mCommitTarget->trigger();
    EXPECT_EQ(CommittedBalance(), "14900");
    EXPECT_EQ(Status(), "");

    // The next start compiles (DDL commits): it asks first when there is
    // something to settle; Cancel starts nothing.
    window->actRunToCursor->trigger();
    window->actRunToException->trigger();
    ASSERT_EQ(window->ExecuteThread(), nullptr);
    ui.Questions.clear();
    window->actRunToCursor->trigger();
    ASSERT_EQ(ui.Questions.size(), 1u);
    EXPECT_NE(ui.Questions[0].find("target session"), std::string::npos);
    EXPECT_EQ(window->ExecuteThread(), nullptr);
    ui.Choices.push_back(1);   // Rollback, then start
    window->actRunToCursor->trigger();
    ASSERT_NE(window->ExecuteThread(), nullptr);
    EXPECT_EQ(Status(), "");
    window->actCancel->trigger();
    while (window->ExecuteThread())
        window->actDebugStep->trigger();
    EXPECT_EQ(CommittedBalance(), "14900");
}

TEST_F(TransactionsTest, ClosingWithChangesAsksAndNeverCommitsSilently)
{
    OpenTransfer();
    window->actRun->trigger();
    ASSERT_EQ(Status(), "Uncommitted: debugger session");

    // Cancelled: the window stays, the changes too.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(ui.Questions.size(), 1u);
    EXPECT_NE(ui.Questions[0].find("debugger session"), std::string::npos);
    EXPECT_NE(ui.Questions[0].find("[Commit|Rollback]"), std::string::npos);
    EXPECT_EQ(Status(), "Uncommitted: debugger session");

    // Rollback: the window closes and the change is gone, even though the
    // session's logoff would have committed it.
    ui.Choices.push_back(1);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(Status(), "");
    data->OraSession.Disconnect();
    EXPECT_EQ(CommittedBalance(), "15000");
}

TEST_F(TransactionsTest, ClosingWithChangesCommitsWhenAskedTo)
{
    OpenTransfer();
    window->actRun->trigger();
    ui.Choices.push_back(0);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(CommittedBalance(), "14900");
}

TEST_F(TransactionsTest, CompileAndConnectAgainAskFirstAndCancelDoesNothing)
{
    TPLSQLTabSheet* tab = OpenTransfer();
    window->actRun->trigger();
    int sent = 0;
    {
        db::ScopedStatementObserver observer([&](const db::ObservedStatement&) { ++sent; });
        window->actCompile->trigger();
        window->Connect1->trigger();
        window->Disconect1->trigger();
    }
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(ui.Questions.size(), 3u);
    EXPECT_TRUE(data->OraSession.Connected());
    EXPECT_EQ(tab->ErrorModel->GetRowCount(), 0);

    ui.Choices.push_back(0);   // Commit, then compile
    window->actCompile->trigger();
    EXPECT_EQ(Status(), "");
    EXPECT_EQ(CommittedBalance(), "14900");
}

} // namespace
