// test_probe.cpp - the debug probe (events, frames, variables), executable
// lines, and cancellation of a running statement.
#include "plsql_fixture.h"

#include "sandbox/plsql/debug_hook.h"
#include "sandbox/plsql/engine_impl.h"
#include "sandbox/plsql/plsql_engine.h"
#include "sandbox/plsql/session_state.h"
#include "sandbox/session_impl.h"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

using namespace sandbox::plsql;

const char* eventName(DebugEvent e)
{
    switch (e) {
    case DebugEvent::Start: return "start";
    case DebugEvent::Line: return "line";
    case DebugEvent::Call: return "call";
    case DebugEvent::Return: return "return";
    case DebugEvent::Exception: return "exception";
    case DebugEvent::Handler: return "handler";
    case DebugEvent::End: return "end";
    }
    return "?";
}

// Records every event as "event name:line@depth", and the value of V_TOTAL when asked.
class Recorder : public DebugHook {
public:
    std::vector<std::string> events;
    std::vector<std::string> values;

    Action onEvent(DebugContext& ctx) override
    {
        DebugFrame f = ctx.frame(ctx.depth());
        std::string unit = f.name.empty() ? "block" : f.name;
        events.push_back(std::string(eventName(ctx.event())) + " " + unit + ":" + std::to_string(f.line) + "@" +
                         std::to_string(ctx.depth()));
        if (ctx.event() == DebugEvent::Line && f.name == "SUMMER") {
            DebugValue v = ctx.value(ctx.depth(), "v_total");
            values.push_back(v.status == DebugValueStatus::IsNull ? "null" : v.text);
        }
        return Action::Continue;
    }
};

TEST_F(PlsqlTest, ProbeReportsLinesCallsAndReturnsWithVariables)
{
    run("CREATE OR REPLACE FUNCTION summer(n NUMBER) RETURN NUMBER IS\n"
        "  v_total NUMBER := 0;\n"
        "BEGIN\n"
        "  FOR i IN 1..n LOOP v_total := v_total + i; END LOOP;\n"
        "  RETURN v_total;\n"
        "END;");
    auto recorder = std::make_shared<Recorder>();
    Recorder& rec = *recorder;
    plsqlSession(session->impl()).debugHook = recorder;
    run("DECLARE\n  x NUMBER;\nBEGIN\n  x := summer(2);\nEND;");
    plsqlSession(session->impl()).debugHook = nullptr;
    EXPECT_EQ(rec.events,
              (std::vector<std::string>{"start block:1@1", "line block:4@1", "call SUMMER:1@2", "line SUMMER:2@2",
                                        "line SUMMER:4@2", "line SUMMER:4@2", "line SUMMER:4@2", "line SUMMER:5@2",
                                        "return SUMMER:6@2", "end block:5@1"}));
    EXPECT_EQ(rec.values, (std::vector<std::string>{"null", "0", "0", "1", "3"}));
}

TEST_F(PlsqlTest, ProbeStopsOnLoopAndElsifLinesEachPass)
{
    auto recorder = std::make_shared<Recorder>();
    Recorder& rec = *recorder;
    plsqlSession(session->impl()).debugHook = recorder;
    run("DECLARE\n  v NUMBER := 0;\nBEGIN\n  FOR i IN 1..2 LOOP\n    IF i = 5 THEN\n      v := 1;\n"
        "    ELSIF i = 2 THEN\n      v := 2;\n    END IF;\n  END LOOP;\nEND;");
    plsqlSession(session->impl()).debugHook = nullptr;
    EXPECT_EQ(rec.events, (std::vector<std::string>{"start block:1@1", "line block:2@1", "line block:4@1",
                                                    "line block:5@1", "line block:7@1", "line block:4@1",
                                                    "line block:5@1", "line block:7@1", "line block:8@1",
                                                    "end block:11@1"}));
}

TEST_F(PlsqlTest, ProbeReportsExceptionsAndHandlers)
{
    auto recorder = std::make_shared<Recorder>();
    Recorder& rec = *recorder;
    plsqlSession(session->impl()).debugHook = recorder;
    run("DECLARE\n  v NUMBER;\nBEGIN\n  v := 1 / 0;\nEXCEPTION\n  WHEN ZERO_DIVIDE THEN\n    v := 0;\nEND;");
    plsqlSession(session->impl()).debugHook = nullptr;
    EXPECT_EQ(rec.events, (std::vector<std::string>{"start block:1@1", "line block:4@1", "exception block:4@1",
                                                    "handler block:7@1", "end block:8@1"}));
}

