// What the window reads at a stop, through the real widgets: only the page
// shown (Call Stack, Variables or Watches), a page when it is shown, a
// unit's source once per run; and a value edited while another command is
// at work: sent after it when the program is still at that stop, otherwise
// refused with a box and the cell showing what was read.
#include "app/MainWindowFixture.h"

#include "db/StatementObserver.h"
#include "debugger/SandboxProgram.h"
#include "editor/CallStackView.h"
#include "views/BusyWait.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <atomic>
#include <functional>
#include <mutex>

namespace {

// Counts the reads of the stop pages sent on the debugger session.
class PageReads {
public:
    PageReads()
        : observer_([this](const db::ObservedStatement& s) {
              std::lock_guard lock(mutex_);
              texts_.push_back(s.text);
              if (OnStatement)
                  OnStatement(s.text);
          })
    {
    }
    // "backtrace table/listing, values, sources" since the last Reset.
    std::string Counts()
    {
        std::lock_guard lock(mutex_);
        int table = 0, listing = 0, values = 0, sources = 0;
        for (const std::string& t : texts_) {
            if (t.find("PRINT_BACKTRACE") != std::string::npos)
                ++(t.find("BACKTRACE_TABLE") != std::string::npos ? table : listing);
            values += t.find("DBMS_DEBUG.GET_VALUE") != std::string::npos;
            sources += t.find("all_source") != std::string::npos;
        }
        return std::to_string(table) + "/" + std::to_string(listing) + ", " + std::to_string(values) + ", " +
               std::to_string(sources);
    }
    int Count(const std::string& part)
    {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const std::string& t : texts_)
            n += t.find(part) != std::string::npos;
        return n;
    }
    void Reset()
    {
        std::lock_guard lock(mutex_);
        texts_.clear();
    }
    // Called on the executing thread before each statement.
    std::function<void(const std::string& text)> OnStatement;

private:
    std::mutex mutex_;
    std::vector<std::string> texts_;
    db::ScopedStatementObserver observer_;
};

class StopPageReadsTest : public MainWindowFixture {
protected:
    // ANNUAL_PAY of ALLEN (7499) stopped on line 12, the page `page` shown.
    TPLSQLTabSheet* StopAtLine12(int page)
    {
        Connect();
        TPLSQLTabSheet* tab = Open("ANNUAL_PAY");
        tab->ParamModel->GetItem(1)->SetValue("7499");
        ui.OnDialog = [](QDialog& dialog) {
            dialog.findChild<QPushButton*>("Button1")->click();
            return dialog.result();
        };
        tab->Debugger->ToggleBreakpoint(12);
        window->Editor->PageControl2->setCurrentIndex(page);
        window->actRunToCursor->trigger();
        EXPECT_NE(window->ExecuteThread(), nullptr);
        window->actRunToException->trigger();
        EXPECT_EQ(tab->Debugger->CurrentLine, 12);
        return tab;
    }

    void Show(int page) { window->Editor->PageControl2->setCurrentIndex(page); }

    std::string Row(QTreeWidget* view, int row)
    {
        if (row >= view->topLevelItemCount())
            return "<none>";
        return view->topLevelItem(row)->text(0).toStdString() + " " + view->topLevelItem(row)->text(1).toStdString();
    }

    QTreeWidgetItem* VariableItem(const std::string& name)
    {
        QTreeWidget* view = window->Editor->VariablesView;
        for (int i = 0; i < view->topLevelItemCount(); ++i)
            if (view->topLevelItem(i)->text(0).toStdString() == name)
                return view->topLevelItem(i);
        return nullptr;
    }

    std::string Log() const { return window->Editor->Memo1->toPlainText().toStdString(); }

    void EndRun()
    {
        while (window->ExecuteThread())
            window->actRunToException->trigger();
    }

    static constexpr int LogPage = 3, CallStackPage = 5, VariablesPage = 6, WatchesPage = 7;
};

