// test_transactions.cpp - autonomous transactions seen from the caller and
// from another session.
#include "plsql_fixture.h"

namespace {

class Autonomous : public PlsqlTest {
protected:
    void SetUp() override
    {
        PlsqlTest::SetUp();
        run("CREATE TABLE log_t (msg VARCHAR2(100))");
        run("CREATE TABLE work_t (n NUMBER)");
        run("CREATE OR REPLACE PROCEDURE log_it(p VARCHAR2) IS PRAGMA AUTONOMOUS_TRANSACTION; "
            "BEGIN INSERT INTO log_t VALUES (p); COMMIT; END;");
        other = server->logon("DEMO", "demo");
    }

    std::string count(sandbox::Session& s, const std::string& table)
    {
        std::vector<sandbox::BindVar> none;
        auto r = s.execute("SELECT COUNT(*) FROM " + table, none);
        std::vector<sandbox::Value> row;
        return r.cursor && r.cursor->fetch(row) ? row[0].toText() : "?";
    }

    std::unique_ptr<sandbox::Session> other;
};

TEST_F(Autonomous, CommitOfAnIdleCallerIsSeenByOtherSessionsAtOnce)
{
    run("BEGIN log_it('a'); END;");
    EXPECT_EQ(count(*other, "log_t"), "1");
}

TEST_F(Autonomous, CommitOutlivesTheCallersRollbackAndLeavesItsWorkAlone)
{
    run("BEGIN INSERT INTO work_t VALUES (1); log_it('b'); INSERT INTO work_t VALUES (2); END;");
    EXPECT_EQ(count(*session, "work_t"), "2");
    run("ROLLBACK");
    EXPECT_EQ(count(*session, "work_t"), "0");
    EXPECT_EQ(count(*session, "log_t"), "1");
    EXPECT_EQ(count(*other, "log_t"), "1");
}

TEST_F(Autonomous, AnErrorInsideRollsBackItsWorkAndPropagatesUnchanged)
{
    run("CREATE OR REPLACE PROCEDURE fail_it IS PRAGMA AUTONOMOUS_TRANSACTION; "
        "BEGIN INSERT INTO log_t VALUES ('x'); RAISE_APPLICATION_ERROR(-20005, 'stop'); END;");
    run("INSERT INTO work_t VALUES (1)");
    std::string e = error("BEGIN fail_it; END;");
    EXPECT_EQ(e.rfind("ORA-20005: stop", 0), 0u) << e;
    EXPECT_EQ(count(*session, "log_t"), "0");
    EXPECT_EQ(count(*session, "work_t"), "1");
    run("COMMIT");
    EXPECT_EQ(count(*other, "work_t"), "1");
}

TEST_F(Autonomous, NestedAutonomousCommitSurvivesTheOuterOnesRollback)
{
    run("CREATE OR REPLACE PROCEDURE outer_it IS PRAGMA AUTONOMOUS_TRANSACTION; "
        "BEGIN INSERT INTO work_t VALUES (7); log_it('inner'); ROLLBACK; END;");
    run("BEGIN outer_it; END;");
    EXPECT_EQ(count(*session, "work_t"), "0");
    EXPECT_EQ(count(*other, "log_t"), "1");
}

TEST_F(Autonomous, RollbackToASavepointKeepsLaterAutonomousCommits)
{
    run("BEGIN INSERT INTO work_t VALUES (1); SAVEPOINT s1; INSERT INTO work_t VALUES (2); log_it('c'); "
        "ROLLBACK TO s1; END;");
    EXPECT_EQ(count(*session, "work_t"), "1");
    EXPECT_EQ(count(*session, "log_t"), "1");
    run("ROLLBACK");
    EXPECT_EQ(count(*other, "log_t"), "1");
    EXPECT_EQ(count(*other, "work_t"), "0");
}

} // namespace
