// Tests of whole debug runs on the demo schema, driven through TDebugRun with
// a scripted window: the statements sent (in the order and with the binds of
// a run), the log lines, the messages, the marks and the run's states.
#include "ScriptedRunHost.h"
#include "SandboxProgram.h"

#include "catalog/DBOraclePLSQL.h"
#include "debugger/DebugRun.h"
#include "debugger/ProgramCall.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using testrun::Program;
using testrun::Recorder;
using Names = std::vector<std::string>;

// Counts the logons of a session on the sandbox.
class CountingDriver : public db::Driver {
public:
    std::unique_ptr<db::DriverSession> connect(const std::string& user, const std::string& password,
                                               const std::string& server) override
    {
        ++connects;
        return db::DriverForServer(server)->connect(user, password, server);
    }
    int connects = 0;
};

class DebugRunTest : public ::testing::Test {
protected:
    DebugRunTest() { testrun::Connect(dm); }

    Program& Open(const std::string& name, TDBObjectType kind, const std::map<std::string, std::string>& values = {})
    {
        programs.push_back(std::make_unique<Program>(dm, name, kind));
        Program& p = *programs.back();
        p.SetValues(values);
        if (!UsesDirectCall(*p.item))
            p.item->Script = BuildCallBlock(*p.item);
        host.tabs[p.item.get()] = &p.debugger;
        return p;
    }

    // SPIN_FOREVER: line 5 runs for ever.
    static void CreateEndlessLoop()
    {
        testrun::CreatePrograms("CREATE OR REPLACE PROCEDURE spin_forever IS\n"
                                "  v_count PLS_INTEGER := 0;\n"
                                "BEGIN\n"
                                "  LOOP\n"
                                "    v_count := v_count + 1;\n"
                                "  END LOOP;\n"
                                "END spin_forever;\n/\n");
    }

    void Start(Program& p) { run.RunToCursor(p.item, p.debugger); }

    // Sends `command` until the run ends; returns the commands sent.
    int UntilEnd(TDebugCommand command)
    {
        int sent = 0;
        while (run.ExecuteThread() && sent < 50) {
            run.RunDebugCommand(command);
            ++sent;
        }
        EXPECT_EQ(run.ExecuteThread(), nullptr) << "the run did not end";
        return sent;
    }

    std::string LogText() const
    {
        std::string all;
        for (const auto& line : host.log)
            all += line + "\n";
        return all;
    }

    testrun::Watchdog watchdog;
    TDataModule1 dm;
    ScriptedRunHost host;
    std::vector<std::unique_ptr<Program>> programs;
    TDebugRun run{dm, host};
};

// The six lines ReadRunInfo logs for a stop.
Names RunInfoLines(const std::string& name, int line, int depth, int breakpoint, int interpreterDepth,
                   int terminated)
{
    return {"program_name : " + name,
            "line : " + std::to_string(line),
            "stackdepth : " + std::to_string(depth),
            "breakpoint : " + std::to_string(breakpoint),
            "interpreterdepth : " + std::to_string(interpreterDepth),
            "terminated : " + std::to_string(terminated)};
}