TEST_F(StopPageReadsTest, OnlyThePageShownIsReadAndAPageWhenItIsShown)
{
    testrun::Watchdog watchdog;
    PageReads reads;
    TPLSQLTabSheet* tab = StopAtLine12(LogPage);
    ASSERT_EQ(window->Editor->PageControl2->tabText(LogPage), "Log");
    // The Log shown: nothing of the pages was read at either stop.
    EXPECT_EQ(reads.Counts(), "0/0, 0, 0");
    EXPECT_EQ(window->Editor->CallStack->topLevelItemCount(), 0);

    // Shown: read once at this stop, in the table form.
    Show(CallStackPage);
    EXPECT_EQ(Row(window->Editor->CallStack, 0), "DEMO.ANNUAL_PAY 12");
    Show(LogPage);
    Show(CallStackPage);
    EXPECT_EQ(reads.Counts(), "1/0, 0, 0");

    Show(VariablesPage);
    EXPECT_EQ(Row(window->Editor->VariablesView, 1), "V_SAL 1600");
    EXPECT_EQ(reads.Counts(), "1/0, 4, 1");

    tab->Watches->Add("v_comm");
    Show(WatchesPage);
    EXPECT_EQ(tab->Watches->Items().front().Value, "300");
    EXPECT_EQ(reads.Counts(), "1/0, 5, 1");

    // A step with the Watches page shown reads the watch only; the other
    // pages are emptied, not left showing the stop before.
    reads.Reset();
    window->actDebugStep->trigger();
    ASSERT_EQ(tab->Debugger->CurrentLine, 13);
    EXPECT_EQ(reads.Counts(), "0/0, 1, 0");
    EXPECT_EQ(window->Editor->CallStack->topLevelItemCount(), 0);
    EXPECT_EQ(window->Editor->VariablesView->topLevelItemCount(), 0);

    // The unit's source is read once per run.
    Show(VariablesPage);
    EXPECT_EQ(Row(window->Editor->VariablesView, 3), "V_TOTAL 20475");
    EXPECT_EQ(reads.Counts(), "0/0, 5, 0");
    EndRun();
    EXPECT_EQ(window->Editor->VariablesView->topLevelItemCount(), 0);
    EXPECT_EQ(tab->Watches->Items().front().Value, "");
}

TEST_F(StopPageReadsTest, AnEditDuringAnotherCommandIsSentAfterItAtTheSameStop)
{
    testrun::Watchdog watchdog;
    StopAtLine12(VariablesPage);
    ASSERT_EQ(Row(window->Editor->VariablesView, 3), "V_TOTAL 19500");
    ui.Messages.clear();

    // The value is typed while the Call Stack is being read (a wait).
    PageReads reads;
    std::atomic<bool> typed{false};
    reads.OnStatement = [&](const std::string& text) {
        if (text.find("PRINT_BACKTRACE") == std::string::npos || typed.exchange(true))
            return;
        window->Wait().Synchronize([&] {
            VariableItem("V_TOTAL")->setText(1, "100");
            QCoreApplication::processEvents();   // the edit arrives now
        });
    };
    Show(CallStackPage);
    ASSERT_TRUE(typed);
    for (int i = 0; i < 100 && reads.Count("SET_VALUE") == 0; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(reads.Count("SET_VALUE"), 1);
    EXPECT_NE(Log().find(" : success (0)"), std::string::npos) << Log();
    EXPECT_TRUE(ui.Messages.empty());
    Show(VariablesPage);
    EXPECT_EQ(Row(window->Editor->VariablesView, 3), "V_TOTAL 100");
    EndRun();
}

TEST_F(StopPageReadsTest, AnEditDuringAStepIsRefusedVisibly)
{
    testrun::Watchdog watchdog;
    TPLSQLTabSheet* tab = StopAtLine12(VariablesPage);
    ui.Messages.clear();

    // The value is typed while the program steps on: the stop it belongs
    // to is gone when the step returns.
    PageReads reads;
    std::atomic<bool> typed{false};
    reads.OnStatement = [&](const std::string& text) {
        if (text.find("dbms_debug.continue(") == std::string::npos || typed.exchange(true))
            return;
        window->Wait().Synchronize([&] {
            VariableItem("V_TOTAL")->setText(1, "100");
            QCoreApplication::processEvents();
        });
    };
    window->actDebugStep->trigger();
    ASSERT_TRUE(typed);
    ASSERT_EQ(tab->Debugger->CurrentLine, 13);
    for (int i = 0; i < 100 && ui.Messages.empty(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(reads.Count("SET_VALUE"), 0);
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0], "V_TOTAL was not changed: the program moved on before the change could be sent.");
    EXPECT_NE(Log().find(ui.Messages[0]), std::string::npos);
    // The cell shows what was read at the new stop.
    EXPECT_EQ(Row(window->Editor->VariablesView, 3), "V_TOTAL 20475");
    EndRun();
}

} // namespace
