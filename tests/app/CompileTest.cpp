// Compile through the real window: the script, the error query with its
// binds, the error grid, the line map read again, and going to an error.
#include "app/MainWindowFixture.h"

#include "catalog/MemoryDataSetReader.h"
#include "db/StatementObserver.h"
#include "views/RkGridView.h"

#include <Qsci/qsciscintilla.h>

#include <QHeaderView>

namespace {

using CompileTest = MainWindowFixture;

const char* const ErrorsQuery =
    "SELECT Line, Position, substr(text,1,200) text   FROM ALL_ERRORS  WHERE name=:objName    and type=:objType  "
    "  and owner=:objOwner  ORDER BY Sequence ";

std::vector<std::string> Rows(const TErrorModel& model)
{
    std::vector<std::string> rows;
    for (const auto& e : model.Items())
        rows.push_back(std::to_string(e->Line) + ":" + std::to_string(e->Position) + " " + e->Text.substr(0, 9));
    return rows;
}

TEST_F(CompileTest, AnUnchangedValidProgramCompilesCleanly)
{
    Connect();
    TPLSQLTabSheet* tab = Open("GET_GRADE");
    TMemoryDataSetReader old({"LINE", "POSITION", "TEXT"}, {{"1", "1", "old error"}});
    tab->ErrorModel->LoadErrors(old);
    std::vector<db::ObservedStatement> sent;
    db::ScopedStatementObserver observer([&](const db::ObservedStatement& s) { sent.push_back(s); });
    window->actCompile->trigger();

    EXPECT_TRUE(ui.Errors.empty());
    EXPECT_TRUE(ui.Messages.empty());
    EXPECT_EQ(tab->ErrorModel->GetRowCount(), 0);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].text.rfind("CREATE OR REPLACE FUNCTION get_grade", 0), 0u);
    EXPECT_EQ(sent[1].text, ErrorsQuery);
    ASSERT_EQ(sent[1].binds.size(), 3u);
    EXPECT_EQ(sent[1].binds[0].value, "GET_GRADE");
    EXPECT_EQ(sent[1].binds[1].value, "FUNCTION");
    EXPECT_EQ(sent[1].binds[2].value, "DEMO");
    EXPECT_NE(sent[2].text.find("get_line_map"), std::string::npos);
    EXPECT_EQ(window->Editor->PageControl2->currentIndex(), 0);
}

TEST_F(CompileTest, SyntaxErrorsShowTheWarningThenTheRowsInCompilerOrder)
{
    FreshServer();
    Connect();
    TPLSQLTabSheet* tab = Open("BONUS_RATE");
    window->Editor->PageControl2->setCurrentIndex(3);   // the Log page stays
    tab->SourceEdit->setText("CREATE OR REPLACE FUNCTION bonus_rate RETURN NUMBER IS\n"
                             "BEGIN\n"
                             "  RETURN 0.05 +;\n"
                             "  x := ;\n"
                             "END bonus_rate;");
    window->actCompile->trigger();
    ASSERT_EQ(ui.Errors.size(), 1u);
    EXPECT_EQ(ui.Errors[0].rfind("ORA-24344", 0), 0u) << ui.Errors[0];
    const auto rows = Rows(*tab->ErrorModel);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].substr(0, 2), "3:");
    EXPECT_EQ(rows[1].substr(0, 2), "4:");
    EXPECT_EQ(window->Editor->PageControl2->currentIndex(), 3);

    // Double-clicking the second row puts the caret on its line and column.
    window->Editor->PageControl2->setCurrentIndex(0);
    TRkGridView* grid = window->Editor->RkGridView1;
    emit grid->doubleClicked(grid->model()->index(1, 2));
    int line = 0, index = 0;
    tab->SourceEdit->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 3);
    EXPECT_EQ(index + 1, tab->ErrorModel->Items()[1]->Position);
}

TEST_F(CompileTest, ATabListsItsOwnProgramsErrorsAndLeavesOtherTabsAlone)
{
    FreshServer();
    Connect();
    TPLSQLTabSheet* other = Open("GET_GRADE");
    TMemoryDataSetReader kept({"LINE", "POSITION", "TEXT"}, {{"9", "9", "kept"}});
    other->ErrorModel->LoadErrors(kept);
    TPLSQLTabSheet* tab = Open("BONUS_RATE");
    // The text now creates another program, with an error; the tab still
    // asks for its own program's errors, which are none.
    tab->SourceEdit->setText("CREATE OR REPLACE FUNCTION another_one RETURN NUMBER IS BEGIN RETURN ; END;");
    window->actCompile->trigger();
    EXPECT_EQ(ui.Errors.size(), 1u);
    EXPECT_EQ(tab->ErrorModel->GetRowCount(), 0);
    EXPECT_EQ(Rows(*other->ErrorModel), std::vector<std::string>{"9:9 kept"});
}

TEST_F(CompileTest, TheGutterFollowsTheNewLineMap)
{
    FreshServer();
    Connect();
    TPLSQLTabSheet* tab = Open("BONUS_RATE");
    EXPECT_TRUE(tab->Debugger->IsExecutableLine(3));
    tab->SourceEdit->setText("CREATE OR REPLACE FUNCTION bonus_rate RETURN NUMBER IS\n"
                             "  v NUMBER;\n"
                             "BEGIN\n"
                             "  v := 0.05;\n"
                             "  RETURN v;\n"
                             "END bonus_rate;");
    window->actCompile->trigger();
    EXPECT_FALSE(tab->Debugger->IsExecutableLine(3));
    EXPECT_TRUE(tab->Debugger->IsExecutableLine(4));
    EXPECT_TRUE(tab->Debugger->IsExecutableLine(5));
    EXPECT_EQ(tab->SourceEdit->markersAtLine(3), 1u) << "the small dot on line 4";
}

TEST_F(CompileTest, AfterDisconnectCompileAsksToConnectAndCancelEndsSilently)
{
    Connect();
    TPLSQLTabSheet* tab = Open("BONUS_RATE");
    window->Disconect1Click();
    ui.CancelConnect = true;
    int sent = 0;
    db::ScopedStatementObserver observer([&](const db::ObservedStatement&) { ++sent; });
    window->actCompile->trigger();
    EXPECT_EQ(ui.ConnectPrompts, 2);
    EXPECT_EQ(sent, 0);
    EXPECT_TRUE(ui.Errors.empty());
    EXPECT_EQ(tab->ErrorModel->GetRowCount(), 0);

    // Confirming the dialog the next time connects and compiles.
    ui.CancelConnect = false;
    window->actCompile->trigger();
    EXPECT_EQ(ui.ConnectPrompts, 3);
    EXPECT_TRUE(data->OraSession.Connected());
    EXPECT_EQ(sent, 3);
}

} // namespace
