// Watches, a conditional breakpoint, Goto Cursor and a changed value on a
// server reached through the client library (the stand-in over the
// sandbox): the same DBMS_DEBUG statements as on the sandbox driver.
#include "Drivers.h"

#include "app/MainWindowFixture.h"
#include "editor/WatchesView.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace {

using namespace std::chrono_literals;

class DebuggerControlOciTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        UseStandInClient();
        MainWindowFixture::SetUp();
        ui.Server = ServerFor("oci");
    }

    // The Watches page brought to the front (it is read when shown).
    std::string Watch(int row) const
    {
        window->Editor->PageControl2->setCurrentWidget(window->Editor->WatchesPage->parentWidget());
        QTreeWidget* list = window->Editor->WatchesPage->List;
        return row < list->topLevelItemCount() ? list->topLevelItem(row)->text(1).toStdString() : "<none>";
    }
};

TEST_F(DebuggerControlOciTest, ConditionGotoCursorWatchesAndSetValue)
{
    Watchdog watchdog(120s);
    Connect();
    Execute("CREATE OR REPLACE PROCEDURE loop_sum IS\n"
            "  v_total NUMBER := 0;\n"
            "BEGIN\n"
            "  FOR i IN 1 .. 5 LOOP\n"
            "    v_total := v_total + i;\n"
            "  END LOOP;\n"
            "  DBMS_OUTPUT.PUT_LINE('total ' || v_total);\n"
            "END loop_sum;");
    Connect();
    TPLSQLTabSheet* tab = Open("LOOP_SUM", window->ListBox2);
    ASSERT_NE(tab, nullptr);
    for (const char* expression : {"i", "v_total"}) {
        window->Editor->WatchesPage->WatchEdit->setText(expression);
        window->Editor->WatchesPage->AddFromEdit();   // as Enter does
    }
    tab->Debugger->ToggleBreakpoint(5);
    tab->Debugger->SetBreakpointRule(5, "i = 4", 0);

    window->actRunToCursor->trigger();
    ASSERT_NE(window->ExecuteThread(), nullptr);
    window->actRunToException->trigger();
    EXPECT_EQ(tab->Debugger->CurrentLine, 5);
    EXPECT_EQ(Watch(0), "4");
    EXPECT_EQ(Watch(1), "6");

    tab->GotoLine(7);
    window->actDebugGotoCursor->trigger();
    EXPECT_EQ(tab->Debugger->CurrentLine, 7);
    EXPECT_EQ(Watch(1), "15");

    TVariable total{"V_TOTAL", "15", true, TValueType::Number};
    window->ModifyVariable(total, "1000");
    EXPECT_EQ(Watch(1), "1000");
    while (window->ExecuteThread())
        window->actRunToException->trigger();
    EXPECT_EQ(window->Editor->Memo2->toPlainText().toStdString(), "total 1000");
    EXPECT_TRUE(ui.Errors.empty());
}

} // namespace