TEST_F(PlsqlTest, LineMapListsExecutableLines)
{
    auto m = unitLineMap(session->impl(), "DEMO", "GET_GRADE", "FUNCTION");
    ASSERT_TRUE(m.found);
    EXPECT_EQ(m.lines, (std::set<int>{4, 8, 11, 12}));   // statements, and the END line
    EXPECT_EQ(m.maxLine, 12);
    EXPECT_FALSE(unitLineMap(session->impl(), "DEMO", "NO_SUCH_UNIT", "").found);
}

// The line count comes with the compiled unit, not from ALL_SOURCE: it must
// still be the stored source's after a replace, for each part of a package;
// a type the unit is not stored as finds nothing (-1 below).
TEST_F(PlsqlTest, LineMapCountsTheStoredSourceLines)
{
    run("CREATE OR REPLACE PACKAGE lm_pkg IS\n  PROCEDURE p;\nEND;");
    run("CREATE OR REPLACE PACKAGE BODY lm_pkg IS\n  PROCEDURE p IS\n  BEGIN\n    NULL;\n  END;\n"
        "BEGIN\n  NULL;\nEND;");
    run("CREATE OR REPLACE PROCEDURE lm_proc IS\nBEGIN\n  NULL;\nEND;");
    run("CREATE OR REPLACE PROCEDURE lm_proc IS\nBEGIN\n  NULL;\n  NULL;\n  NULL;\nEND;");
    struct Case {
        const char* name;
        const char* type;
        int maxLine;
    };
    const Case cases[] = {
        {"LM_PKG", "PACKAGE", 3},     {"LM_PKG", "PACKAGE BODY", 8}, {"LM_PKG", "", 3},
        {"LM_PROC", "PROCEDURE", 6},  {"LM_PROC", "", 6},            {"LM_PROC", "PACKAGE BODY", -1},
        {"LM_PROC", "FUNCTION", -1},  {"GET_GRADE", "FUNCTION", 12},
    };
    for (const Case& c : cases) {
        auto m = unitLineMap(session->impl(), "DEMO", c.name, c.type);
        EXPECT_EQ(m.found, c.maxLine >= 0) << c.name << " " << c.type;
        if (m.found) {
            EXPECT_EQ(m.maxLine, c.maxLine) << c.name << " " << c.type;
        }
    }
}

struct CancelCase {
    const char* name;
    const char* block;
};

class Cancel : public PlsqlTest, public ::testing::WithParamInterface<CancelCase> {};

// Tells when the program has reached its loop.
class StartedProbe : public DebugHook {
public:
    std::atomic<bool> started{false};
    Action onEvent(DebugContext& ctx) override
    {
        if (ctx.event() == DebugEvent::Line)
            started = true;
        return Action::Continue;
    }
};

