// The main window through its real widgets: components, the enabling rule,
// Connect and Disconnect, the object browser and opening programs in tabs.
#include "app/MainWindowFixture.h"

#include "db/StatementObserver.h"
#include "editor/SqlHighlighter.h"
#include "views/RkGridView.h"

#include <QLabel>
#include <QListView>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

using MainWindowTest = MainWindowFixture;

const std::vector<std::string> DemoFunctions = {"ANNUAL_PAY", "BONUS_RATE", "FACTORIAL", "GET_GRADE"};
const std::vector<std::string> DemoProcedures = {"DEPT_SUMMARY", "LOG_MESSAGE", "PRINT_DEPARTMENTS",
                                                 "RAISE_SALARY", "TRANSFER_FUNDS"};

std::vector<QAction*> Governed(TTarnelMainForm& w)
{
    return {w.actCompile,     w.actSetParameters, w.actRun,         w.actRunToCursor,
            w.actCancel,      w.actDebugStep,     w.miDebugStepInto, w.mDebugStepOver,
            w.mRunToExcepton, w.mRunToHandler,    w.mRunToReturn,   w.actToggleBreakpoint,
            w.actClearAllBreakpoints};
}

std::vector<bool> Enabled(const std::vector<QAction*>& actions)
{
    std::vector<bool> out;
    for (QAction* a : actions)
        out.push_back(a->isEnabled());
    return out;
}

TEST_F(MainWindowTest, ComponentsCarryTheirNamesAndCaptions)
{
    EXPECT_EQ(window->windowTitle(), "Tarnel Ver 0.1");
    for (const char* name :
         {"MainMenu1", "File1", "Connect1", "Disconect1", "SavePLSQLAs1", "LoadPLSQL1", "Exit1", "mDebug",
          "mSetParameters", "mRun", "mRunToCursor", "mCancel", "miDebugStep", "miDebugStepInto", "mDebugStepOver",
          "mRunToExcepton", "mRunToHandler", "mRunToReturn", "miToggleBreakpoint", "miClearBreakpoints", "tbDebug",
          "ToolButton2", "tbtnRun", "tbtnStop", "ToolButton5", "tbtnStep", "tbtnToggleBreakpoint",
          "tbtnClearAllBreakpoints", "actlMain", "imglActions", "imglGutterGlyphs", "PageControl1", "ListBox1",
          "ListBox2", "ListBox3", "Splitter1", "Statusbar", "EditorPages", "Splitter2", "PageControl2",
          "RkGridView1", "RkGridView2", "RkGridView3", "Memo1", "SynSQLSyn1"})
        EXPECT_NE(window->findChild<QObject*>(name), nullptr) << name;

    const std::vector<std::pair<QAction*, const char*>> shortcuts = {
        {window->actSetParameters, "Shift+Ctrl+F9"}, {window->actRun, "F11"},
        {window->actRunToCursor, "F12"},             {window->actDebugStep, "F8"},
        {window->actToggleBreakpoint, "Ctrl+F8"},    {window->actClearAllBreakpoints, "Shift+Ctrl+F8"},
        {window->actDebugGotoCursor, "F4"},          {window->actDebugPause, "Esc"},
        {window->Connect1, "Ctrl+L"},                {window->SavePLSQLAs1, "Ctrl+S"}};
    for (auto [action, key] : shortcuts)
        EXPECT_EQ(action->shortcut(), QKeySequence(key)) << action->objectName().toStdString();

    // The toolbar's buttons in order, separators between groups.
    std::vector<std::string> buttons;
    for (QAction* a : window->tbDebug->actions())
        buttons.push_back(a->isSeparator() ? "-" : a->objectName().toStdString());
    EXPECT_EQ(buttons, (std::vector<std::string>{"actCompile", "-", "actRun", "actCancel", "-", "actRunToCursor",
                                                  "actDebugStep", "-", "actToggleBreakpoint",
                                                  "actClearAllBreakpoints"}));
    EXPECT_EQ(window->findChild<QToolButton*>("ToolButton2")->toolTip(), "Compile");

    const auto* pages = window->PageControl1;
    ASSERT_EQ(pages->count(), 3);
    EXPECT_EQ(pages->tabText(0), "Function");
    EXPECT_EQ(pages->tabText(1), "Procedure");
    EXPECT_EQ(pages->tabText(2), "Package");
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_EQ(window->ListBox2->accessibleName(), "Procedure");
    EXPECT_EQ(window->statusBar()->findChild<QLabel*>("StatusText")->text(), " Ready");
}

TEST_F(MainWindowTest, EveryGovernedCommandIsDisabledAtStartAndF4EscDoNothing)
{
    EXPECT_EQ(Enabled(Governed(*window)), std::vector<bool>(13, false));
    QTest::keyClick(window.get(), Qt::Key_F4);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    window->actDebugGotoCursor->trigger();
    window->actDebugPause->trigger();
    EXPECT_EQ(window->Editor->TabCount(), 0);
    EXPECT_TRUE(ui.Messages.empty());
    EXPECT_EQ(ui.ConnectPrompts, 0);
    EXPECT_TRUE(window->actDebugGotoCursor->isEnabled());
    EXPECT_TRUE(window->actDebugPause->isEnabled());
}

