// Watches, Goto Cursor and disabled, conditional and counted breakpoints
// through the real window, on a loop whose passes are told apart by its
// index I (read through a watch).
#include "app/MainWindowFixture.h"

#include "debugger/SandboxProgram.h"
#include "editor/WatchesView.h"
#include "editor/frmBreakpointProperties.h"
#include "views/RkGridView.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

namespace {

const char* const LoopSum =
    "CREATE OR REPLACE PROCEDURE loop_sum IS\n"                       // 1
    "  TYPE t_list IS TABLE OF NUMBER INDEX BY PLS_INTEGER;\n"        // 2
    "  v_list  t_list;\n"                                             // 3
    "  v_total NUMBER := 0;\n"                                        // 4
    "BEGIN\n"                                                         // 5
    "  FOR i IN 1 .. 5 LOOP\n"                                        // 6
    "    v_list(i) := i * 10;\n"                                      // 7
    "    v_total := v_total + v_list(i);\n"                           // 8
    "  END LOOP;\n"                                                   // 9
    "  v_total := v_total * 2;\n"                                     // 10
    "END loop_sum;";                                                  // 11

class DebuggerControlTest : public MainWindowFixture {
protected:
    TPLSQLTabSheet* OpenLoop()
    {
        FreshServer();
        Connect();
        Execute(LoopSum);
        Connect();
        return Open("LOOP_SUM", window->ListBox2);
    }

