// debug_target_test.cpp - the target/debugger hand-over on its own: a target
// thread replays the events of a small program while the test drives it.
#include "sandbox/debug/debug_target.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>

using namespace sandbox::debug;

namespace {

// A procedure P (lines 3..5) called from an anonymous block at line 2.
struct Step {
    EventKind kind;
    int line;
    int depth;
};

Location at(int line, int depth)
{
    Location l;
    l.line = line;
    l.stackDepth = depth;
    if (depth >= 2) {
        l.program.nameSpace = namespace_pkgspec_or_toplevel;
        l.program.name = "P";
        l.program.owner = "DEMO";
    }
    return l;
}

const std::vector<Step> kProgram = {
    {EventKind::Start, 0, 0}, {EventKind::Line, 2, 1},  {EventKind::Call, 1, 2},
    {EventKind::Line, 3, 2},  {EventKind::Line, 4, 2},  {EventKind::Line, 5, 2},
    {EventKind::Return, 5, 2}, {EventKind::Line, 3, 1}, {EventKind::End, 0, 0},
};

// Runs the program's events on a thread; the future yields whether it was
// aborted. An aborted call reports no End of its own, as the interpreter's
// does not; `cancelled` stands for the target session's cancel.
std::future<bool> runTarget(DebugTarget& target, std::function<bool()> cancelled = {},
                            std::vector<Step> program = kProgram)
{
    return std::async(std::launch::async, [&target, cancelled, program] {
        for (const Step& s : program)
            if (target.onEvent(s.kind, at(s.line, s.depth), nullptr, cancelled) == Resume::Abort)
                return true;
        return false;
    });
}

class DebugTargetTest : public ::testing::Test {
protected:
    DebugTarget target{"0123456789AB"};
    RuntimeInfo info;
    const int all = info_getStackDepth + info_getLineinfo + info_getBreakpoint;

    void SetUp() override
    {
        // A failed assertion must not leave a target parked for an hour.
        target.setTargetTimeout(30);
        target.setDebugMode(true);
        target.attach();
    }
    void TearDown() override { target.detach(); }

    // The future's result, or a failure after a generous wait (never a hang).
    static bool finished(std::future<bool>& f)
    {
        return f.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    }

    int setBreakpoint(int line)
    {
        ProgramInfo p;
        p.nameSpace = namespace_pkgspec_or_toplevel;
        p.name = "P";
        p.owner = "DEMO";
        int number = 0;
        int status = target.setBreakpoint(p, line, number,
            [](const ProgramInfo&, int l) { return l >= 3 && l <= 5; },
            [](const ProgramInfo& u) { return u.name == "P"; });
        return status == success ? number : -status;
    }
};

} // namespace

TEST_F(DebugTargetTest, StepsLandOnExpectedLinesAndDepths)
{
    auto done = runTarget(target);
    ASSERT_EQ(target.synchronize(info, all, 5), success);
    EXPECT_EQ(info.reason, reason_interpreter_starting);

    ASSERT_EQ(setBreakpoint(3), 1);
    ASSERT_EQ(target.continueRun(info, break_exception, all, 5), success);
    EXPECT_EQ(info.reason, reason_breakpoint);
    EXPECT_EQ(info.line, 3);
    EXPECT_EQ(info.stackDepth, 2);
    EXPECT_EQ(info.breakpoint, 1);
    EXPECT_EQ(info.program.name, "P");

    ASSERT_EQ(target.continueRun(info, break_next_line, all, 5), success);
    EXPECT_EQ(info.line, 4);
    ASSERT_EQ(target.continueRun(info, break_return, all, 5), success);
    EXPECT_EQ(info.reason, reason_return);
    EXPECT_EQ(info.line, 5);
    ASSERT_EQ(target.continueRun(info, break_next_line, all, 5), success);
    EXPECT_EQ(info.line, 3);
    EXPECT_EQ(info.stackDepth, 1);
    ASSERT_EQ(target.continueRun(info, break_exception, all, 5), success);
    EXPECT_EQ(info.terminated, 1);
    EXPECT_FALSE(info.stackDepth.has_value());

    // Once the call has ended, a further CONTINUE answers at once.
    ASSERT_EQ(target.continueRun(info, break_exception, all, 5), success);
    EXPECT_EQ(info.terminated, 1);
    EXPECT_FALSE(done.get());
}

TEST_F(DebugTargetTest, StepIntoAndStepOutFollowTheCallDepth)
{
    auto done = runTarget(target);
    ASSERT_EQ(target.synchronize(info, all, 5), success);
    ASSERT_EQ(target.continueRun(info, break_next_line, all, 5), success);
    EXPECT_EQ(info.line, 2);
    EXPECT_EQ(info.stackDepth, 1);
    ASSERT_EQ(target.continueRun(info, break_any_call, all, 5), success);
    EXPECT_EQ(info.line, 3);
    EXPECT_EQ(info.stackDepth, 2);
    ASSERT_EQ(target.continueRun(info, break_any_return, all, 5), success);
    EXPECT_EQ(info.line, 3);
    EXPECT_EQ(info.stackDepth, 1);
    ASSERT_EQ(target.continueRun(info, 0, all, 5), success);
    EXPECT_EQ(info.terminated, 1);
    EXPECT_FALSE(done.get());
}