Names Concat(std::initializer_list<Names> parts)
{
    Names all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST_F(DebugRunTest, StartStopsAtTheFirstExecutableLineAndLogsItsFifteenLines)
{
    Program& p = Open("ANNUAL_PAY", ptFunction, {{"P_EMPNO", "7499"}});
    ASSERT_EQ(p.debugger.FirstExecutableLine(), 6);
    Recorder sent(dm);
    Start(p);

    EXPECT_EQ(run.State(), TRunState::Stopped);
    ASSERT_NE(run.ExecuteThread(), nullptr);
    EXPECT_EQ(p.debugger.CurrentLine, 6);
    EXPECT_EQ(run.RunInfo.Name, "ANNUAL_PAY");
    EXPECT_EQ(run.RunInfo.StackDepth, 2);

    EXPECT_EQ(sent.UiNames(), (Names{"sqAlterCompileDebug", "sqSetPLSQLDebug", "sqInitialize", "sqDebugOn",
                                     "sqAttach", "sqSetBreakpoint", "sqContinue"}));
    EXPECT_EQ(sent.WorkerNames(), Names{"call"});
    const auto all = sent.All();
    for (const auto& s : all) {
        const bool target = s.name == "call" || s.name.rfind("sqAlter", 0) == 0 || s.name == "sqSetPLSQLDebug" ||
                            s.name == "sqInitialize" || s.name == "sqDebugOn";
        EXPECT_EQ(s.session, target ? "seTarget" : "OraSession") << s.name;
    }
    EXPECT_EQ(sent.Named("sqAlterCompileDebug")[0].text, "ALTER FUNCTION DEMO.ANNUAL_PAY COMPILE  DEBUG");
    const auto attach = sent.Named("sqAttach")[0];
    EXPECT_EQ(attach.Bind("default_timeout"), "60");
    EXPECT_FALSE(run.DebugSessionId.empty());
    EXPECT_EQ(attach.Bind("debug_session_id"), run.DebugSessionId);
    const auto setBreakpoint = sent.Named("sqSetBreakpoint")[0];
    EXPECT_EQ(setBreakpoint.Bind("UnitName"), "ANNUAL_PAY");
    EXPECT_EQ(setBreakpoint.Bind("UnitOwner"), "DEMO");
    EXPECT_EQ(setBreakpoint.Bind("LineNo"), "6");
    EXPECT_EQ(setBreakpoint.Bind("BreakpointNo"), "0");
    const auto cont = sent.Named("sqContinue")[0];
    EXPECT_EQ(cont.Bind("breakflags"), "2");
    EXPECT_EQ(cont.Bind("do_sync"), "0");
    EXPECT_EQ(cont.Bind("default_timeout"), "60");
    // The worker's call is the stored block, on the target session.
    TOraStrings block;
    block.SetText(p.item->Script);
    EXPECT_EQ(sent.Named("call")[0].text, block.Text());
    EXPECT_EQ(sent.Named("call")[0].Bind("P_EMPNO"), "7499");

    EXPECT_EQ(host.messages, Names{"sqAttach sqSynchronize - Status : 0"});
    EXPECT_EQ(host.log, Concat({RunInfoLines("", 0, 0, 0, 0, 0),
                                {"-----------------------------", "breakflags : 2"},
                                RunInfoLines("ANNUAL_PAY", 6, 2, 1, 0, 0),
                                {"-- cont_result : 0"}}));
    EXPECT_EQ(host.breakpointGridRefreshes, 1);
    EXPECT_GE(host.commandStateChanges, 1);
    EXPECT_EQ(host.setParametersShown, 0);
    EXPECT_EQ(host.waits.front(), "Attaching to DEMO.ANNUAL_PAY...");
    EXPECT_THROW(Start(p), std::logic_error);   // one run at a time
}

TEST_F(DebugRunTest, StepToTheEndOfAFunctionEndsTheRunInTheSameCommand)
{
    Program& p = Open("BONUS_RATE", ptFunction);
    Recorder sent(dm);
    Start(p);
    ASSERT_EQ(p.debugger.CurrentLine, p.debugger.FirstExecutableLine());

    size_t logBefore = 0;
    int steps = 0;
    while (run.ExecuteThread() && steps < 10) {
        logBefore = host.log.size();
        run.RunDebugCommand(dcStep);
        ++steps;
        if (run.ExecuteThread()) {
            EXPECT_EQ(host.log.size() - logBefore, 9u) << "a step logs nine lines";
        }
    }
    ASSERT_EQ(run.ExecuteThread(), nullptr);
    EXPECT_EQ(run.State(), TRunState::Idle);
    EXPECT_EQ(host.log.size() - logBefore, 18u) << "the closing step logs eighteen lines";
    const Names flags = sent.ContinueFlags();
    ASSERT_GE(flags.size(), 3u);
    EXPECT_EQ((Names{flags[flags.size() - 2], flags.back()}), (Names{"32", "2"}));
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "breakflags : 32"), steps);

    Names expected = {"sqAlterCompileDebug", "sqSetPLSQLDebug", "sqInitialize", "sqDebugOn", "sqAttach",
                      "sqSetBreakpoint"};
    for (size_t i = 0; i < flags.size(); ++i)
        expected.push_back("sqContinue");
    expected.push_back("sqDeleteBreakpoint");
    expected.push_back("sqContinue2");
    EXPECT_EQ(sent.UiNames(), expected);
    EXPECT_EQ(sent.WorkerNames(), (Names{"call", "sqDebugOff", "sqDetach"}));
    EXPECT_EQ(sent.Named("call")[0].text, "begin :ret := DEMO.BONUS_RATE; end;");
    EXPECT_EQ(sent.Named("sqDeleteBreakpoint")[0].Bind("BreakpointNo"), "0");

    EXPECT_EQ(host.messages, (Names{"sqAttach sqSynchronize - Status : 0", "완료 / 결과 : 0.05"}));
    EXPECT_EQ(p.Row("ret").Value(), "0.05");
    EXPECT_GE(host.parameterGridRefreshes, 1);
    EXPECT_EQ(p.debugger.CurrentLine, run.RunInfo.Line);
    EXPECT_EQ(run.RunInfo.Terminated, 1);

    // Nothing happens after the run has ended.
    sent.Clear();
    run.RunDebugCommand(dcStep);
    EXPECT_TRUE(sent.All().empty());
}