    // Types an expression into the Watches page's line and presses Enter.
    void AddWatch(const QString& expression)
    {
        QLineEdit* edit = window->Editor->WatchesPage->WatchEdit;
        edit->setText(expression);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // The Watches page brought to the front (it is read when shown).
    std::vector<std::string> Watches() const
    {
        window->Editor->PageControl2->setCurrentIndex(7);
        std::vector<std::string> rows;
        QTreeWidget* list = window->Editor->WatchesPage->List;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            rows.push_back(list->topLevelItem(i)->text(0).toStdString() + "=" +
                           list->topLevelItem(i)->text(1).toStdString());
        return rows;
    }

    // The Breakpoint grid's row of a line made current, as a click would.
    void SelectBreakpoint(TPLSQLTabSheet* tab, int line)
    {
        const auto& items = tab->Debugger->Breakpoints().Items();
        for (std::size_t row = 0; row < items.size(); ++row)
            if (items[row]->Line == line) {
                TRkGridView* grid = window->Editor->RkGridView3;
                grid->setCurrentIndex(grid->model()->index(static_cast<int>(row), 1));
                return;
            }
        FAIL() << "no breakpoint on line " << line;
    }

    // The breakpoint dialog of a line, answered with a condition and a hit count.
    void SetRule(TPLSQLTabSheet* tab, int line, const QString& condition, int hitCount)
    {
        SelectBreakpoint(tab, line);
        ui.OnDialog = [&](QDialog& dialog) {
            auto& form = dynamic_cast<TBreakpointPropertiesForm&>(dialog);
            EXPECT_TRUE(form.EnabledBox->isChecked());
            form.ConditionEdit->setText(condition);
            form.HitCountEdit->setValue(hitCount);
            form.OkButton->click();
            return form.result();
        };
        window->Editor->actBreakpointProperties->trigger();
        ui.OnDialog = nullptr;
    }

    // Runs with Run To Exception from the start to the end; the value of the
    // watch "i" at every stop on `line`.
    std::vector<std::string> PassesStoppedAt(TPLSQLTabSheet* tab, int line)
    {
        std::vector<std::string> passes;
        window->Editor->PageControl2->setCurrentIndex(7);   // the watches are read at every stop
        window->actRunToCursor->trigger();
        EXPECT_NE(window->ExecuteThread(), nullptr);
        for (int guard = 0; window->ExecuteThread() && guard < 20; ++guard) {
            window->actRunToException->trigger();
            if (window->ExecuteThread() && tab->Debugger->CurrentLine == line)
                passes.push_back(tab->Watches->Items().front().Value);
        }
        return passes;
    }

    std::string Log() const { return window->Editor->Memo1->toPlainText().toStdString(); }
};

TEST_F(DebuggerControlTest, ConditionsAndHitCountsChooseThePassesThatStop)
{
    testrun::Watchdog watchdog(std::chrono::seconds(120));
    TPLSQLTabSheet* tab = OpenLoop();
    AddWatch("i");
    tab->Debugger->ToggleBreakpoint(8);
    struct Case {
        const char* condition;
        int hitCount;
        std::vector<std::string> passes;
    } const cases[] = {
        {"", 0, {"1", "2", "3", "4", "5"}},
        {"i = 3", 0, {"3"}},
        {"v_total >= 30", 0, {"3", "4", "5"}},
        {"", 4, {"4", "5"}},
        {"MOD(i, 2) = 1", 2, {"3", "5"}},
        {"v_list(i) > 100", 0, {}},
        // Cannot be evaluated: the program stops and the log says why.
        {"nowhere = 1", 0, {"1", "2", "3", "4", "5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.condition) + " / " + std::to_string(c.hitCount));
        ui.Choices.push_back(1);   // the previous run's call may leave changes: roll back
        SetRule(tab, 8, QString::fromUtf8(c.condition), c.hitCount);
        EXPECT_EQ(PassesStoppedAt(tab, 8), c.passes);
    }
    EXPECT_NE(Log().find("Breakpoint at line 8: i = 3 is FALSE: continuing"), std::string::npos);
    EXPECT_NE(Log().find("Breakpoint at line 8: pass 3 of 4: continuing"), std::string::npos);
    EXPECT_NE(Log().find("the condition nowhere = 1 cannot be evaluated"), std::string::npos);

    // A malformed condition is refused and the rule stays as it was.
    SelectBreakpoint(tab, 8);
    ui.OnDialog = [](QDialog& dialog) {
        auto& form = dynamic_cast<TBreakpointPropertiesForm&>(dialog);
        form.ConditionEdit->setText("i = = 3");
        form.OkButton->click();
        return form.result();
    };
    window->Editor->actBreakpointProperties->trigger();
    EXPECT_EQ(tab->Debugger->Breakpoints().Find(8)->Condition, "nowhere = 1");
    ASSERT_FALSE(ui.Messages.empty());
    EXPECT_EQ(ui.Messages.back().rfind("The condition is not an expression", 0), 0u) << ui.Messages.back();
}

TEST_F(DebuggerControlTest, ADisabledBreakpointIsGreyIsNotInstalledAndDoesNotStop)
{
    testrun::Watchdog watchdog;
    TPLSQLTabSheet* tab = OpenLoop();
    AddWatch("i");
    tab->Debugger->ToggleBreakpoint(7);
    tab->Debugger->ToggleBreakpoint(10);
    SelectBreakpoint(tab, 7);
    window->Editor->actBreakpointEnabled->trigger();
    EXPECT_FALSE(tab->Debugger->Breakpoints().Find(7)->Enabled);
    EXPECT_TRUE(tab->SourceEdit->markersAtLine(6) & (1u << 5)) << tab->SourceEdit->markersAtLine(6);
    EXPECT_FALSE(tab->SourceEdit->markersAtLine(6) & (1u << 3));
    // The grid keeps its texts; the row is grey.
    EXPECT_EQ(tab->Debugger->Breakpoints().GetCellText(2, 0), "X");
    EXPECT_NE(tab->Debugger->Breakpoints().GetCellColor(0, 0), clWhite);

    testrun::Recorder sent(*data);
    window->actRunToCursor->trigger();
    std::vector<std::string> lines;
    for (const auto& s : sent.All())
        if (s.name == "sqSetBreakpoint")
            lines.push_back(s.Bind("LineNo"));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "7"), 0) << ::testing::PrintToString(lines);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "10"), 1) << ::testing::PrintToString(lines);
    window->actRunToException->trigger();
    EXPECT_EQ(tab->Debugger->CurrentLine, 10);

    // Disabled during the run: disabled on the server at once, which no
    // longer stops there.
    ui.Choices.push_back(1);
    window->actRunToException->trigger();
    ASSERT_EQ(window->ExecuteThread(), nullptr);
    SelectBreakpoint(tab, 7);
    window->Editor->actBreakpointEnabled->trigger();   // enabled again
    window->actRunToCursor->trigger();
    window->actRunToException->trigger();
    EXPECT_EQ(tab->Debugger->CurrentLine, 7);
    SelectBreakpoint(tab, 7);
    window->Editor->actBreakpointEnabled->trigger();
    window->actRunToException->trigger();
    EXPECT_EQ(tab->Debugger->CurrentLine, 10);
    EXPECT_NE(Log().find("Breakpoint at line 7 disabled : status 0"), std::string::npos);
    EXPECT_EQ(Log().find("Breakpoint at line 7 is disabled: continuing"), std::string::npos);
    window->actRunToException->trigger();
    EXPECT_EQ(window->ExecuteThread(), nullptr);
}

