// test_debug_traces.cpp - DBMS_DEBUG driven as a debugger does, over real
// PL/SQL: each case is a program, the break flags of each CONTINUE and the
// stop each one lands on (line, depth, reason, program), as a trace table.
#include "plsql_fixture.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

// DBMS_DEBUG's break flags and reasons (as the package's constants name them).
constexpr int kException = 2, kAnyCall = 12, kNextLine = 32, kHandler = 2048;

struct TraceCase {
    const char* name;
    std::vector<const char*> setup;   // statements run first (CREATE ...)
    const char* block;                // the debugged call
    std::vector<int> flags;           // one CONTINUE each
    std::vector<std::string> stops;   // "line@depth reason NAME[.ENTRYPOINT]", or "end"
    const char* breakTrigger = nullptr;   // a breakpoint set first, in this trigger's body
    int breakLine = 0;
};

class DebugTrace : public PlsqlTest, public ::testing::WithParamInterface<TraceCase> {
protected:
    // Runs `block` on the debugger session; returns the named integer and text outputs.
    std::vector<std::string> debuggerCall(const std::string& block, std::vector<sandbox::BindVar>& binds)
    {
        debugger->execute(block, binds);
        std::vector<std::string> out;
        for (const auto& b : binds)
            out.push_back(b.value.toText());
        return out;
    }

    std::string cont(int flags)
    {
        auto b = outBinds({"line", "depth", "reason", "term", "name", "entry"});
        b.insert(b.begin(), sandbox::BindVar{});
        b[0].name = "flags";
        b[0].value = sandbox::Value::integer(flags);
        auto v = debuggerCall("DECLARE info DBMS_DEBUG.RUNTIME_INFO; r BINARY_INTEGER; BEGIN "
                              "r := DBMS_DEBUG.CONTINUE(info, :flags, DBMS_DEBUG.info_getStackDepth + "
                              "DBMS_DEBUG.info_getLineInfo); :line := info.line#; :depth := info.stackdepth; "
                              ":reason := info.reason; :term := info.terminated; :name := info.program.name; "
                              ":entry := info.program.entrypointname; END;",
                              b);
        if (v[4] == "1")
            return "end";
        return v[1] + "@" + v[2] + " " + v[3] + (v[5].empty() ? "" : " " + v[5]) + (v[6].empty() ? "" : "." + v[6]);
    }

    std::unique_ptr<sandbox::Session> debugger;
};

TEST_P(DebugTrace, StopsWhereOracleStops)
{
    const TraceCase& c = GetParam();
    for (const char* s : c.setup)
        run(s);
    std::vector<sandbox::BindVar> id = outBinds({"id"});
    run("BEGIN :id := DBMS_DEBUG.INITIALIZE; DBMS_DEBUG.DEBUG_ON; END;", id);
    debugger = server->logon("DEMO", "demo");

    // The target: the debugged call, then DEBUG_OFF (after the debugger detached).
    std::promise<void> detached;
    auto detachedNow = detached.get_future().share();
    auto target = std::async(std::launch::async, [this, &c, detachedNow] {
        std::string e = error(c.block);
        detachedNow.wait_for(std::chrono::seconds(60));
        run("BEGIN DBMS_DEBUG.DEBUG_OFF; END;");
        return e;
    });
    std::vector<sandbox::BindVar> attach(1);
    attach[0].name = "id";
    attach[0].value = id[0].value;
    debugger->execute("DECLARE info DBMS_DEBUG.RUNTIME_INFO; r BINARY_INTEGER; BEGIN "
                      "DBMS_DEBUG.ATTACH_SESSION(:id); r := DBMS_DEBUG.SYNCHRONIZE(info, 0); END;",
                      attach);
    if (c.breakTrigger) {
        auto b = outBinds({"status"});
        b.insert(b.begin(), {sandbox::BindVar{}, sandbox::BindVar{}});
        b[0].name = "unit";
        b[0].value = sandbox::Value::string(c.breakTrigger);
        b[1].name = "line";
        b[1].value = sandbox::Value::integer(c.breakLine);
        auto v = debuggerCall("DECLARE p DBMS_DEBUG.PROGRAM_INFO; n BINARY_INTEGER; BEGIN "
                              "p.namespace := DBMS_DEBUG.namespace_trigger; p.name := :unit; p.owner := 'DEMO'; "
                              ":status := DBMS_DEBUG.SET_BREAKPOINT(p, :line, n); END;",
                              b);
        EXPECT_EQ(v[2], "0") << "SET_BREAKPOINT status";
    }
    std::vector<std::string> stops;
    for (int f : c.flags) {
        stops.push_back(cont(f));
        if (stops.back() == "end")
            break;
    }
    std::vector<sandbox::BindVar> none;
    debugger->execute("BEGIN DBMS_DEBUG.DETACH_SESSION; END;", none);
    detached.set_value();
    if (target.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        std::fprintf(stderr, "watchdog: the target never finished\n");
        std::_Exit(3);
    }
    target.get();
    EXPECT_EQ(stops, c.stops);
}

const char* const kRaiser = "CREATE OR REPLACE PROCEDURE trace_raiser(n NUMBER) IS\n"
                            "  v NUMBER;\n"
                            "BEGIN\n"
                            "  v := 10 / n;\n"
                            "END;";

