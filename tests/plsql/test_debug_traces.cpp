// test_debug_traces.cpp - DBMS_DEBUG driven as a debugger does, over real
// PL/SQL: each case is a program, the break flags of each CONTINUE and the
// stop each one lands on (line, depth, reason, program), as a trace table.
#include "debug_session.h"

#include <string>
#include <vector>

namespace {

constexpr int kException = kBreakException, kAnyCall = kBreakAnyCall, kNextLine = kBreakNextLine,
              kHandler = kBreakHandler;

struct TraceCase {
    const char* name;
    std::vector<const char*> setup;   // statements run first (CREATE ...)
    const char* block;                // the debugged call
    std::vector<int> flags;           // one CONTINUE each
    std::vector<std::string> stops;   // "line@depth reason NAME[.ENTRYPOINT]", or "end"
    const char* breakTrigger = nullptr;   // a breakpoint set first, in this trigger's body
    int breakLine = 0;
};

class DebugTrace : public DebugSessionTest, public ::testing::WithParamInterface<TraceCase> {};

TEST_P(DebugTrace, StopsWhereOracleStops)
{
    const TraceCase& c = GetParam();
    for (const char* s : c.setup)
        run(s);
    startTarget(c.block);
    if (c.breakTrigger) {
        constexpr int kNamespaceTrigger = 3;   // DBMS_DEBUG.namespace_trigger
        const std::string set = setBreakpoint(c.breakTrigger, kNamespaceTrigger, c.breakLine);
        EXPECT_EQ(set.substr(0, set.find('#')), "0") << "SET_BREAKPOINT status";
    }
    std::vector<std::string> stops;
    for (int f : c.flags) {
        stops.push_back(cont(f));
        if (stops.back() == "end")
            break;
    }
    finish();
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
     {"2@1 9", "4@2 6 TRACE_RAISER", "5@2 9 TRACE_RAISER", "3@1 9", "end"}},
    {"loopPasses",
     {},
     "DECLARE\n  s NUMBER := 0;\nBEGIN\n  FOR i IN 1..2 LOOP\n    s := s + i;\n  END LOOP;\nEND;",
     {kNextLine, kNextLine, kNextLine, kNextLine, kNextLine, kNextLine, kNextLine},
     {"2@1 9", "4@1 9", "5@1 9", "4@1 9", "5@1 9", "end"}},
    {"functionCalledFromSql",
     {"CREATE OR REPLACE FUNCTION trace_twice(n NUMBER) RETURN NUMBER IS\nBEGIN\n  RETURN n * 2;\nEND;"},
     "DECLARE\n  v NUMBER;\nBEGIN\n  SELECT trace_twice(4) INTO v FROM dual;\n  v := v + 1;\nEND;",
     {kNextLine, kAnyCall, kNextLine, kNextLine, kNextLine},
     {"4@1 9", "3@2 6 TRACE_TWICE", "4@2 9 TRACE_TWICE", "5@1 9", "end"}},
    {"packageOnFirstUse",
     {"CREATE OR REPLACE PACKAGE trace_pkg IS\n  g NUMBER := 5;\n  PROCEDURE p;\nEND;",
      "CREATE OR REPLACE PACKAGE BODY trace_pkg IS\n  PROCEDURE p IS\n  BEGIN\n    g := g + 1;\n  END;\n"
      "BEGIN\n  g := g * 2;\nEND;"},
     "BEGIN\n  trace_pkg.p;\nEND;",
     {kAnyCall, kAnyCall, kAnyCall, kAnyCall, kAnyCall, kAnyCall},
     {"2@1 9", "2@2 20 TRACE_PKG", "7@2 9 TRACE_PKG", "4@2 6 TRACE_PKG", "5@2 9 TRACE_PKG", "end"}},
    {"nestedSubprogramHasAnEntryPoint",
     {"CREATE OR REPLACE PROCEDURE trace_outer IS\n  PROCEDURE inner IS\n  BEGIN\n    NULL;\n  END;\nBEGIN\n"
      "  inner;\nEND;"},
     "BEGIN\n  trace_outer;\nEND;",
     {kAnyCall, kAnyCall, kAnyCall, kAnyCall},
     {"2@1 9", "7@2 6 TRACE_OUTER", "4@3 6 TRACE_OUTER.INNER", "5@3 9 TRACE_OUTER.INNER"}},
    // Each call of a recursive subprogram is entered anew; a loop's next
    // pass in a subprogram is a line, not an entry.
    {"recursionEntersEachCall",
     {"CREATE OR REPLACE PROCEDURE trace_down(n NUMBER) IS\nBEGIN\n  IF n > 0 THEN\n    trace_down(n - 1);\n"
      "  END IF;\nEND;"},
     "BEGIN\n  trace_down(1);\nEND;",
     {kAnyCall, kAnyCall, kAnyCall, kAnyCall, kAnyCall, kAnyCall, kAnyCall, kAnyCall},
     {"2@1 9", "3@2 6 TRACE_DOWN", "4@2 9 TRACE_DOWN", "3@3 6 TRACE_DOWN", "6@3 9 TRACE_DOWN", "6@2 9 TRACE_DOWN",
      "end"}},
    {"loopInACalledProcedure",
     {"CREATE OR REPLACE PROCEDURE trace_loop IS\n  s NUMBER := 0;\nBEGIN\n  FOR i IN 1..2 LOOP\n    s := s + i;\n"
      "  END LOOP;\nEND;"},
     "BEGIN\n  trace_loop;\nEND;",
     {kAnyCall, kAnyCall, kAnyCall, kAnyCall, kAnyCall, kAnyCall, kAnyCall, kAnyCall, kAnyCall},
     {"2@1 9", "2@2 6 TRACE_LOOP", "4@2 9 TRACE_LOOP", "5@2 9 TRACE_LOOP", "4@2 9 TRACE_LOOP", "5@2 9 TRACE_LOOP",
      "7@2 9 TRACE_LOOP", "end"}},
    {"triggerFiredByAProcedure",
     {"CREATE TABLE trace_t (n NUMBER, m NUMBER)", kTraceTrigger, kTraceFill},
     "BEGIN\n  trace_fill;\nEND;",
     {kAnyCall, kAnyCall, kAnyCall, kAnyCall, kAnyCall, kAnyCall, kAnyCall},
     {"2@1 9", "3@2 6 TRACE_FILL", "2@3 6 TRACE_TRG", "3@3 9 TRACE_TRG", "6@3 9 TRACE_TRG", "4@2 9 TRACE_FILL",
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