TEST_F(DebuggerControlTest, GotoCursorStopsAtTheCaretLineOrEarlierAndLeavesNoBreakpoint)
{
    testrun::Watchdog watchdog;
    TPLSQLTabSheet* tab = OpenLoop();
    AddWatch("i");
    AddWatch("v_total");
    window->actRunToCursor->trigger();
    ASSERT_NE(window->ExecuteThread(), nullptr);

    // Twice to line 7: each pass of the loop; the breakpoint installed for
    // the line is deleted after each stop.
    testrun::Recorder sent(*data);
    for (const char* pass : {"1", "2"}) {
        tab->GotoLine(7);
        QTest::keyClick(window.get(), Qt::Key_F4);
        EXPECT_EQ(tab->Debugger->CurrentLine, 7);
        EXPECT_EQ(Watches().front(), std::string("i=") + pass);
    }
    std::vector<std::string> names;
    for (const auto& s : sent.All())
        if (s.name == "sqSetBreakpoint")
            names.push_back(s.name + " " + s.Bind("LineNo"));
        else if (s.name == "sqDeleteBreakpoint")
            names.push_back(s.name + " " + s.Bind("BreakpointNo"));
        else if (s.name.rfind("sq", 0) == 0)
            names.push_back(s.name);
    ASSERT_EQ(names.size(), 6u) << ::testing::PrintToString(names);
    for (int i : {0, 3}) {
        EXPECT_EQ(names[i], "sqSetBreakpoint 7");
        EXPECT_EQ(names[i + 1], "sqContinue");
        EXPECT_NE(names[i + 2], "sqDeleteBreakpoint 0");
    }
    // The server reuses a deleted breakpoint's number.
    EXPECT_EQ(names[2], names[5]);
    EXPECT_TRUE(tab->Debugger->Breakpoints().Items().empty());

    // A line without code: a box, and the program stays where it was.
    ui.Messages.clear();
    tab->GotoLine(2);
    window->actDebugGotoCursor->trigger();
    EXPECT_EQ(tab->Debugger->CurrentLine, 7);
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0], "Goto Cursor: line 2 of DEMO.LOOP_SUM has no code to stop at.");

    tab->GotoLine(10);
    window->actDebugGotoCursor->trigger();
    EXPECT_EQ(tab->Debugger->CurrentLine, 10);
    EXPECT_EQ(Watches()[1], "v_total=150");
    while (window->ExecuteThread())
        window->actDebugStep->trigger();
    // Without a run Goto Cursor does nothing.
    window->actDebugGotoCursor->trigger();
    EXPECT_EQ(window->ExecuteThread(), nullptr);

    // A breakpoint on the way stops first; the next pass stops there again
    // (the line's own breakpoint went with the stop).
    tab->Debugger->ToggleBreakpoint(8);
    ui.Choices.push_back(1);
    window->actRunToCursor->trigger();
    tab->GotoLine(10);
    window->actDebugGotoCursor->trigger();
    EXPECT_EQ(tab->Debugger->CurrentLine, 8);
    EXPECT_EQ(Watches().front(), "i=1");
    window->actRunToException->trigger();
    EXPECT_EQ(tab->Debugger->CurrentLine, 8);
    EXPECT_EQ(Watches().front(), "i=2");
    window->actCancel->trigger();
    while (window->ExecuteThread())
        window->actDebugStep->trigger();
}

