// test_debug_replace.cpp - DDL on a unit that a debugged call is stopped in:
// it waits for the call (as Oracle's library cache lock), ends in ORA-04021
// when the call does not end in time, and a breakpoint set on the old
// definition is stale afterwards.
#include "debug_session.h"

#include "sandbox/plsql/library_cache.h"
#include "sandbox/plsql/session_state.h"
#include "sandbox/session_impl.h"

#include <chrono>
#include <future>
#include <string>
#include <vector>

namespace {

const char* const kProc = "CREATE OR REPLACE PROCEDURE dr_proc IS\n"
                          "  v NUMBER := 0;\n"
                          "BEGIN\n"
                          "  v := v + 1;\n"
                          "  v := v + 2;\n"
                          "END;";
const char* const kOther = "CREATE OR REPLACE PROCEDURE dr_other IS\nBEGIN\n  NULL;\nEND;";

class DebugReplace : public DebugSessionTest {
protected:
    void SetUp() override
    {
        DebugSessionTest::SetUp();
        run(kProc);
        run(kOther);
        other = server->logon("DEMO", "demo");
        startTarget("BEGIN\n  dr_proc;\nEND;");
        ASSERT_EQ(cont(kBreakAnyCall), "2@1 9");
        ASSERT_EQ(cont(kBreakAnyCall), "2@2 6 DR_PROC");
    }

    // Runs DDL on the third session on a thread of its own: its error text.
    std::future<std::string> ddl(const std::string& statement)
    {
        return std::async(std::launch::async, [this, statement] {
            std::vector<sandbox::BindVar> none;
            try {
                other->execute(statement, none);
            } catch (const sandbox::OraError& e) {
                return std::string(e.what());
            }
            return std::string();
        });
    }

    int breakpointCall(const char* call, int number)
    {
        auto b = outBinds({"s"});
        b.emplace_back();
        b.back().name = "n";
        b.back().value = sandbox::Value::integer(number);
        return std::stoi(debuggerCall(std::string("BEGIN :s := DBMS_DEBUG.") + call + "(:n); END;", b)[0]);
    }

    int setBreakpoint(int line)
    {
        auto b = outBinds({"s", "n"});
        b.emplace_back();
        b.back().name = "line";
        b.back().value = sandbox::Value::integer(line);
        auto v = debuggerCall("DECLARE h DBMS_DEBUG.PROGRAM_INFO; n BINARY_INTEGER; BEGIN h.name := 'DR_PROC'; "
                              "h.owner := 'DEMO'; h.namespace := 1; :s := DBMS_DEBUG.SET_BREAKPOINT(h, :line, n); "
                              ":n := n; END;",
                              b);
        return v[0] == "0" ? std::stoi(v[1]) : -std::stoi(v[0]);
    }

    std::unique_ptr<sandbox::Session> other;
};

TEST_F(DebugReplace, ReplacingTheUnitWaitsForTheCallAndItsBreakpointsGoStale)
{
    int first = setBreakpoint(5), second = setBreakpoint(4);
    ASSERT_EQ(first, 1);
    ASSERT_EQ(second, 2);
    auto replaced = ddl(std::string(kProc).replace(std::string(kProc).find("v + 2"), 5, "v + 3"));
    // While the call is stopped in the unit, the replace does not go through.
    EXPECT_NE(replaced.wait_for(std::chrono::milliseconds(300)), std::future_status::ready);
    // Its breakpoints still hold meanwhile.
    EXPECT_EQ(cont(0), "4@2 3 DR_PROC");
    EXPECT_EQ(cont(0), "5@2 3 DR_PROC");
    EXPECT_EQ(cont(0), "end");
    ASSERT_EQ(replaced.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(replaced.get(), "");
    EXPECT_EQ(breakpointCall("DISABLE_BREAKPOINT", first), 15);   // error_stale_breakpt
    EXPECT_EQ(breakpointCall("ENABLE_BREAKPOINT", first), 15);
    EXPECT_EQ(breakpointCall("DELETE_BREAKPOINT", first), 15);
    EXPECT_EQ(breakpointCall("DELETE_BREAKPOINT", first), 14);    // deleted all the same: idle now
    EXPECT_EQ(breakpointCall("DELETE_BREAKPOINT", second), 15);
    // One set on the new definition is an ordinary breakpoint.
    EXPECT_EQ(breakpointCall("DELETE_BREAKPOINT", setBreakpoint(4)), 0);
}

TEST_F(DebugReplace, DdlGivesUpWithOra04021WhileTheCallStaysStopped)
{
    sandbox::plsql::plsqlSession(session->impl()).libraryCache->setLockTimeout(std::chrono::milliseconds(200));
    int bp = setBreakpoint(5);
    struct Case {
        const char* statement;
        const char* error;   // "" = goes through at once
    };
    const Case cases[] = {
        {kProc, "ORA-04021: timeout occurred while waiting to lock object DEMO.DR_PROC"},
        {"ALTER PROCEDURE dr_proc COMPILE", "ORA-04021: timeout occurred while waiting to lock object DEMO.DR_PROC"},
        {"DROP PROCEDURE dr_proc", "ORA-04021: timeout occurred while waiting to lock object DEMO.DR_PROC"},
        {kOther, ""},   // a unit the call is not in
        {"CREATE PROCEDURE dr_proc IS BEGIN NULL; END;", "ORA-00955: name is already used by an existing object"},
    };
    for (const Case& c : cases) {
        auto f = ddl(c.statement);
        ASSERT_EQ(f.wait_for(std::chrono::seconds(60)), std::future_status::ready) << c.statement;
        EXPECT_EQ(f.get(), c.error) << c.statement;
    }
    // Nothing changed: the breakpoint holds and the call runs on.
    EXPECT_EQ(cont(0), "5@2 3 DR_PROC");
    EXPECT_EQ(cont(0), "end");
    EXPECT_EQ(breakpointCall("DELETE_BREAKPOINT", bp), 0);
    EXPECT_EQ(finish(), "");
}

} // namespace