// A trigger's lines count from its DECLARE / BEGIN; the procedure's INSERT
// (line 3) fires it.
const char* const kTraceTrigger = "CREATE OR REPLACE TRIGGER trace_trg\n"
                                  "BEFORE INSERT ON trace_t FOR EACH ROW\n"
                                  "BEGIN\n"
                                  "  :new.m := :new.n * 2;\n"
                                  "  IF :new.m > 10 THEN\n"
                                  "    :new.m := 10;\n"
                                  "  END IF;\n"
                                  "END;";
const char* const kTraceFill = "CREATE OR REPLACE PROCEDURE trace_fill IS\n"
                               "BEGIN\n"
                               "  INSERT INTO trace_t (n) VALUES (1);\n"
                               "  NULL;\n"
                               "END;";

const TraceCase kTraces[] = {
    {"unhandledErrorInTheBlock",
     {},
     "DECLARE\n  v NUMBER := 0;\nBEGIN\n  v := 1 / v;\nEND;",
     {kException, kException},
     {"4@1 11", "end"}},
    {"exceptionInACalledProcedure",
     {kRaiser},
     "BEGIN\n  trace_raiser(0);\nEXCEPTION\n  WHEN ZERO_DIVIDE THEN\n    NULL;\nEND;",
     {kException, kHandler, kNextLine},
     {"4@2 11 TRACE_RAISER", "5@1 16", "end"}},
    {"stepIntoAndOut",
     {kRaiser},
     "BEGIN\n  trace_raiser(5);\n  trace_raiser(2);\nEND;",
     {kNextLine, kAnyCall, kNextLine, kNextLine, kNextLine},
     {"2@1 9", "4@2 9 TRACE_RAISER", "5@2 9 TRACE_RAISER", "3@1 9", "end"}},
    {"loopPasses",
     {},
     "DECLARE\n  s NUMBER := 0;\nBEGIN\n  FOR i IN 1..2 LOOP\n    s := s + i;\n  END LOOP;\nEND;",
     {kNextLine, kNextLine, kNextLine, kNextLine, kNextLine, kNextLine, kNextLine},
     {"2@1 9", "4@1 9", "5@1 9", "4@1 9", "5@1 9", "end"}},
    {"functionCalledFromSql",
     {"CREATE OR REPLACE FUNCTION trace_twice(n NUMBER) RETURN NUMBER IS\nBEGIN\n  RETURN n * 2;\nEND;"},
     "DECLARE\n  v NUMBER;\nBEGIN\n  SELECT trace_twice(4) INTO v FROM dual;\n  v := v + 1;\nEND;",
     {kNextLine, kAnyCall, kNextLine, kNextLine, kNextLine},
     {"4@1 9", "3@2 9 TRACE_TWICE", "4@2 9 TRACE_TWICE", "5@1 9", "end"}},
    {"packageOnFirstUse",
     {"CREATE OR REPLACE PACKAGE trace_pkg IS\n  g NUMBER := 5;\n  PROCEDURE p;\nEND;",
      "CREATE OR REPLACE PACKAGE BODY trace_pkg IS\n  PROCEDURE p IS\n  BEGIN\n    g := g + 1;\n  END;\n"
      "BEGIN\n  g := g * 2;\nEND;"},
     "BEGIN\n  trace_pkg.p;\nEND;",
     {kAnyCall, kAnyCall, kAnyCall, kAnyCall, kAnyCall, kAnyCall},
     {"2@1 9", "2@2 9 TRACE_PKG", "7@2 9 TRACE_PKG", "4@2 9 TRACE_PKG", "5@2 9 TRACE_PKG", "end"}},
    {"nestedSubprogramHasAnEntryPoint",
     {"CREATE OR REPLACE PROCEDURE trace_outer IS\n  PROCEDURE inner IS\n  BEGIN\n    NULL;\n  END;\nBEGIN\n"
      "  inner;\nEND;"},
     "BEGIN\n  trace_outer;\nEND;",
     {kAnyCall, kAnyCall, kAnyCall, kAnyCall},
     {"2@1 9", "7@2 9 TRACE_OUTER", "4@3 9 TRACE_OUTER.INNER", "5@3 9 TRACE_OUTER.INNER"}},
    {"triggerFiredByAProcedure",
     {"CREATE TABLE trace_t (n NUMBER, m NUMBER)", kTraceTrigger, kTraceFill},
     "BEGIN\n  trace_fill;\nEND;",
     {kAnyCall, kAnyCall, kAnyCall, kAnyCall, kAnyCall, kAnyCall, kAnyCall},
     {"2@1 9", "3@2 9 TRACE_FILL", "2@3 9 TRACE_TRG", "3@3 9 TRACE_TRG", "6@3 9 TRACE_TRG", "4@2 9 TRACE_FILL",
      "5@2 9 TRACE_FILL"}},
    {"breakpointInATriggerBody",
     {"CREATE TABLE trace_t (n NUMBER, m NUMBER)", kTraceTrigger, kTraceFill},
     "BEGIN\n  trace_fill;\nEND;",
     {0, 0},
     {"3@3 3 TRACE_TRG", "end"},
     "TRACE_TRG",
     3},
};

INSTANTIATE_TEST_SUITE_P(Dbms, DebugTrace, ::testing::ValuesIn(kTraces),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