TEST_F(DebugRunTest, StepIntoReachesTheCalledProgramAndRunToReturnComesBack)
{
    Program& p = Open("ANNUAL_PAY", ptFunction, {{"P_EMPNO", "7499"}});
    Start(p);
    run.RunDebugCommand(dcStep);   // the first assignment
    const int assignLine = run.RunInfo.Line;
    run.RunDebugCommand(dcStep);   // the line that calls bonus_rate
    EXPECT_EQ(run.RunInfo.Line, assignLine + 1);

    run.RunDebugCommand(dcStepInto);
    EXPECT_EQ(run.RunInfo.Name, "BONUS_RATE");
    EXPECT_EQ(run.RunInfo.StackDepth, 3);
    // The mark goes to the reported line in the debugged program's tab.
    EXPECT_EQ(p.debugger.CurrentLine, run.RunInfo.Line);
    EXPECT_EQ(run.State(), TRunState::Stopped);

    run.RunDebugCommand(dcRunToReturn);
    EXPECT_EQ(run.RunInfo.Name, "ANNUAL_PAY");
    EXPECT_EQ(run.RunInfo.StackDepth, 2);
    EXPECT_EQ(run.RunInfo.Line, assignLine + 2);

    run.RunDebugCommand(dcStepOver);   // break_return: annual_pay returns
    EXPECT_EQ(run.RunInfo.Reason, 7);
    EXPECT_NE(run.ExecuteThread(), nullptr);

    UntilEnd(dcStep);
    EXPECT_EQ(host.messages.back(), "완료 / 결과 : 20475");
    EXPECT_EQ(p.Row("ret").Value(), "20475");
    // Every command brought the debugged program's tab to the front.
    ASSERT_FALSE(host.activated.empty());
    for (const TProcedureItem* item : host.activated)
        EXPECT_EQ(item, p.item.get());
}

TEST_F(DebugRunTest, RunToExceptionAndHandlerThenTheErrorEndsTheRunPromptly)
{
    Program& p = Open("RAISE_SALARY", ptProcedure, {{"P_EMPNO", "7839"}, {"P_PERCENT", "60"}});
    Recorder sent(dm);
    Start(p);
    run.RunDebugCommand(dcRunToException);   // RAISE e_too_much
    EXPECT_EQ(run.RunInfo.Reason, 11);
    const int raiseLine = run.RunInfo.Line;
    run.RunDebugCommand(dcRunToHandler);     // the handler's first statement
    EXPECT_EQ(run.RunInfo.Reason, 16);
    EXPECT_GT(run.RunInfo.Line, raiseLine);
    EXPECT_EQ(p.debugger.CurrentLine, run.RunInfo.Line);

    // The error leaves the program: the run ends without any timeout (the
    // watchdog would end the test first).
    UntilEnd(dcRunToException);
    EXPECT_EQ(sent.WorkerNames(), (Names{"call", "sqDebugOff", "sqDetach"}));
    EXPECT_EQ(host.messages.back(), "실행오류");
    EXPECT_NE(LogText().find("ORA-20002"), std::string::npos) << LogText();
    EXPECT_TRUE(p.Row("P_NEW_SAL").IsNull());
    EXPECT_EQ(run.State(), TRunState::Idle);
}

