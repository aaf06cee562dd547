// Run and Set Parameters through the real window: the result box and the
// grid, a refused value, the dialog acting on the program on screen, and a
// window that keeps painting (and can be closed) while a program runs.
#include "app/MainWindowFixture.h"

#include "db/StatementObserver.h"
#include "debugger/SandboxProgram.h"
#include "views/RkGridView.h"

#include <Qsci/qsciscintilla.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace {

using RunWindowTest = MainWindowFixture;

TEST_F(RunWindowTest, AFunctionWithoutArgumentsShowsItsResultInTheBoxAndTheGrid)
{
    testrun::Watchdog watchdog;
    Connect();
    TPLSQLTabSheet* tab = Open("BONUS_RATE");
    window->Editor->PageControl2->setCurrentIndex(1);
    window->actRun->trigger();
    EXPECT_EQ(ui.Messages, std::vector<std::string>{"완료 / 결과 : 0.05"});
    EXPECT_EQ(tab->ParamModel->GetItem(0)->Value(), "0.05");
    EXPECT_EQ(window->Editor->RkGridView2->CellText(3, 0).toStdString(), "0.05");
    EXPECT_TRUE(ui.Errors.empty());
}

TEST_F(RunWindowTest, ANonNumericValueIsRefusedBeforeAnythingRuns)
{
    testrun::Watchdog watchdog;
    Connect();
    TPLSQLTabSheet* tab = Open("GET_GRADE");
    tab->ProcedureItem->Script = "BEGIN :ret := get_grade(:p_sal); END;";
    tab->ParamModel->GetItem(1)->SetValue("twelve");
    int sent = 0;
    db::ScopedStatementObserver observer([&](const db::ObservedStatement&) { ++sent; });
    window->actRun->trigger();
    EXPECT_EQ(sent, 0);
    ASSERT_EQ(ui.Errors.size() + ui.Messages.size(), 1u);
    const std::string shown = ui.Errors.empty() ? ui.Messages[0] : ui.Errors[0];
    EXPECT_NE(shown.find("P_SAL"), std::string::npos) << shown;
}

TEST_F(RunWindowTest, SetParametersActsOnTheProgramOnScreen)
{
    Connect();
    Open("GET_GRADE");
    TPLSQLTabSheet* shown = Open("FACTORIAL");
    Select(window->ListBox1, "GET_GRADE");   // the list's selection is another program
    std::string title;
    ui.OnDialog = [&](QDialog& dialog) {
        title = dialog.findChild<QListWidget*>("ListBox1")->item(0)->text().toStdString();
        dialog.findChild<QPushButton*>("Button1")->click();
        return dialog.result();
    };
    window->actSetParametersExecute();
    EXPECT_EQ(title, "FACTORIAL");
    EXPECT_EQ(shown->ProcedureItem->Script.rfind("DECLARE", 0), 0u);
}

TEST_F(RunWindowTest, TheWindowKeepsPaintingWhileAProgramRunsAndClosingCancelsIt)
{
    testrun::Watchdog watchdog;
    FreshServer();
    Connect();
    Execute("CREATE OR REPLACE PROCEDURE spin IS n NUMBER := 0; BEGIN LOOP n := n + 1; END LOOP; END;");
    Connect();
    Open("SPIN", window->ListBox2);

    int ticks = 0;
    bool commandsRefused = false;
    QString status;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (++ticks == 5) {
            status = window->StatusText->text();
            // A second command while the first waits is not started.
            window->actRun->trigger();
            commandsRefused = ui.Messages.empty() && ui.Errors.empty();
        }
        if (ticks == 20)
            window->close();
    });
    ticker.start(10);
    window->actRun->trigger();   // returns once closing cancelled the endless loop
    ticker.stop();

    EXPECT_GE(ticks, 20);
    EXPECT_TRUE(status.contains("Running")) << status.toStdString();
    EXPECT_TRUE(commandsRefused);
    EXPECT_TRUE(ui.Errors.empty()) << "the cancelled statement says nothing when the window closes";
    ProcessEvents();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->StatusText->text(), " Ready");
}

} // namespace
