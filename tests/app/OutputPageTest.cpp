// The Output page through the real window: what a program printed with
// DBMS_OUTPUT, for Run and for debug runs, read on the session that ran it.
#include "app/MainWindowFixture.h"

#include "db/StatementObserver.h"
#include "debugger/SandboxProgram.h"

#include <QPlainTextEdit>

#include <mutex>

namespace {

using OutputPageTest = MainWindowFixture;

std::vector<std::string> OutputLines(TTarnelMainForm& w)
{
    const QString text = w.Editor->Memo2->toPlainText();
    std::vector<std::string> lines;
    if (text.isEmpty())
        return lines;
    for (const QString& line : text.split('\n'))
        lines.push_back(line.toStdString());
    return lines;
}

const std::vector<std::string> Departments = {"ACCOUNTING     NEW YORK", "RESEARCH       DALLAS",
                                              "SALES          CHICAGO", "OPERATIONS     BOSTON"};

TEST_F(OutputPageTest, RunShowsWhatTheProgramPrintedAndTheNextRunStartsEmpty)
{
    Connect();
    Open("PRINT_DEPARTMENTS", window->ListBox2);
    QTabWidget* pages = window->Editor->PageControl2;
    EXPECT_EQ(pages->tabText(3), "Log");
    EXPECT_EQ(pages->tabText(4), "Output");
    EXPECT_EQ(pages->currentIndex(), 0);

    window->actRun->trigger();
    EXPECT_EQ(ui.Messages, std::vector<std::string>{"완료"});
    EXPECT_EQ(OutputLines(*window), Departments);
    EXPECT_EQ(pages->currentIndex(), 4) << "printed lines bring the page to the front";

    // A run that prints nothing leaves the page empty (and where it was).
    pages->setCurrentIndex(3);
    Open("BONUS_RATE");
    window->actRun->trigger();
    EXPECT_TRUE(OutputLines(*window).empty());
    EXPECT_EQ(pages->currentIndex(), 3);
}

TEST_F(OutputPageTest, LongOutputEmptyLinesAndAProgramsOwnLimit)
{
    FreshServer();
    Connect();
    Execute("CREATE OR REPLACE PROCEDURE chatter IS\n"
            "BEGIN\n"
            "  DBMS_OUTPUT.PUT_LINE('첫 줄');\n"
            "  DBMS_OUTPUT.NEW_LINE;\n"
            "  DBMS_OUTPUT.PUT_LINE(RPAD('x', 9000, 'x'));\n"
            "  FOR i IN 1 .. 2500 LOOP\n"
            "    DBMS_OUTPUT.PUT_LINE('line ' || i);\n"
            "  END LOOP;\n"
            "  DBMS_OUTPUT.PUT_LINE(RPAD('y', 7990, 'y'));\n"
            "  DBMS_OUTPUT.PUT_LINE('끝');\n"
            "END chatter;");
    // A program that sets a small buffer itself, as SET SERVEROUTPUT ON
    // SIZE would, and prints past it: the run fails with ORU-10027, and what
    // fitted is still shown.
    Execute("CREATE OR REPLACE PROCEDURE overflow IS\n"
            "BEGIN\n"
            "  DBMS_OUTPUT.ENABLE(2000);\n"
            "  FOR i IN 1 .. 100 LOOP\n"
            "    DBMS_OUTPUT.PUT_LINE(RPAD('row ' || i, 99, '.'));\n"
            "  END LOOP;\n"
            "END overflow;");
    Connect();

    Open("CHATTER", window->ListBox2);
    window->actRun->trigger();
    std::vector<std::string> expected = {"첫 줄", "", std::string(9000, 'x')};
    for (int i = 1; i <= 2500; ++i)
        expected.push_back("line " + std::to_string(i));
    expected.push_back(std::string(7990, 'y'));
    expected.push_back("끝");
    const auto lines = OutputLines(*window);
    ASSERT_EQ(lines.size(), expected.size());
    EXPECT_EQ(lines, expected);

    Open("OVERFLOW", window->ListBox2);
    window->actRun->trigger();
    ASSERT_EQ(ui.Errors.size(), 1u);
    EXPECT_NE(ui.Errors[0].find("ORU-10027"), std::string::npos) << ui.Errors[0];
    const auto fitted = OutputLines(*window);
    ASSERT_EQ(fitted.size(), 20u);   // 20 lines of 99 bytes fit in 2000
    EXPECT_EQ(fitted[0], "row 1" + std::string(94, '.'));

    // The program's limit does not stay: the next run prints everything.
    Open("CHATTER", window->ListBox2);
    window->actRun->trigger();
    EXPECT_EQ(OutputLines(*window).size(), expected.size());
}

TEST_F(OutputPageTest, ADebugRunShowsItsOutputReadOnTheTargetAfterDebuggingEnded)
{
    testrun::Watchdog watchdog;
    Connect();
    Open("PRINT_DEPARTMENTS", window->ListBox2);
    std::mutex mutex;
    std::vector<std::string> sent;
    db::ScopedStatementObserver observer([&](const db::ObservedStatement& s) {
        std::string kind = s.text.find("Debug_Off") != std::string::npos      ? "debug_off"
                           : s.text.find("Detach_Session") != std::string::npos ? "detach"
                           : s.text.find("GET_LINE") != std::string::npos       ? "read_output"
                           : s.text.find("DBMS_OUTPUT.ENABLE") != std::string::npos ? "enable_output"
                                                                                    : "";
        std::lock_guard lock(mutex);
        if (!kind.empty())
            sent.push_back(s.session + ":" + kind);
    });

    window->Editor->Memo2->setPlainText("left from before");
    window->actRunToCursor->trigger();
    ASSERT_NE(window->ExecuteThread(), nullptr);
    EXPECT_TRUE(OutputLines(*window).empty()) << "a start empties the page";
    window->actRunToException->trigger();   // no breakpoint, no exception: to the end
    ASSERT_EQ(window->ExecuteThread(), nullptr);
    EXPECT_EQ(OutputLines(*window), Departments);
    EXPECT_EQ(ui.Messages.back(), "완료");

    std::lock_guard lock(mutex);
    // The target's output was switched on when the tab opened, before the run.
    EXPECT_EQ(sent, (std::vector<std::string>{"seTarget:debug_off", "OraSession:detach", "seTarget:read_output"}));
}

} // namespace
