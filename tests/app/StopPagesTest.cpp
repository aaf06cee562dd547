// The Call Stack and Variables pages through the real window: the frames at
// every stop of a debug run, newest first, a double-click opening the
// frame's unit, and the variables in scope with their values.
#include "app/MainWindowFixture.h"

#include "debugger/SandboxProgram.h"
#include "editor/CallStackView.h"

#include <QPushButton>
#include <QTreeWidget>
#include <QTest>

namespace {

class StopPagesTest : public MainWindowFixture {
protected:
    // ANNUAL_PAY of an employee, with a breakpoint on line 12
    // (v_total := v_total + v_total * bonus_rate), the dialog answered Ok.
    TPLSQLTabSheet* OpenAnnualPay(const std::string& empno)
    {
        Connect();
        TPLSQLTabSheet* tab = Open("ANNUAL_PAY");
        tab->ParamModel->GetItem(1)->SetValue(empno);
        ui.OnDialog = [](QDialog& dialog) {
            dialog.findChild<QPushButton*>("Button1")->click();
            return dialog.result();
        };
        tab->Debugger->ToggleBreakpoint(12);
        return tab;
    }
};

// The rows of a two-column list, their columns joined by `separator`.
std::vector<std::string> Rows(QTreeWidget* view, const char* separator = " ")
{
    std::vector<std::string> rows;
    for (int i = 0; i < view->topLevelItemCount(); ++i)
        rows.push_back(view->topLevelItem(i)->text(0).toStdString() + separator +
                       view->topLevelItem(i)->text(1).toStdString());
    return rows;
}

TEST_F(StopPagesTest, FramesAtEveryStopAndDoubleClickOpensTheUnitAtItsLine)
{
    testrun::Watchdog watchdog;
    TPLSQLTabSheet* tab = OpenAnnualPay("7499");
    TCallStackView* view = window->Editor->CallStack;
    EXPECT_EQ(window->Editor->PageControl2->tabText(5), "Call Stack");
    window->Editor->PageControl2->setCurrentIndex(5);   // shown: read at every stop

    window->actRunToCursor->trigger();
    ASSERT_NE(window->ExecuteThread(), nullptr);
    ASSERT_EQ(view->topLevelItemCount(), 2);
    EXPECT_EQ(Rows(view)[0], "DEMO.ANNUAL_PAY 6");

    window->actRunToException->trigger();   // to the breakpoint
    ASSERT_EQ(tab->Debugger->CurrentLine, 12);
    EXPECT_EQ(Rows(view)[0], "DEMO.ANNUAL_PAY 12");

    window->miDebugStepInto->trigger();   // into BONUS_RATE
    const auto rows = Rows(view);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], "DEMO.BONUS_RATE 3");
    EXPECT_EQ(rows[1], "DEMO.ANNUAL_PAY 12");

    // The newest frame's unit has no tab yet: a double-click opens one at
    // the frame's line; the oldest (the call block) opens nothing.
    const int tabs = window->Editor->TabCount();
    view->OpenFrame(2);
    EXPECT_EQ(window->Editor->TabCount(), tabs);
    window->Editor->PageControl2->setCurrentIndex(5);
    QTreeWidgetItem* newest = view->topLevelItem(0);
    const QRect rect = view->visualItemRect(newest);
    ASSERT_FALSE(rect.isEmpty());
    // A view takes a double-click only on the item pressed first.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    ASSERT_EQ(window->Editor->TabCount(), tabs + 1);
    TPLSQLTabSheet* opened = window->Editor->GetActiveTab();
    EXPECT_EQ(opened->ProcedureItem->ProcedureName, "BONUS_RATE");
    EXPECT_EQ(opened->CaretLine(), 3);
    view->OpenFrame(1);
    EXPECT_EQ(window->Editor->GetActiveTab(), tab);
    EXPECT_EQ(tab->CaretLine(), 12);

    // Steps go on in the debugged program's tab; at the end the page is empty.
    while (window->ExecuteThread())
        window->actDebugStep->trigger();
    EXPECT_EQ(view->topLevelItemCount(), 0);
}

// The Variables page brought to the front (it is read when shown).
std::vector<std::string> Variables(TTarnelMainForm& w)
{
    w.Editor->PageControl2->setCurrentIndex(6);
    return Rows(w.Editor->VariablesView, "=");
}

