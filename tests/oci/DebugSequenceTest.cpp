// A whole debug run on each driver: the data module's own statements, in the
// order the debugger sends them (line map, compile for debugging, target
// set-up, attach, breakpoints, continue per command, the closing statements),
// with the program under test running on the target session's thread.
#include "Drivers.h"

#include "debugger/DebugModule.h"

#include <map>
#include <set>

namespace {

using namespace std::chrono_literals;

struct Stop {
    int line = 0, depth = 0, terminated = 0, reason = 0;
    std::string name;
};

class DebugRunner {
public:
    explicit DebugRunner(const std::string& driver)
    {
        UseStandInClient();
        dm_.OraSession.SetConnectPrompt(false);
        dm_.OraSession.SetConnectString("DEMO/demo@" + ServerFor(driver));
        dm_.OraSession.ConnectDirect();
        readLineMap();
    }
    ~DebugRunner()
    {
        if (worker_.joinable())
            worker_.join();
    }

    Stop start()
    {
        dm_.seTarget.ConnectAs(dm_.OraSession);
        dm_.sqAlterCompileDebug.SQL().SetText("ALTER FUNCTION DEMO.ANNUAL_PAY COMPILE  DEBUG");
        dm_.sqAlterCompileDebug.Execute();
        dm_.sqSetPLSQLDebug.Execute();
        dm_.sqInitialize.Execute();
        std::string sessionId = dm_.sqInitialize.ParamByName("Debug_Session_ID").AsString();
        EXPECT_FALSE(sessionId.empty());
        dm_.sqDebugOn.Execute();
        worker_ = std::thread([this] { workerBody(); });
        dm_.sqAttach.ParamByName("default_timeout").SetAsInteger(60);
        dm_.sqAttach.ParamByName("debug_session_id").SetAsString(sessionId);
        dm_.sqAttach.Execute();
        EXPECT_EQ(dm_.sqAttach.ParamByName("sync_result").AsString(), "0");
        EXPECT_EQ(read(dm_.sqAttach).reason, 2);   // interpreter starting
        breakpoint(false);
        return cont(2);
    }

    Stop cont(int flags)
    {
        dm_.sqContinue.ParamByName("default_timeout").SetAsInteger(60);
        dm_.sqContinue.ParamByName("do_sync").SetAsInteger(0);
        dm_.sqContinue.ParamByName("breakflags").SetAsInteger(flags);
        dm_.sqContinue.Execute();
        return read(dm_.sqContinue);
    }

    // A step command; a stack depth of 1 or less closes the run.
    Stop command(int flags)
    {
        Stop s = cont(flags);
        if (s.depth <= 1) {
            closed = true;
            s = cont(2);
            breakpoint(true);
            dm_.sqContinue2.Execute();
            worker_.join();
        }
        return s;
    }

    int firstLine() const { return lines_.empty() ? -1 : *lines_.begin(); }

    bool closed = false;
    std::string result, workerError;

private:
    void readLineMap()
    {
        TOraSQL& q = dm_.sqGetLineNum;
        q.ParamByName("program_namespace").SetAsInteger(1);
        q.ParamByName("program_name").SetAsString("ANNUAL_PAY");
        q.ParamByName("program_owner").SetAsString("DEMO");
        q.ParamByName("LibUnitType").SetAsInteger(0);
        q.Execute();
        EXPECT_EQ(q.ParamByName("Status").AsInteger(), 0);
        std::string map = q.ParamByName("LineMap").AsString();
        int maxLine = q.ParamByName("MaxLine").AsInteger();
        for (size_t k = 0; 2 * k + 1 < map.size(); ++k) {
            int byte = std::stoi(map.substr(2 * k, 2), nullptr, 16);
            for (int b = 7; b >= 0; --b)
                if (byte & (1 << b) && static_cast<int>(8 * k) + b <= maxLine)
                    lines_.insert(static_cast<int>(8 * k) + b);
        }
    }

    void breakpoint(bool remove)
    {
        if (remove) {
            dm_.sqDeleteBreakpoint.ParamByName("BreakpointNo").SetAsInteger(0);
            dm_.sqDeleteBreakpoint.Execute();
            return;
        }
        TOraSQL& s = dm_.sqSetBreakpoint;
        s.ParamByName("UnitName").SetAsString("ANNUAL_PAY");
        s.ParamByName("UnitOwner").SetAsString("DEMO");
        s.ParamByName("LineNo").SetAsInteger(firstLine());
        s.ParamByName("BreakpointNo").SetAsInteger(0);
        s.Execute();
        EXPECT_EQ(s.ParamByName("Status").AsInteger(), 0);
    }

    static Stop read(TOraSQL& q)
    {
        Stop s;
        s.name = q.ParamByName("program_name").AsString();
        s.line = q.ParamByName("line#").AsInteger();
        s.terminated = q.ParamByName("terminated").AsInteger();
        s.depth = q.ParamByName("stackdepth").AsInteger();
        s.reason = q.ParamByName("reason").AsInteger();
        return s;
    }

    void workerBody()
    {
        TOraSQL call(&dm_.seTarget);
        call.SQL().SetText("begin :ret := annual_pay(:p_empno); end;");
        call.Params().Clear();
        call.Params().Add("ret", TParamDirection::Out, TOraDataType::String, 200);
        call.Params().Add("p_empno", TParamDirection::In, TOraDataType::Integer);
        call.ParamByName("p_empno").SetAsInteger(7499);
        try {
            call.Execute();
            result = call.ParamByName("ret").AsString();
        } catch (const EOraError& e) {
            workerError = e.what();
        }
        dm_.sqDebugOff.Execute();
        dm_.sqDetach.Execute();
    }

    TDataModule1 dm_;
    std::set<int> lines_;
    std::thread worker_;
};

class DebugSequence : public DriverTest {};

TEST_P(DebugSequence, StepStepIntoRunToReturnAndStepOverToTheEnd)
{
    Watchdog watchdog(120s);
    DebugRunner run(GetParam());
    ASSERT_EQ(run.firstLine(), 6);
    Stop s = run.start();
    EXPECT_EQ(s.line, 6);
    EXPECT_EQ(s.depth, 2);
    EXPECT_EQ(s.name, "ANNUAL_PAY");
    EXPECT_EQ(s.reason, 3);                // breakpoint
    s = run.command(32);                   // Step
    const int assignLine = s.line;
    EXPECT_GT(assignLine, 6);
    s = run.command(32);
    EXPECT_EQ(s.line, assignLine + 1);
    s = run.command(12);                   // Step Into
    EXPECT_EQ(s.name, "BONUS_RATE");
    EXPECT_EQ(s.depth, 3);
    s = run.command(512);                  // Run To Return
    EXPECT_EQ(s.name, "ANNUAL_PAY");
    EXPECT_EQ(s.line, assignLine + 2);
    s = run.command(16);                   // Step Over: annual_pay returns
    EXPECT_EQ(s.reason, 7);
    EXPECT_FALSE(run.closed);
    s = run.command(32);                   // back in the block: the run closes
    EXPECT_TRUE(run.closed);
    EXPECT_EQ(s.terminated, 1);
    EXPECT_EQ(run.workerError, "");
    EXPECT_EQ(run.result, "20475");
}

INSTANTIATE_TEST_SUITE_P(Drivers, DebugSequence, ::testing::Values("sandbox", "oci"), DriverName);

} // namespace
