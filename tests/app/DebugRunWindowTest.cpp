// Whole debug runs through the real window: Run To Cursor, the step
// commands, the log, the current-line mark, the enabling rule while a run is
// active, the statements sent, and closing the window in the middle of a run.
#include "app/MainWindowFixture.h"

#include "db/StatementObserver.h"
#include "debugger/DebugRun.h"
#include "debugger/SPExecuteThread.h"
#include "debugger/SandboxProgram.h"

#include <Qsci/qsciscintilla.h>

#include <QPlainTextEdit>
#include <QPushButton>

#include <mutex>

namespace {

using DebugRunWindowTest = MainWindowFixture;

// Which statement of a debug run a text is.
std::string Kind(const db::ObservedStatement& s)
{
    const std::pair<const char*, const char*> kinds[] = {
        {"COMPILE  DEBUG", "compile"}, {"PLSQL_DEBUG", "plsql_debug"}, {"Initialize(", "initialize"},
        {"Debug_On", "debug_on"},      {"Debug_Off", "debug_off"},     {"attach_session", "attach"},
        {"Set_Breakpoint", "set_bp"},  {"Delete_Breakpoint", "del_bp"}, {"continue(info,0 ,0)", "continue2"},
        {"dbms_debug.continue", "continue"}, {"Detach_Session", "detach"}, {"bonus_rate", "call"},
        {"BONUS_RATE", "call"}};
    for (auto [needle, name] : kinds)
        if (s.text.find(needle) != std::string::npos)
            return name;
    return "other";
}

class Recorder {
public:
    Recorder() : observer_([this](const db::ObservedStatement& s) {
          std::lock_guard lock(mutex_);
          std::string kind = Kind(s);
          if (kind == "continue")
              for (const auto& b : s.binds)
                  if (db::SameName(b.name, "BreakFlags"))
                      kind += " " + b.value.value_or("null");
          sent_.push_back(s.session + ":" + kind);
      }) {}
    std::vector<std::string> Sent()
    {
        std::lock_guard lock(mutex_);
        return sent_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> sent_;
    db::ScopedStatementObserver observer_;
};

std::vector<std::string> LogLines(TTarnelMainForm& w)
{
    std::vector<std::string> lines;
    const QStringList all = w.Editor->Memo1->toPlainText().split('\n');
    for (const QString& l : all)
        lines.push_back(l.toStdString());
    return lines;
}

TEST_F(DebugRunWindowTest, AStartStopsAtTheFirstExecutableLineAndStepsToTheEnd)
{
    testrun::Watchdog watchdog;
    Connect();
    TPLSQLTabSheet* tab = Open("BONUS_RATE");   // RETURN on line 3
    Recorder recorder;

    window->actRunToCursor->trigger();
    ASSERT_NE(window->ExecuteThread(), nullptr);
    EXPECT_EQ(ui.Messages, std::vector<std::string>{"sqAttach sqSynchronize - Status : 0"});
    EXPECT_EQ(tab->Debugger->CurrentLine, 3);
    EXPECT_EQ(tab->CurrentLineMark, 3);
    EXPECT_EQ(RunInfo->Line, 3);
    const auto startLog = LogLines(*window);
    ASSERT_EQ(startLog.size(), 15u);
    EXPECT_EQ(startLog[6], "-----------------------------");
    EXPECT_EQ(startLog[7], "breakflags : 2");
    EXPECT_EQ(startLog[8], "program_name : BONUS_RATE");
    EXPECT_EQ(startLog[9], "line : 3");
    EXPECT_EQ(startLog[14].rfind("-- cont_result : ", 0), 0u);

    // While the run is active: the step commands on, the run commands off.
    EXPECT_FALSE(window->actRun->isEnabled());
    EXPECT_FALSE(window->actRunToCursor->isEnabled());
    EXPECT_FALSE(window->actCompile->isEnabled());
    EXPECT_TRUE(window->actDebugStep->isEnabled());
    EXPECT_TRUE(window->actCancel->isEnabled());
    EXPECT_TRUE(window->mRunToReturn->isEnabled());
    EXPECT_TRUE(window->actToggleBreakpoint->isEnabled());

    // Steps until the run ends; the last one ends it in the same command.
    int steps = 0;
    std::size_t before = 0;
    while (window->ExecuteThread() && steps < 10) {
        before = LogLines(*window).size();
        window->actDebugStep->trigger();
        ++steps;
    }
    ASSERT_EQ(window->ExecuteThread(), nullptr);
    const auto log = LogLines(*window);
    EXPECT_EQ(log.size() - before, 18u);
    EXPECT_EQ(log[before + 1], "breakflags : 32");
    EXPECT_EQ(log[before + 10], "breakflags : 2");
    EXPECT_EQ(ui.Messages.back(), "완료 / 결과 : 0.05");
    EXPECT_FALSE(window->actDebugStep->isEnabled());
    EXPECT_TRUE(window->actRunToCursor->isEnabled());

    // The statements in the order of a whole run.
    const auto sent = recorder.Sent();
    std::vector<std::string> expectedStart = {"seTarget:compile", "seTarget:plsql_debug", "seTarget:initialize",
                                              "seTarget:debug_on"};
    ASSERT_GE(sent.size(), 10u);
    EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 4), expectedStart);
    auto at = [&](const std::string& what) { return std::find(sent.begin(), sent.end(), what) - sent.begin(); };
    EXPECT_LT(at("OraSession:attach"), at("OraSession:set_bp"));
    EXPECT_LT(at("OraSession:set_bp"), at("OraSession:continue 2"));
    EXPECT_LT(at("OraSession:continue 32"), at("OraSession:del_bp"));
    EXPECT_LT(at("OraSession:del_bp"), at("OraSession:continue2"));
    EXPECT_LT(at("seTarget:debug_off"), at("OraSession:detach"));
    EXPECT_LT(at("OraSession:detach"), static_cast<long>(sent.size()));
}

