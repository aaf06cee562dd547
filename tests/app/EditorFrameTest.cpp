// The editor frame through the real window: loading a program's source,
// arguments and line map, the grids following the active tab, and failures
// while opening.
#include "app/MainWindowFixture.h"

#include "db/FakeDriver.h"
#include "catalog/MemoryDataSetReader.h"
#include "debugger/LineMap.h"
#include "views/RkGridView.h"

#include <Qsci/qsciscintilla.h>

#include <QHeaderView>
#include <QPlainTextEdit>

namespace {

using EditorFrameTest = MainWindowFixture;

std::vector<int> ExecutableLines(const TSampleDebugger& debugger)
{
    std::vector<int> lines;
    for (int line = 0; line < static_cast<int>(debugger.ExecutableLines.size()); ++line)
        if (debugger.IsExecutableLine(line))
            lines.push_back(line);
    return lines;
}

TEST_F(EditorFrameTest, OpeningReadsSourceArgumentsAndLineMap)
{
    Connect();
    TPLSQLTabSheet* tab = Open("GET_GRADE");
    ASSERT_NE(tab, nullptr);
    const QString text = tab->SourceEdit->text();
    EXPECT_TRUE(text.startsWith("CREATE OR REPLACE FUNCTION get_grade(p_sal IN NUMBER) RETURN NUMBER IS\n"))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith("END get_grade;")) << "no line break after the last line";
    EXPECT_EQ(tab->ParamModel->GetRowCount(), 2);
    EXPECT_EQ(tab->ProcedureItem->ProcedureParams, tab->ParamModel.get());
    // SELECT, RETURN, the handler's RETURN and END are the executable lines.
    EXPECT_EQ(ExecutableLines(*tab->Debugger), (std::vector<int>{4, 8, 11, 12}));
    EXPECT_EQ(tab->SourceEdit->accessibleName(), "DEMO.GET_GRADE");
    EXPECT_TRUE(ui.PlainMessages.empty());
}

TEST_F(EditorFrameTest, ALowerCaseFirstLineOpensBehindCreateOrReplaceAndLinesAreTrimmedAtTheRight)
{
    FreshServer();
    Connect();
    Execute("create or replace function lc_first return number is\n"
            "begin   \t\n"
            "    return 1;  \n"
            "end;");
    Connect();
    TPLSQLTabSheet* tab = Open("LC_FIRST");
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->SourceEdit->text().toStdString(),
              "CREATE OR REPLACE function lc_first return number is\nbegin\n    return 1;\nend;");
    // The text compiles as it stands: CR LF between lines, none after the last.
    EXPECT_EQ(tab->SourceText(), "CREATE OR REPLACE function lc_first return number is\r\nbegin\r\n    return 1;\r\nend;");
}

TEST_F(EditorFrameTest, ARefusedLineMapIsReportedAndTheTabOpens)
{
    Connect();
    auto missing = std::make_shared<TProcedureItem>("DEMO", "NO_SUCH_PROGRAM", ptFunction);
    TPLSQLTabSheet* tab = window->Editor->OpenProcedure(missing);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(ui.PlainMessages, std::vector<std::string>{"Status = >0 : 실패"});
    EXPECT_EQ(window->Editor->GetActiveTab(), tab);
    EXPECT_TRUE(ExecutableLines(*tab->Debugger).empty());
}

TEST_F(EditorFrameTest, ALongProgramGetsItsWholeLineMap)
{
    // Past 16,000 lines the bitmap's text is longer than 4,000 characters.
    FreshServer();
    Connect();
    std::string text = "CREATE OR REPLACE PROCEDURE long_one IS\n  n NUMBER := 0;\nBEGIN\n";
    for (int i = 0; i < 17000; ++i)
        text += "  n := n + 1;\n";
    Execute(text + "END long_one;");
    Connect();
    TPLSQLTabSheet* tab = Open("LONG_ONE", window->ListBox2);
    EXPECT_TRUE(ui.Errors.empty()) << ui.Errors.front();
    EXPECT_TRUE(ui.PlainMessages.empty());
    EXPECT_TRUE(tab->Debugger->IsExecutableLine(17003));
}

