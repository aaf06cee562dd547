// The main window end to end on a server reached through the client library
// (the stand-in over the sandbox): connect through the dialog, the catalogue,
// open, compile, run, and a whole debug run.
#include "Drivers.h"

#include "app/MainWindowFixture.h"

namespace {

using namespace std::chrono_literals;

class MainWindowOciTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        UseStandInClient();
        MainWindowFixture::SetUp();
        ui.Server = ServerFor("oci");
    }
};

TEST_F(MainWindowOciTest, ConnectsOpensCompilesRunsAndDebugsADemoProgram)
{
    Watchdog watchdog(120s);
    Connect();
    ASSERT_TRUE(data->OraSession.Connected());
    EXPECT_EQ(data->OraSession.Server(), "//localhost:1521/TARNEL");
    const auto functions = Lines(window->ListBox1);
    EXPECT_NE(std::find(functions.begin(), functions.end(), "BONUS_RATE"), functions.end());

    TPLSQLTabSheet* tab = Open("BONUS_RATE");
    ASSERT_NE(tab, nullptr);
    window->actCompile->trigger();
    EXPECT_TRUE(ui.Errors.empty());
    EXPECT_EQ(tab->ErrorModel->GetRowCount(), 0);

    window->actRun->trigger();
    ASSERT_FALSE(ui.Messages.empty());
    EXPECT_EQ(ui.Messages.back(), "완료 / 결과 : 0.05");

    ui.Messages.clear();
    window->actRunToCursor->trigger();
    ASSERT_NE(window->ExecuteThread(), nullptr);
    EXPECT_EQ(ui.Messages, std::vector<std::string>{"sqAttach sqSynchronize - Status : 0"});
    EXPECT_EQ(tab->Debugger->CurrentLine, 3);
    for (int steps = 0; window->ExecuteThread() && steps < 10; ++steps)
        window->actDebugStep->trigger();
    EXPECT_EQ(window->ExecuteThread(), nullptr);
    EXPECT_EQ(ui.Messages.back(), "완료 / 결과 : 0.05");
    EXPECT_TRUE(ui.Errors.empty());
}

} // namespace
