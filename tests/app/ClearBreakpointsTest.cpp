// Clear All Breakpoints through the real window: the list, the gutter and
// the grid of the active tab, and during a run the server's breakpoints.
#include "app/MainWindowFixture.h"

#include "debugger/SandboxProgram.h"
#include "views/RkGridView.h"

#include <Qsci/qsciscintilla.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

using ClearBreakpointsTest = MainWindowFixture;

TEST_F(ClearBreakpointsTest, RemovesEveryBreakpointOfTheActiveTabOnly)
{
    Connect();
    TPLSQLTabSheet* other = Open("BONUS_RATE");
    other->Debugger->ToggleBreakpoint(3);
    TPLSQLTabSheet* tab = Open("GET_GRADE");   // executable 4, 8, 11, 12
    for (int line : {2, 8, 12})
        tab->Debugger->ToggleBreakpoint(line);
    window->Editor->PageControl2->setCurrentIndex(2);   // Breakpoint
    ASSERT_EQ(window->Editor->RkGridView3->model()->rowCount(), 3);

    QTest::keyClick(window.get(), Qt::Key_F8, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(tab->Debugger->Breakpoints().GetRowCount(), 0);
    EXPECT_EQ(window->Editor->RkGridView3->model()->rowCount(), 0);
    for (int line = 1; line <= tab->LineCount(); ++line) {
        EXPECT_FALSE(tab->Debugger->IsBreakpointLine(line));
        // Only the executable-line dot may stay in the gutter.
        const unsigned markers = tab->SourceEdit->markersAtLine(line - 1);
        EXPECT_EQ(markers, tab->Debugger->IsExecutableLine(line) ? 1u : 0u) << "line " << line;
    }
    EXPECT_TRUE(other->Debugger->IsBreakpointLine(3));

    // The menu entry and the tool button are the same command.
    tab->Debugger->ToggleBreakpoint(8);
    window->miClearBreakpoints->trigger();
    EXPECT_EQ(tab->Debugger->Breakpoints().GetRowCount(), 0);
}

TEST_F(ClearBreakpointsTest, DuringARunTheProgramNoLongerStopsAtTheClearedBreakpoints)
{
    // Run To Exception goes on until a breakpoint or an exception: with the
    // breakpoint on line 8 it stops there; cleared, the program runs to its end.
    for (bool clear : {false, true}) {
        ui.Choices.clear();
        SCOPED_TRACE(clear ? "cleared" : "kept");
        testrun::Watchdog watchdog;
        if (!data->OraSession.Connected())
            Connect();
        TPLSQLTabSheet* tab = Open("GET_GRADE");
        tab->Debugger->ClearBreakpoints();
        tab->Debugger->ToggleBreakpoint(8);
        tab->ParamModel->GetItem(1)->SetValue("1500");
        ui.OnDialog = [](QDialog& dialog) {
            dialog.findChild<QPushButton*>("Button1")->click();
            return dialog.result();
        };
        ui.Choices.push_back(1);   // the first run's call completed: roll it back before the next
        window->actRunToCursor->trigger();
        ASSERT_NE(window->ExecuteThread(), nullptr);
        EXPECT_EQ(tab->Debugger->CurrentLine, 4);
        if (clear)
            window->actClearAllBreakpoints->trigger();
        window->actRunToException->trigger();
        if (clear) {
            EXPECT_EQ(window->ExecuteThread(), nullptr) << window->Editor->Memo1->toPlainText().toStdString();
            EXPECT_EQ(ui.Messages.back(), "완료 / 결과 : 3");
        } else {
            EXPECT_EQ(tab->Debugger->CurrentLine, 8);
            while (window->ExecuteThread())
                window->actDebugStep->trigger();
        }
    }
}

} // namespace