TEST_F(DebugRunTest, CancelEndsTheRunInTheSameCommand)
{
    Program& p = Open("DEPT_SUMMARY", ptProcedure, {{"P_DEPTNO", "30"}});
    Recorder sent(dm);
    Start(p);
    run.RunDebugCommand(dcStep);
    ASSERT_NE(run.ExecuteThread(), nullptr);
    run.RunDebugCommand(dcCancel);
    EXPECT_EQ(run.ExecuteThread(), nullptr);
    const Names flags = sent.ContinueFlags();
    EXPECT_EQ((Names{flags[flags.size() - 2], flags.back()}), (Names{"8192", "2"}));
    EXPECT_EQ(host.messages.back(), "실행오류");
    EXPECT_NE(LogText().find("ORA-01013"), std::string::npos) << LogText();
}

TEST_F(DebugRunTest, CancelEndsAnEndlessLoop)
{
    CreateEndlessLoop();
    Program& p = Open("SPIN_FOREVER", ptProcedure);
    Start(p);
    for (int i = 0; i < 3; ++i)
        run.RunDebugCommand(dcStep);
    EXPECT_EQ(run.RunInfo.Line, 5);
    run.RunDebugCommand(dcCancel);
    EXPECT_EQ(run.ExecuteThread(), nullptr);
    EXPECT_EQ(run.State(), TRunState::Idle);
    EXPECT_EQ(host.messages.back(), "실행오류");
}

TEST_F(DebugRunTest, BreakpointsOnExecutableAndOtherLinesShowOAndX)
{
    Program& p = Open("DEPT_SUMMARY", ptProcedure, {{"P_DEPTNO", "10"}});
    ASSERT_EQ(p.debugger.FirstExecutableLine(), 8);
    p.debugger.ToggleBreakpoint(13);
    p.debugger.ToggleBreakpoint(1);   // the header: not executable
    Recorder sent(dm);
    Start(p);

    std::vector<std::pair<std::string, std::string>> requests;
    for (const auto& s : sent.Named("sqSetBreakpoint"))
        requests.emplace_back(s.Bind("LineNo"), s.Bind("BreakpointNo"));
    EXPECT_EQ(requests, (std::vector<std::pair<std::string, std::string>>{
                            {"8", "0"}, {"1", "1"}, {"8", "1"}, {"13", "3"}}));
    EXPECT_EQ(p.debugger.Breakpoints().GetCellText(2, 0), "X");
    EXPECT_EQ(p.debugger.Breakpoints().GetCellText(2, 1), "O");
    EXPECT_EQ(host.breakpointGridRefreshes, 1);
    EXPECT_EQ(p.debugger.CurrentLine, 8);

    run.RunDebugCommand(dcRunToException);   // on to the breakpoint in the loop
    EXPECT_EQ(run.RunInfo.Line, 13);
    EXPECT_EQ(run.RunInfo.Reason, 3);
    UntilEnd(dcRunToException);

    Names deleted;
    for (const auto& s : sent.Named("sqDeleteBreakpoint"))
        deleted.push_back(s.Bind("BreakpointNo"));
    EXPECT_EQ(deleted, (Names{"0", "1", "1", "3"}));
    // The list and its marks outlive the run.
    ASSERT_EQ(p.debugger.Breakpoints().GetRowCount(), 2);
    EXPECT_EQ(p.debugger.Breakpoints().GetCellText(2, 1), "O");
    EXPECT_EQ(host.messages.back(), "완료");
    EXPECT_EQ(p.Row("P_COUNT").Value(), "3");
}

TEST_F(DebugRunTest, BreakpointRequestsFollowTheirNumbering)
{
    // Without an attached target the server refuses every request, which
    // leaves the numbering to see.
    struct Case {
        std::vector<int> breakpoints;
        std::vector<std::pair<int, int>> requests;   // (line, number)
    } const cases[] = {
        {{}, {{3, 0}}},
        {{3}, {{3, 0}}},
        {{5}, {{3, 0}, {5, 1}}},
        {{5, 9}, {{3, 0}, {5, 1}, {3, 1}, {9, 3}}},
        {{3, 9}, {{3, 0}, {3, 0}, {9, 2}}},
    };
    TProcedureItem program("DEMO", "ANNUAL_PAY", ptFunction);
    for (const Case& c : cases) {
        TSampleDebugger debugger;
        debugger.ResetExecutableLines(20);
        debugger.ExecutableLines[3] = true;
        debugger.ExecutableLines[9] = true;
        for (int line : c.breakpoints)
            debugger.ToggleBreakpoint(line);
        for (bool remove : {false, true}) {
            Recorder sent(dm);
            run.ApplyBreakpoints(&debugger, program, remove);
            std::vector<std::pair<int, int>> requests;
            for (const auto& s : sent.All()) {
                EXPECT_EQ(s.name, remove ? "sqDeleteBreakpoint" : "sqSetBreakpoint");
                requests.emplace_back(remove ? 0 : std::stoi(s.Bind("LineNo")), std::stoi(s.Bind("BreakpointNo")));
            }
            auto expected = c.requests;
            if (remove)
                for (auto& r : expected)
                    r.first = 0;
            EXPECT_EQ(requests, expected) << c.breakpoints.size() << " breakpoints, remove " << remove;
        }
        for (const auto& b : debugger.Breakpoints().Items())
            EXPECT_FALSE(b->Accepted);
    }
}