TEST_F(EditorFrameTest, GridsRepaintOnlyWhenTheirPageIsVisible)
{
    Connect();
    TPLSQLTabSheet* a = Open("GET_GRADE");
    TPLSQLTabSheet* b = Open("BONUS_RATE");
    TMemoryDataSetReader errors({"LINE", "POSITION", "TEXT"}, {{"3", "5", "PLS-00103: one"}, {"7", "1", "PLS-00103: two"}});
    a->ErrorModel->LoadErrors(errors);
    window->Editor->ActivateTab(a);
    TRkGridView* grid = window->Editor->RkGridView1;
    // The rows a grid shows are those of its last repaint.
    auto shownRows = [grid] { return grid->verticalHeader()->count(); };
    EXPECT_EQ(shownRows(), 2);

    window->Editor->PageControl2->setCurrentIndex(3);   // Log
    window->Editor->ActivateTab(b);
    EXPECT_EQ(grid->GridModel(), b->ErrorModel.get());
    EXPECT_EQ(shownRows(), 2) << "a grid on a hidden page is not repainted";
    window->Editor->PageControl2->setCurrentIndex(0);   // Errors
    EXPECT_EQ(shownRows(), 0);
}

TEST_F(EditorFrameTest, AnErrorWhileOpeningReachesTheErrorDisplayAndTheTabStays)
{
    auto server = std::make_shared<FakeServer>();
    server->onExecute = [](const std::string& text, std::vector<db::DriverBind>&) -> db::DriverResult {
        db::DriverResult result;
        if (text.find("all_arguments") != std::string::npos)
            throw EOraError::Make(942, "table or view does not exist");
        if (text.find("all_objects") != std::string::npos)
            result.cursor = std::make_unique<FakeCursor>(
                std::vector<db::DriverColumn>{{"OWNER"}, {"OBJECT_TYPE"}, {"OBJECT_NAME"}},
                std::vector<std::vector<db::OraValue>>{{"DEMO", "FUNCTION", "F1"}});
        else if (text.find("All_Source") != std::string::npos)
            result.cursor = std::make_unique<FakeCursor>(std::vector<db::DriverColumn>{{"TEXT"}},
                                                         std::vector<std::vector<db::OraValue>>{{"FUNCTION F1\n"}});
        return result;
    };
    data->OraSession.SetDriver(std::make_shared<FakeDriver>(server));
    Connect();
    Select(window->ListBox1, "F1");
    emit window->ListBox1->DblClick();
    EXPECT_EQ(ui.Errors, std::vector<std::string>{"ORA-00942: table or view does not exist"});
    ASSERT_EQ(window->Editor->TabCount(), 1);
    EXPECT_EQ(window->Editor->GetActiveTab()->SourceEdit->text(), "CREATE OR REPLACE FUNCTION F1");
}

TEST_F(EditorFrameTest, TheLogIsAppendedAndShared)
{
    window->Editor->AppendLog("first");
    window->Editor->AppendLog("second");
    EXPECT_EQ(window->Editor->Memo1->toPlainText(), "first\nsecond");
}

struct LineMapCase {
    const char* map;
    int maxLine;
    std::vector<int> lines;
};

TEST(LineMap, DecodesHexPairsIntoLines)
{
    const LineMapCase cases[] = {
        {"8001", 15, {7, 8}},         // byte 0 bit 7 is line 7, byte 1 bit 0 is line 8
        {"0", 15, {}},                // a single character is ignored
        {"", 3, {}},
        {"FF", 3, {1, 2, 3}},         // line 0 never exists; bits above MaxLine are ignored
        {"0201f", 9, {1, 8}},         // a last odd character is ignored
        {"00000004", 30, {26}},
    };
    for (const auto& c : cases) {
        TSampleDebugger debugger;
        DecodeLineMap(debugger, c.maxLine, c.map);
        EXPECT_EQ(debugger.ExecutableLines.size(), static_cast<std::size_t>(c.maxLine + 1)) << c.map;
        EXPECT_EQ(ExecutableLines(debugger), c.lines) << c.map;
    }
}

TEST(LineMap, ABadPairStopsWithAConversionErrorKeepingEarlierLines)
{
    TSampleDebugger debugger;
    EXPECT_THROW(DecodeLineMap(debugger, 15, "80zz01"), EConvertError);
    EXPECT_EQ(ExecutableLines(debugger), std::vector<int>{7});
}

} // namespace
