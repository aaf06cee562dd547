// test_debug_calls.cpp - DBMS_DEBUG's listing calls in their table forms
// (PRINT_BACKTRACE, SHOW_BREAKPOINTS, chosen by the type of the OUT
// argument), GET_LINE_MAP in every namespace, and the documented constants.
#include "debug_session.h"

#include <string>
#include <vector>

namespace {

const char* const kCallee = "CREATE OR REPLACE PACKAGE dc_pkg IS\n"
                            "  PROCEDURE p(n NUMBER);\n"
                            "END;";
const char* const kCalleeBody = "CREATE OR REPLACE PACKAGE BODY dc_pkg IS\n"
                                "  PROCEDURE p(n NUMBER) IS\n"
                                "    v NUMBER;\n"
                                "  BEGIN\n"
                                "    v := n * 2;\n"
                                "  END;\n"
                                "END;";
const char* const kProc = "CREATE OR REPLACE PROCEDURE dc_proc IS\n"
                          "BEGIN\n"
                          "  dc_pkg.p(1);\n"
                          "  dc_pkg.p(2);\n"
                          "END;";

using DebugCalls = DebugSessionTest;

TEST_F(DebugCalls, BacktraceTableListsFramesOldestFirst)
{
    run(kCallee);
    run(kCalleeBody);
    run(kProc);
    startTarget("BEGIN\n  dc_proc;\nEND;");
    ASSERT_EQ(cont(kBreakAnyCall), "2@1 9");
    ASSERT_EQ(cont(kBreakAnyCall), "3@2 6 DC_PROC");
    ASSERT_EQ(cont(kBreakAnyCall), "5@3 6 DC_PKG");
    auto v = ask("DECLARE bt DBMS_DEBUG.BACKTRACE_TABLE; l VARCHAR2(400); BEGIN "
                 "DBMS_DEBUG.PRINT_BACKTRACE(bt); "
                 "FOR i IN 1 .. bt.COUNT LOOP l := l || i || ':' || NVL(bt(i).name, '-') || '/' || bt(i).owner || "
                 "'/' || bt(i).namespace || '/' || bt(i).libunittype || '/' || bt(i).line# || ';'; END LOOP; "
                 ":frames := l; END;",
                 {"frames"});
    EXPECT_EQ(v[0], "1:-//0/0/2;2:DC_PROC/DEMO/1/7/3;3:DC_PKG/DEMO/2/11/5;");
    // The listing form stays as it was, one line per frame.
    auto listing = ask("DECLARE l VARCHAR2(400); BEGIN DBMS_DEBUG.PRINT_BACKTRACE(l); :l := l; END;", {"l"});
    EXPECT_EQ(listing[0], "1: anonymous block line 2\n2: DEMO.DC_PROC line 3\n3: DEMO.DC_PKG line 5\n");
}

TEST_F(DebugCalls, BreakpointTablesAreIndexedByBreakpointNumber)
{
    run(kCallee);
    run(kCalleeBody);
    run(kProc);
    startTarget("BEGIN\n  dc_proc;\nEND;");
    auto set = [this](const char* name, int nameSpace, int line) {
        auto b = outBinds({"status", "number"});
        b.emplace_back();
        b.back().name = "name";
        b.back().value = sandbox::Value::string(name);
        b.emplace_back();
        b.back().name = "ns";
        b.back().value = sandbox::Value::integer(nameSpace);
        b.emplace_back();
        b.back().name = "line";
        b.back().value = sandbox::Value::integer(line);
        auto v = debuggerCall("DECLARE h DBMS_DEBUG.PROGRAM_INFO; n BINARY_INTEGER; BEGIN h.name := :name; "
                              "h.owner := 'DEMO'; h.namespace := :ns; "
                              ":status := DBMS_DEBUG.SET_BREAKPOINT(h, :line, n); :number := n; END;",
                              b);
        return v[0] + "#" + v[1];
    };
    EXPECT_EQ(set("DC_PROC", 1, 3), "0#1");
    EXPECT_EQ(set("DC_PKG", 2, 5), "0#2");
    EXPECT_EQ(set("DC_PROC", 1, 4), "0#3");
    auto del = ask("BEGIN :s := DBMS_DEBUG.DELETE_BREAKPOINT(1); :d := DBMS_DEBUG.DISABLE_BREAKPOINT(3); END;",
                   {"s", "d"});
    EXPECT_EQ(del, (std::vector<std::string>{"0", "0"}));
    const char* describe = "l := NULL; i := t.FIRST; WHILE i IS NOT NULL LOOP l := l || i || ':' || t(i).name || "
                           "'/' || t(i).line# || '/' || t(i).status || ';'; i := t.NEXT(i); END LOOP; ";
    auto one = ask(std::string("DECLARE t DBMS_DEBUG.BREAKPOINT_TABLE; i BINARY_INTEGER; l VARCHAR2(400); BEGIN "
                               "DBMS_DEBUG.SHOW_BREAKPOINTS(t); ") +
                       describe + ":l := l; END;",
                   {"l"});
    EXPECT_EQ(one[0], "2:DC_PKG/5/1;3:DC_PROC/4/5;");
    auto two = ask(std::string("DECLARE t DBMS_DEBUG.BREAKPOINT_TABLE; d DBMS_DEBUG.INDEX_TABLE; i BINARY_INTEGER; "
                               "l VARCHAR2(400); BEGIN DBMS_DEBUG.SHOW_BREAKPOINTS(t, d); ") +
                       describe + ":l := l; :d := d.COUNT; END;",
                   {"l", "d"});
    EXPECT_EQ(two, (std::vector<std::string>{"2:DC_PKG/5/1;3:DC_PROC/4/5;", "0"}));
    auto listing = ask("DECLARE l VARCHAR2(400); BEGIN DBMS_DEBUG.SHOW_BREAKPOINTS(l); :l := l; END;", {"l"});
    EXPECT_EQ(listing[0], "2: DEMO.DC_PKG line 5\n3: DEMO.DC_PROC line 4\n");
}

// GET_LINE_MAP finds stored units by namespace: a unit that is not there
// (in that namespace) is a bad handle; one that is there but does not
// compile has no debug information.
TEST_F(DebugCalls, LineMapAnswersByNamespace)
{
    run(kCallee);
    run(kCalleeBody);
    run(kProc);
    run("CREATE OR REPLACE PROCEDURE dc_broken IS\nBEGIN\n  no_such_thing;\nEND;");
    run("CREATE OR REPLACE PACKAGE dc_half IS\n  PROCEDURE p;\nEND;");
    run("CREATE OR REPLACE PACKAGE BODY dc_half IS\n  PROCEDURE p IS\n  BEGIN\n    nothing_here;\n  END;\nEND;");
    run("CREATE OR REPLACE PACKAGE dc_spec_only IS\n  g NUMBER;\nEND;");
    struct Case {
        const char* name;
        int nameSpace;           // -1: NULL
        std::string expected;    // "status" or "0:maxline"
    };
    const std::string bad = "16", noInfo = "2";
    const Case cases[] = {
        {"DC_PROC", 1, "0:5"},       {"DC_PROC", -1, "0:5"},     {"DC_PROC", 2, bad},
        {"DC_PROC", 0, bad},         {"DC_PROC", 3, bad},        {"DC_PROC", 255, bad},
        {"DC_PKG", 1, "0:3"},        {"DC_PKG", 2, "0:7"},       {"DC_PKG", 0, bad},
        {"DC_SPEC_ONLY", 1, "0:3"},  {"DC_SPEC_ONLY", 2, bad},
        {"NO_SUCH_UNIT", 1, bad},    {"NO_SUCH_UNIT", 2, bad},   {"NO_SUCH_UNIT", -1, bad},
        {"NO_SUCH_UNIT", 0, bad},    {"NO_SUCH_UNIT", 3, bad},   {"NO_SUCH_UNIT", 255, bad},
        {"DC_BROKEN", 1, noInfo},    {"DC_BROKEN", 2, bad},
        {"DC_HALF", 1, "0:3"},       {"DC_HALF", 2, noInfo},
    };
    for (const Case& c : cases) {
        auto b = outBinds({"status", "max"});
        b.emplace_back();
        b.back().name = "name";
        b.back().value = sandbox::Value::string(c.name);
        b.emplace_back();
        b.back().name = "ns";
        if (c.nameSpace >= 0)
            b.back().value = sandbox::Value::integer(c.nameSpace);
        run("DECLARE h DBMS_DEBUG.PROGRAM_INFO; m BINARY_INTEGER; e BINARY_INTEGER; lm RAW(4000); BEGIN "
            "h.name := :name; h.owner := 'DEMO'; h.namespace := :ns; "
            ":status := DBMS_DEBUG.GET_LINE_MAP(h, m, e, lm); :max := m; END;",
            b);
        std::string got = b[0].value.toText();
        if (got == "0")
            got += ":" + b[1].value.toText();
        EXPECT_EQ(got, c.expected) << c.name << " namespace " << c.nameSpace;
    }
}

TEST_F(DebugCalls, DocumentedConstantsHaveOraclesValues)
{
    const std::pair<const char*, int> constants[] = {
        {"error_illegal_value", 5},     {"error_illegal_null", 6},     {"error_value_malformed", 7},
        {"error_pbrun_mismatch", 9},    {"error_no_rph", 10},          {"error_name_incomplete", 11},
        {"error_probe_invalid", 20},    {"error_upierr", 21},          {"error_noasync", 22},
        {"error_nologon", 23},          {"error_reinit", 24},          {"error_unrecognized", 25},
        {"error_synch", 26},            {"error_deferred", 27},        {"error_incompatible", 30},
        {"reason_oer_breakpoint", 26},  {"breakpoint_status_active2", 2}, {"breakpoint_status_remote", 8},
    };
    for (auto [name, value] : constants) {
        auto b = outBinds({"v"});
        run(std::string("BEGIN :v := DBMS_DEBUG.") + name + "; END;", b);
        EXPECT_EQ(b[0].value.toText(), std::to_string(value)) << name;
    }
}

// SET_TIMEOUT bounds the debugger session's own waits too: a SYNCHRONIZE
// with no call coming answers error_timeout after it, not after an hour.
TEST_F(DebugCalls, SetTimeoutBoundsTheDebuggersWait)
{
    std::vector<sandbox::BindVar> id = outBinds({"id"});
    run("BEGIN :id := DBMS_DEBUG.INITIALIZE; DBMS_DEBUG.DEBUG_ON; END;", id);
    debugger = server->logon("DEMO", "demo");
    auto waited = std::async(std::launch::async, [this, &id] {
        std::vector<sandbox::BindVar> b = outBinds({"t", "s"});
        b.emplace_back();
        b.back().name = "id";
        b.back().value = id[0].value;
        debugger->execute("DECLARE info DBMS_DEBUG.RUNTIME_INFO; BEGIN DBMS_DEBUG.ATTACH_SESSION(:id); "
                          ":t := DBMS_DEBUG.SET_TIMEOUT(1); :s := DBMS_DEBUG.SYNCHRONIZE(info, 0); "
                          "DBMS_DEBUG.DETACH_SESSION; END;",
                          b);
        return b[0].value.toText() + "/" + b[1].value.toText();
    });
    if (waited.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        std::fprintf(stderr, "watchdog: SYNCHRONIZE ignored the debugger's SET_TIMEOUT\n");
        std::_Exit(3);
    }
    EXPECT_EQ(waited.get(), "1/31");   // error_timeout
    run("BEGIN DBMS_DEBUG.DEBUG_OFF; END;");
}

} // namespace