TEST_F(MainWindowTest, ConnectFillsTheBrowserInTheCatalogueOrder)
{
    FreshServer();   // the demo schema as shipped, whatever other tests created
    std::vector<db::ObservedStatement> sent;
    db::ScopedStatementObserver observer([&](const db::ObservedStatement& s) { sent.push_back(s); });
    Connect();
    EXPECT_EQ(ui.ConnectPrompts, 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].session, "OraSession");
    EXPECT_EQ(sent[0].text,
              "SELECT owner,object_type,object_name  FROM sys.all_objects WHERE object_type IN "
              "('VIEW','TABLE','TYPE','SEQUENCE','PACKAGE', 'PACKAGE BODY','FUNCTION','PROCEDURE') ORDER BY 1,2,3");
    EXPECT_EQ(Lines(window->ListBox1), DemoFunctions);
    EXPECT_EQ(Lines(window->ListBox2), DemoProcedures);
    EXPECT_EQ(Lines(window->ListBox3), std::vector<std::string>{"PAYROLL"});
    const QStringList tables = window->Editor->SynSQLSyn1->TableNames();
    EXPECT_EQ(tables, (QStringList{"ACCOUNTS", "AUDIT_LOG", "DEPT", "EMP", "SALGRADE"}));
    EXPECT_NE(std::string(window->Editor->SynSQLSyn1->keywords(5)).find("salgrade"), std::string::npos);
}

TEST_F(MainWindowTest, ConnectAsAUserWithoutObjectsEmptiesTheBrowser)
{
    FreshServer();
    Connect();
    Execute("CREATE USER nobody_owns IDENTIFIED BY secret");
    Connect("NOBODY_OWNS", "secret");
    EXPECT_TRUE(Lines(window->ListBox1).empty());
    EXPECT_TRUE(Lines(window->ListBox2).empty());
    EXPECT_TRUE(Lines(window->ListBox3).empty());
    EXPECT_TRUE(window->Editor->SynSQLSyn1->TableNames().isEmpty());
}

TEST_F(MainWindowTest, CancelledConnectEndsSilentlyWithAnEmptyCatalogue)
{
    FreshServer();   // the demo schema as shipped, whatever other tests created
    Connect();
    ui.CancelConnect = true;
    window->Connect1Click();
    EXPECT_FALSE(data->OraSession.Connected());
    EXPECT_EQ(data->OwnerList->Count(), 0);
    EXPECT_TRUE(ui.Errors.empty());
    // The lists keep the entries they show, and those stay usable.
    EXPECT_EQ(Lines(window->ListBox1), DemoFunctions);
    EXPECT_EQ(window->ListBox1->Items()->Object(0)->ToString(), "ANNUAL_PAY");
}

TEST_F(MainWindowTest, DisconnectThenConnectShowsEachProgramOnce)
{
    FreshServer();   // the demo schema as shipped, whatever other tests created
    Connect();
    window->Disconect1Click();
    EXPECT_FALSE(data->OraSession.Connected());
    EXPECT_EQ(Lines(window->ListBox1), DemoFunctions);   // Disconnect changes nothing else
    Connect();
    EXPECT_EQ(Lines(window->ListBox1), DemoFunctions);
    EXPECT_EQ(Lines(window->ListBox2), DemoProcedures);
}

TEST_F(MainWindowTest, ThePackageListRefusesEvenWhenEmpty)
{
    window->ListBox1DblClick(window->ListBox3);
    Connect();
    Select(window->ListBox3, "PAYROLL");
    emit window->ListBox3->DblClick();
    const std::string refusal = "현재 버전은 Package을 지원하지 않습니다.";
    EXPECT_EQ(ui.Messages, (std::vector<std::string>{refusal, refusal}));
    EXPECT_EQ(window->Editor->TabCount(), 0);
}

TEST_F(MainWindowTest, OpeningABAKeepsTwoTabsWithAActiveAndTheGridsOnA)
{
    Connect();
    TPLSQLTabSheet* a = Open("ANNUAL_PAY");
    TPLSQLTabSheet* b = Open("BONUS_RATE");
    ASSERT_NE(a, b);
    int sent = 0;
    db::ScopedStatementObserver observer([&](const db::ObservedStatement&) { ++sent; });
    EXPECT_EQ(Open("ANNUAL_PAY"), a);
    EXPECT_EQ(sent, 0) << "reopening reads nothing again";
    EXPECT_EQ(window->Editor->TabCount(), 2);
    EXPECT_EQ(window->Editor->EditorPages->tabText(0), "DEMO.ANNUAL_PAY");
    EXPECT_EQ(window->Editor->RkGridView1->GridModel(), a->ErrorModel.get());
    EXPECT_EQ(window->Editor->RkGridView2->GridModel(), a->ParamModel.get());
    EXPECT_EQ(window->Editor->RkGridView3->GridModel(), &a->Debugger->Breakpoints());
    // A tab is open and no run is active.
    EXPECT_EQ(Enabled(Governed(*window)),
              (std::vector<bool>{true, true, true, true, false, false, false, false, false, false, false, true, true}));
    // A double click without a selection does nothing.
    window->ListBox2->clearSelection();
    window->ListBox1DblClick(window->ListBox2);
    EXPECT_EQ(window->Editor->TabCount(), 2);
}

TEST_F(MainWindowTest, AfterANewConnectAProgramOpensInASecondTab)
{
    Connect();
    TPLSQLTabSheet* first = Open("FACTORIAL");
    Connect();
    TPLSQLTabSheet* second = Open("FACTORIAL");
    EXPECT_NE(first, second);
    EXPECT_EQ(window->Editor->TabCount(), 2);
    EXPECT_EQ(first->ProcedureItem->ProcedureFullName(), "DEMO.FACTORIAL");   // still a valid entry
}

TEST_F(MainWindowTest, CtrlLOpensTheConnectDialogAndCtrlSDoesNothing)
{
    FreshServer();   // the demo schema as shipped, whatever other tests created
    window->activateWindow();
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ui.ConnectPrompts, 0);
    QTest::keyClick(window.get(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(ui.ConnectPrompts, 1);
    EXPECT_EQ(Lines(window->ListBox1), DemoFunctions);
}

} // namespace
