// test_edges.cpp - the engine's edges: input too deep to recurse into,
// transactions around implicit recompiles, number range, unit lifetimes.
#include "plsql_fixture.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>

namespace {

// Runs `f`; a hang ends the test program with a message instead of waiting
// for the suite's timeout.
void withinAMinute(const std::function<void()>& f)
{
    auto done = std::async(std::launch::async, f);
    if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        std::fprintf(stderr, "watchdog: no answer within a minute\n");
        std::_Exit(3);
    }
    done.get();
}

std::string repeat(const std::string& s, int n)
{
    std::string out;
    out.reserve(s.size() * n);
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

struct DeepCase {
    const char* name;
    std::string block;
};

class DeepInput : public PlsqlTest, public ::testing::WithParamInterface<DeepCase> {};

// Input nested or chained far past any real program is refused with an
// Oracle error; it must never exhaust the native stack.
TEST_P(DeepInput, IsRefusedWithAnOracleError)
{
    std::string e = error(GetParam().block);
    EXPECT_NE(e.find("PLS-00123"), std::string::npos) << e.substr(0, 300);
    EXPECT_EQ(error("BEGIN NULL; END;"), "");
}

const int kDeep = 40000;

const DeepCase kDeepCases[] = {
    {"plusChain", "DECLARE x NUMBER; BEGIN x := 1" + repeat("+1", kDeep) + "; END;"},
    {"concatChain", "DECLARE s VARCHAR2(100); BEGIN s := 'a'" + repeat("||'a'", kDeep) + "; END;"},
    {"timesChain", "DECLARE x NUMBER; BEGIN x := 1" + repeat("*1", kDeep) + "; END;"},
    {"andChain", "BEGIN IF TRUE" + repeat(" AND TRUE", kDeep) + " THEN NULL; END IF; END;"},
    {"orChain", "BEGIN IF FALSE" + repeat(" OR FALSE", kDeep) + " THEN NULL; END IF; END;"},
    {"compareChain", "BEGIN IF 1" + repeat(" = 1", kDeep) + " THEN NULL; END IF; END;"},
    {"powerChain", "DECLARE x NUMBER; BEGIN x := 1" + repeat("**1", kDeep) + "; END;"},
    {"parentheses", "DECLARE x NUMBER; BEGIN x := " + repeat("(", kDeep) + "1" + repeat(")", kDeep) + "; END;"},
    {"unaryMinus", "DECLARE x NUMBER; BEGIN x := " + repeat("- ", kDeep) + "1; END;"},
    {"nots", "BEGIN IF " + repeat("NOT ", kDeep) + "TRUE THEN NULL; END IF; END;"},
    {"blocks", repeat("BEGIN ", kDeep) + "NULL;" + repeat(" END;", kDeep)},
    {"routines", "DECLARE " + repeat("PROCEDURE p IS ", kDeep) + repeat("BEGIN NULL; END; ", kDeep) +
                     "BEGIN NULL; END;"},
    {"callArguments", "DECLARE x NUMBER; BEGIN x := " + repeat("ABS(", kDeep) + "1" + repeat(")", kDeep) + "; END;"},
};

INSTANTIATE_TEST_SUITE_P(Parser, DeepInput, ::testing::ValuesIn(kDeepCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Long chains that real programs write still compile and run.
TEST_F(PlsqlTest, LongOperatorChainsStillRun)
{
    run("DECLARE x NUMBER; s VARCHAR2(4000); BEGIN x := 0" + repeat("+1", 990) + "; s := ''" + repeat("||'a'", 990) +
        "; DBMS_OUTPUT.PUT_LINE(x || ' ' || LENGTH(s)); END;");
    EXPECT_EQ(output(), "990 990");
}

TEST_F(PlsqlTest, TooDeepStoredUnitRecordsItsErrorAndStaysUsable)
{
    std::string e = error("CREATE OR REPLACE FUNCTION deep RETURN NUMBER IS BEGIN RETURN 1" + repeat("+1", kDeep) +
                          "; END;");
    (void)e;
    auto errs = rows("SELECT text FROM user_errors WHERE name = 'DEEP'");
    ASSERT_FALSE(errs.empty());
    EXPECT_NE(errs[0].find("PLS-00123"), std::string::npos) << errs[0];
    EXPECT_EQ(error("BEGIN NULL; END;"), "");
}

// ---- number range and loop bounds -------------------------------------------------------

struct RangeCase {
    const char* name;
    const char* block;
    const char* expected;   // DBMS_OUTPUT, or the error's first line
};

class Range : public PlsqlTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(Range, FollowsOraclesLimits)
{
    std::string e = error(GetParam().block);
    std::string got = e.empty() ? output() : e.substr(0, e.find('\n'));
    EXPECT_EQ(got, GetParam().expected);
}

const RangeCase kRangeCases[] = {
    {"forEndsAtTheLargestInteger",
     "DECLARE n PLS_INTEGER := 0; BEGIN FOR i IN 2147483645..2147483647 LOOP n := n + 1; END LOOP; "
     "FOR i IN REVERSE -2147483648..-2147483646 LOOP n := n + 1; END LOOP; DBMS_OUTPUT.PUT_LINE(n); END;",
     "6"},
    {"forBoundPastPlsInteger", "BEGIN FOR i IN 2147483647..2147483648 LOOP NULL; END LOOP; END;",
     "ORA-01426: numeric overflow"},
    {"forBoundFarPastInt64", "BEGIN FOR i IN 9223372036854775806..9223372036854775807 LOOP NULL; END LOOP; END;",
     "ORA-01426: numeric overflow"},
    {"productOverflows", "DECLARE x NUMBER; BEGIN x := 1e100 * 1e100; END;", "ORA-01426: numeric overflow"},
    {"squaringOverflows", "DECLARE x NUMBER := 2; BEGIN LOOP x := x * x; END LOOP; END;",
     "ORA-01426: numeric overflow"},
    {"overflowIsCaught",
     "DECLARE x NUMBER := 1e125; BEGIN x := x * 10; EXCEPTION WHEN OTHERS THEN DBMS_OUTPUT.PUT_LINE(SQLCODE); END;",
     "-1426"},
    {"underflowIsZero", "DECLARE x NUMBER := 1e-100; BEGIN x := x * x; DBMS_OUTPUT.PUT_LINE(x); END;", "0"},
    {"hugeValuePrintsShort", "DECLARE x NUMBER := 9.99e125; BEGIN DBMS_OUTPUT.PUT_LINE(x); END;", "9.99E+125"},
    {"literalPastTheRange", "DECLARE x NUMBER; BEGIN x := 1e200; END;", "ORA-06550: line 1, column 30:"},
};

INSTANTIATE_TEST_SUITE_P(Numbers, Range, ::testing::ValuesIn(kRangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- implicit recompiles and the caller's transaction -------------------------------

class Recompile : public PlsqlTest {
protected:
    void SetUp() override
    {
        PlsqlTest::SetUp();
        run("CREATE TABLE edge_t (n NUMBER)");
        run("CREATE OR REPLACE PROCEDURE edge_base IS BEGIN NULL; END;");
        run("CREATE OR REPLACE PROCEDURE edge_caller IS BEGIN edge_base; END;");
        run("CREATE OR REPLACE PROCEDURE edge_base IS BEGIN NULL; END;");   // edge_caller is INVALID now
        ASSERT_EQ(status(), "INVALID");
    }
    std::string status() { return rows("SELECT status FROM user_objects WHERE object_name = 'EDGE_CALLER'").at(0); }
};

TEST_F(Recompile, OnFirstUseNeverCommitsTheCallersWork)
{
    run("INSERT INTO edge_t VALUES (1)");
    run("BEGIN edge_caller; END;");
    run("ROLLBACK");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM edge_t"), std::vector<std::string>{"0"});
    // The unit still runs, and its new state is recorded once it is used outside a transaction.
    run("BEGIN edge_caller; END;");
    EXPECT_EQ(status(), "VALID");
}

TEST_F(Recompile, OutsideATransactionIsRecordedAtOnce)
{
    run("BEGIN edge_caller; END;");
    EXPECT_EQ(status(), "VALID");
    auto other = server->logon("DEMO", "demo");
    std::vector<sandbox::BindVar> none;
    auto r = other->execute("SELECT status FROM user_objects WHERE object_name = 'EDGE_CALLER'", none);
    std::vector<sandbox::Value> row;
    ASSERT_TRUE(r.cursor && r.cursor->fetch(row));
    EXPECT_EQ(row[0].toText(), "VALID");
}

TEST_F(Recompile, InsideATransactionGoesWithItsCommit)
{
    run("INSERT INTO edge_t VALUES (1)");
    run("BEGIN edge_caller; END;");
    run("COMMIT");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM edge_t"), std::vector<std::string>{"1"});
    EXPECT_EQ(status(), "VALID");
}

} // namespace

// ---- unit lifetimes --------------------------------------------------------------------

#include "sandbox/plsql/engine_impl.h"
#include "sandbox/plsql/session_state.h"
#include "sandbox/session_impl.h"

namespace {

using sandbox::plsql::EngineImpl;

class UnitLifetime : public PlsqlTest {
protected:
    std::weak_ptr<const sandbox::plsql::Unit> cached(const std::string& name)
    {
        auto& impl = session->impl();
        auto* engine = static_cast<EngineImpl*>(sandbox::plsql::plsqlSession(impl).engine);
        return engine->findUnit(impl, "DEMO", name).unit;
    }
};

// Units that call each other (or themselves) are freed once replaced, and
// a call running in the old version finishes in it.
TEST_F(UnitLifetime, RecursiveUnitsAreFreedWhenReplaced)
{
    const std::string ping = "CREATE OR REPLACE PROCEDURE life_ping(n NUMBER) IS BEGIN IF n > 0 THEN life_pong(n - 1); "
                             "END IF; END;";
    run("CREATE OR REPLACE PROCEDURE life_pong(n NUMBER) IS BEGIN NULL; END;");
    run(ping);
    run("CREATE OR REPLACE PROCEDURE life_pong(n NUMBER) IS BEGIN IF n > 0 THEN life_ping(n - 1); END IF; END;");
    run("CREATE OR REPLACE FUNCTION life_fact(n NUMBER) RETURN NUMBER IS BEGIN IF n < 2 THEN RETURN 1; END IF; "
        "RETURN n * life_fact(n - 1); END;");
    run("DECLARE v NUMBER; BEGIN life_ping(5); v := life_fact(5); DBMS_OUTPUT.PUT_LINE(v); END;");
    EXPECT_EQ(output(), "120");
    auto oldPing = cached("LIFE_PING"), oldPong = cached("LIFE_PONG"), oldFact = cached("LIFE_FACT");
    ASSERT_FALSE(oldPing.expired());
    ASSERT_FALSE(oldFact.expired());
    for (int round = 0; round < 3; ++round) {
        run(ping);
        run("CREATE OR REPLACE FUNCTION life_fact(n NUMBER) RETURN NUMBER IS BEGIN IF n < 2 THEN RETURN 1; END IF; "
            "RETURN n * life_fact(n - 1); END;");
        run("DECLARE v NUMBER; BEGIN life_ping(5); v := life_fact(6); DBMS_OUTPUT.PUT_LINE(v); END;");
        EXPECT_EQ(output(), "720");
    }
    EXPECT_TRUE(oldPing.expired());
    EXPECT_TRUE(oldPong.expired());
    EXPECT_TRUE(oldFact.expired());
}

} // namespace

// ---- one server's registries are its own ---------------------------------------------------

namespace {

TEST_F(PlsqlTest, DebugSessionsOfOneServerAreNotSeenByAnother)
{
    std::vector<sandbox::BindVar> b = outBinds({"id"});
    run("BEGIN :id := DBMS_DEBUG.INITIALIZE; END;", b);
    std::string id = b[0].value.toText();
    ASSERT_FALSE(id.empty());

    auto otherServer = sandbox::openSandbox();
    auto stranger = otherServer->logon("DEMO", "demo");
    std::vector<sandbox::BindVar> in(1);
    in[0].name = "id";
    in[0].value = sandbox::Value::string(id);
    try {
        stranger->execute("BEGIN DBMS_DEBUG.ATTACH_SESSION(:id); END;", in);
        ADD_FAILURE() << "a session of another server attached";
    } catch (const sandbox::OraError& e) {
        EXPECT_NE(std::string(e.what()).find("TARGET_ERROR"), std::string::npos) << e.what();
    }
    // A debugger on the same server still attaches.
    auto debugger = server->logon("DEMO", "demo");
    EXPECT_NO_THROW(debugger->execute("BEGIN DBMS_DEBUG.ATTACH_SESSION(:id); DBMS_DEBUG.DETACH_SESSION; END;", in));
    run("BEGIN DBMS_DEBUG.DEBUG_OFF; END;");
}

// INITIALIZE again while debug mode is on ends the first debug session: the
// session's probe is never left pointing at a freed one.
TEST_F(PlsqlTest, InitializeAgainInDebugModeLeavesNoDanglingProbe)
{
    std::vector<sandbox::BindVar> b = outBinds({"id", "id2"});
    // The second INITIALIZE runs in the call after DEBUG_ON armed the first
    // probe; a debugged call without a debugger would wait for one, so it
    // all happens in one call.
    std::string block = "BEGIN :id := DBMS_DEBUG.INITIALIZE; DBMS_DEBUG.DEBUG_ON; :id2 := DBMS_DEBUG.INITIALIZE; END;";
    withinAMinute([&] { run(block, b); });
    EXPECT_NE(b[0].value.toText(), b[1].value.toText());
    // Runs undebugged and uses no freed probe.
    withinAMinute([&] {
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(error("DECLARE v NUMBER := 1; BEGIN v := v + 1; END;"), "");
        // Switched on and off within one call: the next call is not debugged either.
        run("BEGIN DBMS_DEBUG.DEBUG_ON; DBMS_DEBUG.DEBUG_OFF; END;");
        EXPECT_EQ(error("BEGIN NULL; END;"), "");
    });
}

// SET_TIMEOUT before DEBUG_ON is kept: a debugged call that no debugger
// comes for waits that long, not the default hour.
TEST_F(PlsqlTest, SetTimeoutBeforeDebugOnIsKept)
{
    std::vector<sandbox::BindVar> b = outBinds({"id"});
    run("DECLARE t BINARY_INTEGER; BEGIN :id := DBMS_DEBUG.INITIALIZE; t := DBMS_DEBUG.SET_TIMEOUT(1); "
        "DBMS_DEBUG.DEBUG_ON; END;",
        b);
    withinAMinute([&] { EXPECT_EQ(error("BEGIN NULL; END;"), ""); });   // waits a second at its start
    withinAMinute([&] { run("BEGIN DBMS_DEBUG.DEBUG_OFF; END;"); });
    EXPECT_EQ(error("BEGIN NULL; END;"), "");
}

} // namespace