TEST_F(DebugTargetTest, AbortEndsTheCall)
{
    auto done = runTarget(target);
    ASSERT_EQ(target.synchronize(info, all, 5), success);
    ASSERT_EQ(target.continueRun(info, break_next_line, all, 5), success);
    ASSERT_EQ(target.continueRun(info, abort_execution, all, 5), success);
    EXPECT_EQ(info.terminated, 1);
    EXPECT_TRUE(done.get());
}

TEST_F(DebugTargetTest, BreakpointRequestsAreCheckedAndNumbersReused)
{
    EXPECT_EQ(setBreakpoint(1), -error_illegal_line);
    EXPECT_EQ(setBreakpoint(3), 1);
    EXPECT_EQ(setBreakpoint(4), 2);
    EXPECT_EQ(target.deleteBreakpoint(1), success);
    EXPECT_EQ(target.deleteBreakpoint(1), error_idle_breakpt);
    EXPECT_EQ(target.deleteBreakpoint(7), error_no_such_breakpt);
    EXPECT_EQ(setBreakpoint(5), 1);
    ProgramInfo missing;
    missing.nameSpace = 1;
    missing.name = "NOPE";
    int n = 0;
    EXPECT_EQ(target.setBreakpoint(missing, 3, n, [](const ProgramInfo&, int) { return true; },
                                   [](const ProgramInfo&) { return false; }),
              error_bad_handle);
}

TEST_F(DebugTargetTest, WaitsEndWithoutHanging)
{
    // Nothing runs: SYNCHRONIZE times out after its timeout.
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(target.synchronize(info, all, 1), error_timeout);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));

    // With debugging off nothing can come: an immediate answer.
    target.setDebugMode(false);
    EXPECT_EQ(target.synchronize(info, all, 60), error_timeout);

    // A debugger that is not attached is refused at once.
    target.detach();
    EXPECT_EQ(target.continueRun(info, 0, all, 60), error_communication);
}

TEST_F(DebugTargetTest, DetachReleasesAParkedTarget)
{
    auto done = runTarget(target);
    ASSERT_EQ(target.synchronize(info, all, 5), success);
    target.detach();
    ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_FALSE(done.get());
}

TEST_F(DebugTargetTest, AbortAnswersWithTheExitAtOnce)
{
    auto done = runTarget(target);
    ASSERT_EQ(target.synchronize(info, all, 5), success);
    ASSERT_EQ(target.continueRun(info, break_next_line, all, 5), success);
    // No End ever comes from the target: CONTINUE must not wait for one.
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(target.continueRun(info, abort_execution, all, 60), success);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
    EXPECT_EQ(info.terminated, 1);
    EXPECT_EQ(info.reason, reason_exit);
    ASSERT_TRUE(finished(done));
    EXPECT_TRUE(done.get());
}

TEST_F(DebugTargetTest, AbortOnTimeoutEndsTheCallForTheDebugger)
{
    target.setTargetTimeout(1);
    target.setTimeoutBehaviour(abort_on_timeout);
    auto done = runTarget(target);
    ASSERT_EQ(target.synchronize(info, all, 5), success);
    ASSERT_EQ(target.continueRun(info, break_next_line, all, 5), success);   // parked at line 2
    ASSERT_TRUE(finished(done));
    EXPECT_TRUE(done.get());
    ASSERT_EQ(target.synchronize(info, all, 5), success);
    EXPECT_EQ(info.terminated, 1);
}

TEST_F(DebugTargetTest, NodebugOnTimeoutSendsNoMoreStops)
{
    target.setTargetTimeout(1);
    target.setTimeoutBehaviour(nodebug_on_timeout);
    setBreakpoint(4);
    auto done = runTarget(target);
    ASSERT_EQ(target.synchronize(info, all, 5), success);   // the start; nobody continues
    ASSERT_TRUE(finished(done));                            // the breakpoint at 4 no longer stops it
    EXPECT_FALSE(done.get());
}

TEST_F(DebugTargetTest, CancelReachesAParkedTarget)
{
    std::atomic<bool> cancel{false};
    auto done = runTarget(target, [&cancel] { return cancel.load(); });
    ASSERT_EQ(target.synchronize(info, all, 5), success);
    cancel = true;
    ASSERT_TRUE(finished(done));
    EXPECT_TRUE(done.get());
    ASSERT_EQ(target.synchronize(info, all, 5), success);
    EXPECT_EQ(info.terminated, 1);
}

TEST_F(DebugTargetTest, ANewDebuggerIsNotHandedAnOldRunsExit)
{
    auto done = runTarget(target);
    ASSERT_EQ(target.synchronize(info, all, 5), success);
    target.detach();   // the target runs on to its end meanwhile
    ASSERT_TRUE(finished(done));
    target.attach();
    EXPECT_EQ(target.synchronize(info, all, 1), error_timeout);
    // The next call is the new debugger's, from its start.
    auto next = runTarget(target);
    ASSERT_EQ(target.synchronize(info, all, 5), success);
    EXPECT_EQ(info.reason, reason_interpreter_starting);
    ASSERT_EQ(target.continueRun(info, 0, all, 5), success);
    EXPECT_EQ(info.terminated, 1);
    ASSERT_TRUE(finished(next));
}