TEST_P(Cancel, StopsAnEndlessLoopWithOra01013)
{
    auto started = std::make_shared<StartedProbe>();
    StartedProbe& probe = *started;
    plsqlSession(session->impl()).debugHook = started;
    std::promise<std::string> done;
    auto result = done.get_future();
    std::thread worker([&] { done.set_value(error(GetParam().block)); });
    // Cancel only once the statement runs (a cancel before it is not kept);
    // the watchdog keeps cancelling so that a missed one fails, never hangs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!probe.started && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(probe.started) << "the block never started";
    session->cancel();
    bool endedAtOnce = result.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    while (result.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
        session->cancel();
    worker.join();
    plsqlSession(session->impl()).debugHook = nullptr;
    EXPECT_TRUE(endedAtOnce) << "the first cancel was lost";
    EXPECT_EQ(result.get(), "ORA-01013: user requested cancel of current operation");
    EXPECT_EQ(error("BEGIN NULL; END;"), "");
}

const CancelCase kCancelCases[] = {
    {"plainLoop", "BEGIN LOOP NULL; END LOOP; END;"},
    {"handlerInside", "DECLARE n NUMBER := 0; BEGIN LOOP BEGIN n := n + 1; EXCEPTION WHEN OTHERS THEN NULL; END; "
                      "END LOOP; END;"},
};

INSTANTIATE_TEST_SUITE_P(Interpreter, Cancel, ::testing::ValuesIn(kCancelCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// The compiled unit the server's cache holds for that name, as a session sees it.
const void* cachedUnit(sandbox::Session& s, const std::string& name)
{
    auto& impl = s.impl();
    auto* engine = static_cast<EngineImpl*>(plsqlSession(impl).engine);
    return engine ? engine->findUnit(impl, "DEMO", name).unit.get() : nullptr;
}

// Sessions on different threads share the server's compiled units: each
// finds the very units the first session compiled, none compiles its own.
TEST_F(PlsqlTest, SessionsOnThreadsShareCompiledUnits)
{
    run("BEGIN DBMS_OUTPUT.PUT_LINE(factorial(10) + payroll.monthly_cost(10) + NVL(get_grade(1500), 0)); END;");
    const std::vector<std::string> names{"FACTORIAL", "PAYROLL", "GET_GRADE"};
    std::vector<const void*> compiled;
    for (const auto& n : names)
        compiled.push_back(cachedUnit(*session, n));
    ASSERT_NE(compiled[0], nullptr);
    std::vector<std::thread> threads;
    std::vector<std::string> results(3);
    std::vector<std::vector<const void*>> seen(3);
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([this, t, &results, &seen, &names] {
            auto s = server->logon("DEMO", "demo");
            for (int k = 0; k < 50; ++k) {
                std::vector<sandbox::BindVar> b(1);
                b[0].name = "r";
                b[0].mode = sandbox::BindMode::Out;
                b[0].type = sandbox::BindType::Number;
                s->execute("BEGIN :r := factorial(10) + payroll.monthly_cost(10) + NVL(get_grade(1500), 0); END;", b);
                results[t] = b[0].value.toText();
            }
            for (const auto& n : names)
                seen[t].push_back(cachedUnit(*s, n));
        });
    }
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(results[t], "3637553");
        EXPECT_EQ(seen[t], compiled) << "session " << t << " has units of its own";
    }
}

} // namespace

namespace {

// Records events as "event unit:line@depth"; at an exception, also the value of INNER_V there.
class RaiseRecorder : public DebugHook {
public:
    std::vector<std::string> events;