TEST_F(DebugRunWindowTest, StepCommandsWithoutARunDoNothingAndTheDebuggedTabComesToTheFront)
{
    testrun::Watchdog watchdog;
    Connect();
    TPLSQLTabSheet* tab = Open("BONUS_RATE");
    Recorder recorder;
    for (QAction* a : {window->actDebugStep, window->actCancel})
        a->trigger();
    window->RunDebugCommand(dcStepInto);
    EXPECT_TRUE(recorder.Sent().empty());

    window->actRunToCursor->trigger();
    TPLSQLTabSheet* other = Open("GET_GRADE");
    EXPECT_EQ(window->Editor->GetActiveTab(), other);
    window->actDebugStep->trigger();
    EXPECT_EQ(window->Editor->GetActiveTab(), tab);
    EXPECT_EQ(window->Editor->RkGridView3->GridModel(), &tab->Debugger->Breakpoints());
    while (window->ExecuteThread())
        window->actDebugStep->trigger();
}

TEST_F(DebugRunWindowTest, BreakpointsShowWhetherTheServerTookThem)
{
    testrun::Watchdog watchdog;
    Connect();
    TPLSQLTabSheet* tab = Open("GET_GRADE");   // executable 4, 8, 11, 12
    tab->Debugger->ToggleBreakpoint(8);
    tab->Debugger->ToggleBreakpoint(2);        // a declaration
    // The program takes an argument: the dialog opens, Ok stores the block.
    tab->ParamModel->GetItem(1)->SetValue("1500");
    ui.OnDialog = [](QDialog& dialog) {
        dialog.findChild<QPushButton*>("Button1")->click();
        return dialog.result();
    };
    window->actRunToCursor->trigger();
    EXPECT_EQ(ui.Dialogs, 1);
    ASSERT_NE(window->ExecuteThread(), nullptr);
    TRkGridView* grid = window->Editor->RkGridView3;
    EXPECT_EQ(grid->CellText(2, 0).toStdString(), "X");   // line 2
    EXPECT_EQ(grid->CellText(2, 1).toStdString(), "O");   // line 8
    window->actCancel->trigger();
    while (window->ExecuteThread())
        window->actDebugStep->trigger();
    EXPECT_EQ(window->ExecuteThread(), nullptr);
}

TEST_F(DebugRunWindowTest, ClosingTheWindowMidRunEndsTheRun)
{
    testrun::Watchdog watchdog;
    Connect();
    Open("BONUS_RATE");
    window->actRunToCursor->trigger();
    ASSERT_NE(window->ExecuteThread(), nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(window->close());
    EXPECT_EQ(window->ExecuteThread(), nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
}

} // namespace