TEST_F(DebuggerControlTest, WatchesStayWithTheirTabAndAreReadAtEveryStop)
{
    testrun::Watchdog watchdog;
    TPLSQLTabSheet* tab = OpenLoop();
    EXPECT_EQ(window->Editor->PageControl2->tabText(7), "Watches");
    AddWatch("v_total");
    AddWatch("v_list(i)");
    EXPECT_EQ(Watches(), (std::vector<std::string>{"v_total=", "v_list(i)="}));
    EXPECT_TRUE(window->Editor->WatchesPage->WatchEdit->text().isEmpty());

    // Malformed: a box, nothing added, the text stays to be mended.
    AddWatch("v_total +");
    EXPECT_EQ(Watches().size(), 2u);
    ASSERT_FALSE(ui.Messages.empty());
    EXPECT_EQ(ui.Messages.back().rfind("Cannot watch \"v_total +\"", 0), 0u) << ui.Messages.back();
    EXPECT_EQ(window->Editor->WatchesPage->WatchEdit->text(), "v_total +");

    tab->Debugger->ToggleBreakpoint(8);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ui.Choices.push_back(1);
        window->actRunToCursor->trigger();
        std::vector<std::vector<std::string>> seen;
        while (window->ExecuteThread()) {
            window->actRunToException->trigger();
            if (window->ExecuteThread())
                seen.push_back(Watches());
        }
        ASSERT_EQ(seen.size(), 5u);
        EXPECT_EQ(seen[0], (std::vector<std::string>{"v_total=0", "v_list(i)=10"}));
        EXPECT_EQ(seen[4], (std::vector<std::string>{"v_total=100", "v_list(i)=50"}));
        // After the run: no values.
        EXPECT_EQ(Watches(), (std::vector<std::string>{"v_total=", "v_list(i)="}));
        if (run == 0) {
            // Added at a stop: read at once; removed with Delete.
            window->actRunToCursor->trigger();
            window->actRunToException->trigger();
            AddWatch("v_total * 2");
            EXPECT_EQ(Watches().back(), "v_total * 2=0");
            QTreeWidget* list = window->Editor->WatchesPage->List;
            list->setCurrentItem(list->topLevelItem(2));
            window->Editor->WatchesPage->actRemoveWatch->trigger();
            EXPECT_EQ(Watches().size(), 2u);
            window->actCancel->trigger();
            while (window->ExecuteThread())
                window->actDebugStep->trigger();
        }
    }

    // Another tab has its own (empty) list; coming back shows this one's.
    Open("GET_GRADE");
    EXPECT_TRUE(Watches().empty());
    window->Editor->ActivateTab(tab);
    EXPECT_EQ(Watches().size(), 2u);
}

} // namespace

namespace {

// Breakpoints changed at a stop apply to the running program at once:
// enabled (set, or enabled again on the server), disabled, given a
// condition, added and removed.
TEST_F(DebuggerControlTest, BreakpointsChangedAtAStopApplyToTheRunAtOnce)
{
    testrun::Watchdog watchdog;
    TPLSQLTabSheet* tab = OpenLoop();
    AddWatch("i");
    tab->Debugger->ToggleBreakpoint(7);
    tab->Debugger->SetBreakpointEnabled(7, false);   // not installed at the start
    tab->Debugger->ToggleBreakpoint(10);
    testrun::Recorder sent(*data);
    window->actRunToCursor->trigger();
    ASSERT_NE(window->ExecuteThread(), nullptr);
    auto stop = [&] {
        window->actRunToException->trigger();
        return window->ExecuteThread() ? std::to_string(tab->Debugger->CurrentLine) + " " + Watches().front()
                                       : std::string("ended");
    };

    SelectBreakpoint(tab, 7);
    window->Editor->actBreakpointEnabled->trigger();
    EXPECT_NE(Log().find("Breakpoint at line 7 set : status 0"), std::string::npos);
    EXPECT_EQ(stop(), "7 i=1");

    SetRule(tab, 7, "i = 3", 0);
    EXPECT_EQ(stop(), "7 i=3");

    SelectBreakpoint(tab, 7);
    window->Editor->actBreakpointEnabled->trigger();   // disabled
    EXPECT_NE(Log().find("Breakpoint at line 7 disabled : status 0"), std::string::npos);
    tab->Debugger->ToggleBreakpoint(8);    // added
    tab->Debugger->ToggleBreakpoint(10);   // removed
    EXPECT_NE(Log().find("Breakpoint at line 10 deleted : status 0"), std::string::npos);
    EXPECT_EQ(stop(), "8 i=3");
    EXPECT_EQ(stop(), "8 i=4");

    SelectBreakpoint(tab, 7);
    window->Editor->actBreakpointEnabled->trigger();   // enabled again
    EXPECT_NE(Log().find("Breakpoint at line 7 enabled : status 0"), std::string::npos);
    SetRule(tab, 7, "", 0);
    EXPECT_EQ(stop(), "7 i=5");
    tab->Debugger->ToggleBreakpoint(7);
    tab->Debugger->ToggleBreakpoint(8);
    ui.Choices.push_back(1);
    EXPECT_EQ(stop(), "ended");   // line 10's breakpoint is gone
    EXPECT_EQ(Log().find("is disabled: continuing"), std::string::npos);

    // Line 7 was set once; enabling it again went through ENABLE_BREAKPOINT.
    int setsOf7 = 0;
    for (const auto& s : sent.All())
        setsOf7 += s.name == "sqSetBreakpoint" && s.Bind("LineNo") == "7";
    EXPECT_EQ(setsOf7, 1);
}

} // namespace