    Action onEvent(DebugContext& ctx) override
    {
        DebugFrame f = ctx.frame(ctx.depth());
        std::string e = std::string(eventName(ctx.event())) + " " + (f.name.empty() ? "block" : f.name) + ":" +
                        std::to_string(f.line) + "@" + std::to_string(ctx.depth());
        if (ctx.event() == DebugEvent::Exception) {
            DebugValue v = ctx.value(ctx.depth(), "inner_v");
            e += v.status == DebugValueStatus::Ok ? " inner_v=" + v.text : " inner_v?";
        }
        if (ctx.event() != DebugEvent::Line)
            events.push_back(e);
        return Action::Continue;
    }
};

struct RaiseCase {
    const char* name;
    const char* block;
    std::vector<std::string> events;   // every event but Line
};

class RaiseSite : public PlsqlTest, public ::testing::WithParamInterface<RaiseCase> {
protected:
    void SetUp() override
    {
        PlsqlTest::SetUp();
        run("CREATE OR REPLACE PROCEDURE raiser IS\n"
            "  a NUMBER := 1;\n"
            "BEGIN\n"
            "  DECLARE\n"
            "    inner_v NUMBER := 42;\n"
            "  BEGIN\n"
            "    a := a / 0;\n"
            "  END;\n"
            "END;");
        run("CREATE OR REPLACE PROCEDURE relay IS\nBEGIN\n  raiser;\nEND;");
    }
};

// An exception is reported once, where it is raised, with the raising
// block's variables still readable, whether or not anything handles it.
TEST_P(RaiseSite, ReportsTheExceptionWhereItIsRaised)
{
    auto recorder = std::make_shared<RaiseRecorder>();
    RaiseRecorder& rec = *recorder;
    plsqlSession(session->impl()).debugHook = recorder;
    error(GetParam().block);
    plsqlSession(session->impl()).debugHook = nullptr;
    EXPECT_EQ(rec.events, GetParam().events);
}

const RaiseCase kRaiseCases[] = {
    {"unhandledInTheBlock", "DECLARE\n  inner_v NUMBER := 7;\nBEGIN\n  inner_v := inner_v / 0;\nEND;",
     {"start block:1@1", "exception block:4@1 inner_v=7", "end block:4@1"}},
    {"unhandledInDeclarations", "DECLARE\n  v NUMBER := 1 / 0;\nBEGIN\n  NULL;\nEND;",
     {"start block:1@1", "exception block:2@1 inner_v?", "end block:2@1"}},
    {"handledByTheCaller", "BEGIN\n  relay;\nEXCEPTION\n  WHEN ZERO_DIVIDE THEN\n    NULL;\nEND;",
     {"start block:1@1", "call RELAY:1@2", "call RAISER:1@3", "exception RAISER:7@3 inner_v=42",
      "handler block:5@1", "end block:6@1"}},
    {"unhandledThroughCalls", "BEGIN\n  relay;\nEND;",
     {"start block:1@1", "call RELAY:1@2", "call RAISER:1@3", "exception RAISER:7@3 inner_v=42", "end block:2@1"}},
    {"reraised", "BEGIN\n  relay;\nEXCEPTION\n  WHEN OTHERS THEN\n    RAISE;\nEND;",
     {"start block:1@1", "call RELAY:1@2", "call RAISER:1@3", "exception RAISER:7@3 inner_v=42",
      "handler block:5@1", "exception block:5@1 inner_v?", "end block:5@1"}},
};

INSTANTIATE_TEST_SUITE_P(Probe, RaiseSite, ::testing::ValuesIn(kRaiseCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// Records the lines of Line events in one stored unit.
class LineRecorder : public DebugHook {
public:
    std::string unit;
    std::set<int> lines;
    Action onEvent(DebugContext& ctx) override
    {
        DebugFrame f = ctx.frame(ctx.depth());
        if (ctx.event() == DebugEvent::Line && f.name == unit)
            lines.insert(f.line);
        return Action::Continue;
    }
};

// The line map a debugger sets breakpoints by and the lines the probe
// reports come from two places: every line the probe reports must be in the
// map, and a program that runs every branch reports every line of the map
// (the END line is reported as the return, not as a line).
TEST_F(PlsqlTest, LineEventsAndTheLineMapAgree)
{
    run("CREATE OR REPLACE PROCEDURE lines_all(p NUMBER) IS\n"   // 1
        "  v NUMBER := 0;\n"                                     // 2
        "  w NUMBER;\n"                                          // 3
        "BEGIN\n"                                                // 4
        "  IF p = 1 THEN\n"                                      // 5
        "    v := 1;\n"                                          // 6
        "  ELSIF p = 2 THEN\n"                                   // 7
        "    v := 2;\n"                                          // 8
        "  ELSE\n"                                               // 9
        "    v := 3;\n"                                          // 10
        "  END IF;\n"                                            // 11
        "  CASE\n"                                               // 12
        "    WHEN p = 1 THEN\n"                                  // 13
        "      w := 1;\n"                                        // 14
        "    WHEN p = 2 THEN\n"                                  // 15
        "      w := 2;\n"                                        // 16
        "    ELSE\n"                                             // 17
        "      w := 3;\n"                                        // 18
        "  END CASE;\n"                                          // 19
        "  FOR i IN 1..2 LOOP\n"                                 // 20
        "    v := v + i;\n"                                      // 21
        "  END LOOP;\n"                                          // 22
        "END;");                                                 // 23
    auto rec = std::make_shared<LineRecorder>();
    rec->unit = "LINES_ALL";
    plsqlSession(session->impl()).debugHook = rec;
    run("BEGIN lines_all(1); lines_all(2); lines_all(3); END;");
    plsqlSession(session->impl()).debugHook = nullptr;
    auto m = unitLineMap(session->impl(), "DEMO", "LINES_ALL", "PROCEDURE");
    ASSERT_TRUE(m.found);
    std::set<int> mapped = m.lines;
    mapped.erase(23);   // the END: a Return event
    EXPECT_EQ(rec->lines, mapped);
    EXPECT_TRUE(m.lines.count(13) && m.lines.count(15));   // the CASE arms
}

} // namespace