TEST_F(DebugTargetTest, TheEndComesBeforeTheNextCallsStart)
{
    // The debugged call ends and the next one (the worker's DEBUG_OFF) starts
    // before the debugger's CONTINUE has looked: it sees the end first.
    std::vector<Step> twoCalls = kProgram;
    twoCalls.push_back({EventKind::Start, 0, 0});
    twoCalls.push_back({EventKind::Line, 2, 1});
    twoCalls.push_back({EventKind::End, 0, 0});
    auto done = runTarget(target, {}, twoCalls);
    ASSERT_EQ(target.synchronize(info, all, 5), success);
    ASSERT_EQ(target.continueRun(info, 0, all, 5), success);
    EXPECT_EQ(info.terminated, 1);
    EXPECT_EQ(info.reason, reason_exit);
    ASSERT_EQ(target.synchronize(info, all, 5), success);
    EXPECT_EQ(info.reason, reason_interpreter_starting);
    ASSERT_EQ(target.continueRun(info, 0, all, 5), success);
    EXPECT_EQ(info.terminated, 1);
    ASSERT_TRUE(finished(done));
}

TEST_F(DebugTargetTest, BreakpointChecksRunOutsideTheRendezvousLock)
{
    // The checks compile units and run SQL; here they ask the target itself,
    // which would deadlock if they ran under its lock.
    std::promise<int> result;
    auto answer = result.get_future();
    std::thread([this, &result] {
        ProgramInfo p;
        p.nameSpace = namespace_pkgspec_or_toplevel;
        p.name = "P";
        p.owner = "DEMO";
        int number = 0;
        int status = target.setBreakpoint(
            p, 3, number, [this](const ProgramInfo&, int) { return !target.targetProgramRunning(); },
            [this](const ProgramInfo&) { return target.breakpoints().empty(); });
        result.set_value(status);
    }).detach();
    if (answer.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        // The target's lock is held for good: even the teardown would hang.
        std::fprintf(stderr, "deadlock: breakpoint checks ran under the target's lock\n");
        std::_Exit(3);
    }
    EXPECT_EQ(answer.get(), success);
}


// The debug session's one state through a whole debugged call and what
// ends it; a transition from an unexpected state changes nothing.
TEST_F(DebugTargetTest, TheSessionStateFollowsTheCall)
{
    using S = DebugTarget::State;
    EXPECT_EQ(target.state(), S::Armed);
    auto done = runTarget(target);
    ASSERT_EQ(target.synchronize(info, all, 5), success);
    EXPECT_EQ(target.state(), S::Parked);
    ASSERT_EQ(setBreakpoint(4), 1);
    ASSERT_EQ(target.continueRun(info, 0, all, 5), success);
    EXPECT_EQ(info.line, 4);
    EXPECT_EQ(target.state(), S::Parked);
    target.setDebugMode(false);   // DEBUG_OFF inside the call: it stays debugged to its end
    EXPECT_EQ(target.state(), S::Parked);
    ASSERT_EQ(target.continueRun(info, 0, all, 5), success);
    EXPECT_EQ(info.terminated, 1);
    ASSERT_TRUE(finished(done));
    EXPECT_EQ(target.state(), S::Idle);   // ... and then debug mode is off
    target.setDebugMode(true);
    EXPECT_EQ(target.state(), S::Armed);
    target.close();
    EXPECT_EQ(target.state(), S::Closing);
    target.setDebugMode(true);            // nothing reopens a closed session
    EXPECT_EQ(target.state(), S::Closing);
    // A call after the close is not debugged and reports nothing.
    auto after = runTarget(target);
    ASSERT_TRUE(finished(after));
    EXPECT_FALSE(after.get());
    EXPECT_EQ(target.synchronize(info, all, 30), error_timeout);   // at once: no event can come
}

TEST_F(DebugTargetTest, NodebugOnTimeoutReportsNothingAfterward)
{
    target.setTargetTimeout(1);
    target.setTimeoutBehaviour(nodebug_on_timeout);
    auto done = runTarget(target);
    ASSERT_EQ(target.synchronize(info, all, 5), success);   // the start; nobody continues
    ASSERT_TRUE(finished(done));
    EXPECT_EQ(target.state(), DebugTarget::State::Idle);
    // Neither the end of that call nor a later call is an event.
    auto later = runTarget(target);
    ASSERT_TRUE(finished(later));
    EXPECT_EQ(target.synchronize(info, all, 30), error_timeout);
    // DEBUG_ON again: the next call is debugged from its start.
    target.setDebugMode(true);
    auto next = runTarget(target);
    ASSERT_EQ(target.synchronize(info, all, 5), success);
    EXPECT_EQ(info.reason, reason_interpreter_starting);
    ASSERT_EQ(target.continueRun(info, 0, all, 5), success);
    EXPECT_EQ(info.terminated, 1);
    ASSERT_TRUE(finished(next));
}