TEST_F(StopPagesTest, TheVariablesPageShowsTheScalarsInScopeAtEveryStop)
{
    testrun::Watchdog watchdog;
    TPLSQLTabSheet* tab = OpenAnnualPay("7369");   // SMITH: no commission
    EXPECT_EQ(window->Editor->PageControl2->tabText(6), "Variables");

    window->actRunToCursor->trigger();
    ASSERT_NE(window->ExecuteThread(), nullptr);
    EXPECT_EQ(Variables(*window),
              (std::vector<std::string>{"P_EMPNO=7369", "V_SAL=NULL", "V_COMM=NULL", "V_TOTAL=NULL"}));

    window->actRunToException->trigger();
    ASSERT_EQ(tab->Debugger->CurrentLine, 12);
    EXPECT_EQ(Variables(*window),
              (std::vector<std::string>{"P_EMPNO=7369", "V_SAL=800", "V_COMM=NULL", "V_TOTAL=NULL"}));

    window->miDebugStepInto->trigger();   // BONUS_RATE has none
    EXPECT_TRUE(Variables(*window).empty());
    while (window->ExecuteThread())
        window->actDebugStep->trigger();
    EXPECT_TRUE(Variables(*window).empty());
}

TEST_F(StopPagesTest, ARecordShowsItsFieldsAndACollectionItsElements)
{
    testrun::Watchdog watchdog;
    FreshServer();
    Connect();
    Execute("CREATE OR REPLACE PROCEDURE shapes IS\n"
            "  TYPE t_point IS RECORD (x NUMBER, y NUMBER);\n"
            "  TYPE t_list IS TABLE OF NUMBER INDEX BY PLS_INTEGER;\n"
            "  v_point t_point;\n"
            "  v_list  t_list;\n"
            "BEGIN\n"
            "  v_point.x := 1;\n"
            "  v_point.y := 2;\n"
            "  v_list(1) := 10;\n"
            "  v_list(2) := 20;\n"
            "  v_list(3) := NULL;\n"
            "  NULL;\n"
            "END shapes;");
    Connect();
    TPLSQLTabSheet* tab = Open("SHAPES", window->ListBox2);
    tab->Debugger->ToggleBreakpoint(12);
    window->actRunToCursor->trigger();
    ASSERT_NE(window->ExecuteThread(), nullptr);
    window->actRunToException->trigger();
    ASSERT_EQ(tab->Debugger->CurrentLine, 12);
    EXPECT_EQ(Variables(*window), (std::vector<std::string>{"V_POINT.X=1", "V_POINT.Y=2", "V_LIST=(collection)",
                                                           "V_LIST(1)=10", "V_LIST(2)=20", "V_LIST(3)=NULL"}));
    window->actCancel->trigger();
    while (window->ExecuteThread())
        window->actDebugStep->trigger();
}

TEST_F(StopPagesTest, ARowtypeRecordAndACursorLoopRecordShowTheirFields)
{
    testrun::Watchdog watchdog;
    FreshServer();
    Connect();
    Execute("CREATE OR REPLACE PROCEDURE rows_proc IS\n"
            "  v_dept dept%ROWTYPE;\n"
            "BEGIN\n"
            "  SELECT * INTO v_dept FROM dept WHERE deptno = 10;\n"
            "  FOR r IN (SELECT ename, sal * 12 annual FROM emp WHERE empno = 7839) LOOP\n"
            "    NULL;\n"
            "  END LOOP;\n"
            "END rows_proc;");
    Connect();
    TPLSQLTabSheet* tab = Open("ROWS_PROC", window->ListBox2);
    tab->Debugger->ToggleBreakpoint(6);
    window->actRunToCursor->trigger();
    ASSERT_NE(window->ExecuteThread(), nullptr);
    window->actRunToException->trigger();
    ASSERT_EQ(tab->Debugger->CurrentLine, 6);
    EXPECT_EQ(Variables(*window), (std::vector<std::string>{"V_DEPT.DEPTNO=10", "V_DEPT.DNAME=ACCOUNTING",
                                                           "V_DEPT.LOC=NEW YORK", "R.ENAME=KING", "R.ANNUAL=60000"}));
    window->actCancel->trigger();
    while (window->ExecuteThread())
        window->actDebugStep->trigger();
}

} // namespace