TEST_F(DebugRunTest, SecondRunReusesTheTargetSession)
{
    auto counting = std::make_shared<CountingDriver>();
    dm.seTarget.SetDriver(counting);
    Program& p = Open("BONUS_RATE", ptFunction);
    EXPECT_FALSE(dm.seTarget.Connected());
    Start(p);
    EXPECT_TRUE(dm.seTarget.Connected());
    EXPECT_EQ(dm.seTarget.ConnectString(), "DEMO@sandbox");
    UntilEnd(dcStep);

    Recorder sent(dm);
    host.log.clear();
    Start(p);
    UntilEnd(dcStep);
    EXPECT_EQ(counting->connects, 1);
    EXPECT_EQ(sent.UiNames().front(), "sqAlterCompileDebug");
    EXPECT_EQ(sent.WorkerNames(), (Names{"call", "sqDebugOff", "sqDetach"}));
    EXPECT_EQ(host.messages.back(), "완료 / 결과 : 0.05");
    EXPECT_EQ(host.log.size(), 15u + 9u * static_cast<size_t>(std::count(host.log.begin(), host.log.end(),
                                                                           "breakflags : 32")) + 9u);
}

TEST_F(DebugRunTest, RefusedStartsLeaveEverythingUntouched)
{
    Program& p = Open("DEPT_SUMMARY", ptProcedure);
    p.item->Script.clear();
    Recorder sent(dm);

    host.setParametersResult = 2;   // Cancel in the dialog
    Start(p);
    EXPECT_EQ(host.setParametersShown, 1);
    EXPECT_TRUE(host.messages.empty());

    host.setParametersResult = 1;   // Ok, but the argument is still Null
    host.onSetParameters = [](const std::shared_ptr<TProcedureItem>& item) { item->Script = BuildCallBlock(*item); };
    Start(p);
    EXPECT_EQ(host.messages, Names{"파라미터 중에 Null이 있습니다."});

    p.SetValues({{"P_DEPTNO", "ten"}});
    EXPECT_THROW(Start(p), ECallValueError);

    EXPECT_TRUE(sent.All().empty());
    EXPECT_TRUE(host.log.empty());
    EXPECT_TRUE(host.waits.empty());
    EXPECT_EQ(host.commandStateChanges, 0);
    EXPECT_EQ(run.State(), TRunState::Idle);
    EXPECT_FALSE(dm.seTarget.Connected());
}

TEST_F(DebugRunTest, AProgramThatNoLongerCompilesStopsTheStartAtTheCompile)
{
    testrun::CreatePrograms("CREATE OR REPLACE PROCEDURE soon_broken IS\nBEGIN\n  NULL;\nEND;\n/\n");
    Program& p = Open("SOON_BROKEN", ptProcedure);
    testrun::CreatePrograms("CREATE OR REPLACE PROCEDURE soon_broken IS\nBEGIN\n  x := ;\nEND;\n/\n", true);
    Recorder sent(dm);
    EXPECT_THROW(Start(p), EOraError);
    EXPECT_EQ(sent.UiNames(), Names{"sqAlterCompileDebug"});
    EXPECT_EQ(run.ExecuteThread(), nullptr);
    EXPECT_EQ(run.State(), TRunState::Idle);
    EXPECT_TRUE(dm.seTarget.Connected());   // what was done stays done
    EXPECT_TRUE(host.log.empty());
}

TEST_F(DebugRunTest, StepCommandsWithoutARunDoNothing)
{
    Open("BONUS_RATE", ptFunction);
    Recorder sent(dm);
    for (TDebugCommand c : {dcStep, dcCancel, dcStepInto, dcStepOver, dcRunToException, dcRunToHandler, dcRunToReturn})
        run.RunDebugCommand(c);
    EXPECT_TRUE(sent.All().empty());
    EXPECT_TRUE(host.log.empty());
    EXPECT_TRUE(host.activated.empty());
    EXPECT_EQ(run.State(), TRunState::Idle);
}

TEST_F(DebugRunTest, BreakFlagsOfTheCommands)
{
    const std::pair<TDebugCommand, int> table[] = {{dcStep, 32},          {dcCancel, 8192},        {dcStepInto, 12},
                                                   {dcStepOver, 16},      {dcRunToException, 2},   {dcRunToHandler, 2048},
                                                   {dcRunToReturn, 512}};
    for (auto [command, flags] : table)
        EXPECT_EQ(BreakFlagsOf(command), flags) << command;
}

TEST_F(DebugRunTest, ShutdownMidRunEndsTheRunWithoutABox)
{
    Program& p = Open("ANNUAL_PAY", ptFunction, {{"P_EMPNO", "7499"}});
    Start(p);
    run.RunDebugCommand(dcStep);
    Recorder sent(dm);
    const size_t messages = host.messages.size();
    EXPECT_TRUE(run.Shutdown());
    EXPECT_EQ(run.ExecuteThread(), nullptr);
    EXPECT_EQ(run.State(), TRunState::Idle);
    EXPECT_EQ(host.messages.size(), messages);
    EXPECT_EQ(sent.ContinueFlags().at(0), "8192");
    EXPECT_EQ(sent.WorkerNames(), (Names{"sqDebugOff", "sqDetach"}));
    EXPECT_TRUE(run.Shutdown());   // nothing left to end
}

TEST_F(DebugRunTest, ShutdownEndsAnEndlessLoopAndARunThatHasAlreadyEnded)
{
    CreateEndlessLoop();
    Program& spin = Open("SPIN_FOREVER", ptProcedure);
    Start(spin);
    run.RunDebugCommand(dcStep);
    const size_t messages = host.messages.size();
    EXPECT_TRUE(run.Shutdown());
    EXPECT_EQ(host.messages.size(), messages);

    // A program that ends at the first continue (no first line: the request
    // is refused). The server then holds the worker's Debug_Off until the
    // debugger lets it through; shutting down does.
    Program& print = Open("PRINT_DEPARTMENTS", ptProcedure);
    print.debugger.ResetExecutableLines(0);
    Recorder sent(dm);
    Start(print);
    EXPECT_LE(run.RunInfo.StackDepth, 1) << LogText();
    EXPECT_EQ(run.State(), TRunState::Stopped);   // the next command would close the run
    host.PumpUntil([&] { return run.ExecuteThread()->CallReturned(); });
    EXPECT_TRUE(run.Shutdown());
    EXPECT_EQ(run.ExecuteThread(), nullptr);
    EXPECT_EQ(host.messages.size(), messages + 1);   // only the attach status
    EXPECT_EQ(sent.WorkerNames(), (Names{"call", "sqDebugOff", "sqDetach"}));
    const Names flags = sent.ContinueFlags();   // no abort for a program that has ended
    EXPECT_EQ(std::count(flags.begin(), flags.end(), "8192"), 0);
}

TEST_F(DebugRunTest, WorkerReportsAnyFailureAndStillEndsDebugging)
{
    // A value the worker cannot bind (it changed after the start's check).
    Program& p = Open("ANNUAL_PAY", ptFunction, {{"P_EMPNO", "7499"}});
    p.Row("P_EMPNO").SetValue("not a number");
    dm.seTarget.ConnectAs(dm.OraSession);
    Recorder sent(dm);
    {
        TSPExecuteThread worker(dm, host);
        worker.ProcedureItem = p.item;
        worker.Start();
        host.PumpUntil([&] { return worker.Finished(); });
        EXPECT_NE(worker.ErrorText().find("P_EMPNO"), std::string::npos) << worker.ErrorText();
    }
    EXPECT_EQ(sent.Names(), (Names{"sqDebugOff", "sqDetach"}));
    EXPECT_EQ(host.messages, Names{"실행오류"});
    ASSERT_FALSE(host.log.empty());
    EXPECT_NE(host.log[0].find("P_EMPNO"), std::string::npos) << host.log[0];
}

} // namespace
