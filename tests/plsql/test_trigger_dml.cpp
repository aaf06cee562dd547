// test_trigger_dml.cpp - what a DML statement may see of its own table while
// its rows change (Oracle's mutating-table rule, for row triggers and for
// the functions the statement calls), and statement-level atomicity: a
// statement that fails after changing rows leaves no trace, and the work
// before it stays.
#include "plsql_fixture.h"

namespace {

struct MutatingCase {
    const char* name;
    const char* trigger;     // on mu_t, or "" for none
    const char* statement;   // against mu_t, which holds ids 1 and 2
    const char* error;       // the first line of its error, "" for none
};

// MU_COUNT reads mu_t; MU_TOUCH changes it.
const MutatingCase kMutating[] = {
    {"rowTriggerReadingOnUpdate",
     "BEFORE UPDATE ON mu_t FOR EACH ROW DECLARE n NUMBER; BEGIN SELECT COUNT(*) INTO n FROM mu_t; END;",
     "UPDATE mu_t SET v = 0", "ORA-04091: table DEMO.MU_T is mutating, trigger/function may not see it"},
    {"rowTriggerReadingOnDelete", "AFTER DELETE ON mu_t FOR EACH ROW BEGIN dbms_output.put_line(mu_count); END;",
     "DELETE FROM mu_t WHERE id = 1", "ORA-04091: table DEMO.MU_T is mutating, trigger/function may not see it"},
    {"rowTriggerChangingOnInsertSelect", "AFTER INSERT ON mu_t FOR EACH ROW BEGIN mu_touch; END;",
     "INSERT INTO mu_t SELECT 3, 0 FROM dual", "ORA-04091: table DEMO.MU_T is mutating, trigger/function may not see it"},
    {"rowTriggerOnSingleRowInsertValues",
     "BEFORE INSERT ON mu_t FOR EACH ROW BEGIN :new.v := mu_count; END;", "INSERT INTO mu_t VALUES (3, NULL)", ""},
    {"statementTriggerReadsAndChanges",
     "AFTER DELETE ON mu_t DECLARE n NUMBER; BEGIN SELECT COUNT(*) INTO n FROM mu_t; mu_touch; END;",
     "DELETE FROM mu_t WHERE id = 2", ""},
    {"autonomousRowTrigger",
     "BEFORE UPDATE ON mu_t FOR EACH ROW DECLARE PRAGMA AUTONOMOUS_TRANSACTION; n NUMBER; BEGIN "
     "SELECT COUNT(*) INTO n FROM mu_t; END;",
     "UPDATE mu_t SET v = 2", ""},
    {"functionInUpdate", "", "UPDATE mu_t SET v = mu_count()",
     "ORA-04091: table DEMO.MU_T is mutating, trigger/function may not see it"},
    {"functionInDeleteWhere", "", "DELETE FROM mu_t WHERE id > mu_count()",
     "ORA-04091: table DEMO.MU_T is mutating, trigger/function may not see it"},
    {"functionInInsertSelect", "", "INSERT INTO mu_t SELECT 3, mu_count() FROM dual",
     "ORA-04091: table DEMO.MU_T is mutating, trigger/function may not see it"},
    {"functionInSingleRowInsertValues", "", "INSERT INTO mu_t VALUES (3, mu_count())", ""},
    {"functionInQuery", "", "SELECT mu_count() FROM mu_t", ""},
    {"ownSubqueryOfTheStatement", "", "UPDATE mu_t SET v = (SELECT COUNT(*) FROM mu_t)", ""},
};

class MutatingTables : public PlsqlTest, public ::testing::WithParamInterface<MutatingCase> {};

TEST_P(MutatingTables, FollowOraclesRule)
{
    const MutatingCase& c = GetParam();
    run("CREATE TABLE mu_t (id NUMBER, v NUMBER)");
    run("INSERT INTO mu_t VALUES (1, 10)");
    run("INSERT INTO mu_t VALUES (2, 20)");
    run("CREATE FUNCTION mu_count RETURN NUMBER IS n NUMBER; BEGIN SELECT COUNT(*) INTO n FROM mu_t; RETURN n; END;");
    run("CREATE PROCEDURE mu_touch IS BEGIN UPDATE mu_t SET v = v WHERE id = 1; END;");
    if (*c.trigger)
        run(std::string("CREATE TRIGGER mu_trg ") + c.trigger);
    run("COMMIT");
    std::string err = error(c.statement);
    EXPECT_EQ(err.substr(0, err.find('\n')), c.error);
    if (*c.error) {
        // The rule's error undoes the statement and nothing else.
        EXPECT_EQ(rows("SELECT id || ':' || v FROM mu_t ORDER BY id"), (std::vector<std::string>{"1:10", "2:20"}));
        // Where the error arose, then (for a trigger) the trigger that ran it.
        EXPECT_NE(err.find("ORA-06512: at \"DEMO."), std::string::npos) << err;
        if (*c.trigger) {
            EXPECT_NE(err.find("ORA-04088: error during execution of trigger 'DEMO.MU_TRG'"), std::string::npos) << err;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Plsql, MutatingTables, ::testing::ValuesIn(kMutating),
                         [](const auto& info) { return std::string(info.param.name); });

struct AtomicCase {
    const char* name;
    const char* setup;       // after at_t (ids 1, 2) and at_log exist; "" for none
    const char* statement;   // fails after changing rows
    const char* error;       // first line of its error
};

const AtomicCase kAtomic[] = {
    {"returningTooManyRowsInABlock", "",
     "DECLARE x NUMBER; BEGIN UPDATE at_t SET v = v + 1 RETURNING v INTO x; END;",
     "ORA-01422: exact fetch returns more than requested number of rows"},
    {"returningTooManyRowsDynamic", "",
     "DECLARE x NUMBER; BEGIN EXECUTE IMMEDIATE 'DELETE FROM at_t RETURNING v INTO :x' RETURNING INTO x; END;",
     "ORA-01422: exact fetch returns more than requested number of rows"},
    {"functionFailingOnTheSecondRow",
     "CREATE FUNCTION at_f(n NUMBER) RETURN NUMBER IS BEGIN IF n > 1 THEN RAISE_APPLICATION_ERROR(-20001, 'no'); "
     "END IF; RETURN n; END;",
     "UPDATE at_t SET v = at_f(id)", "ORA-20001: no"},
    {"mergeWhoseInsertTriggerFails",
     "CREATE TRIGGER at_trg BEFORE INSERT ON at_t FOR EACH ROW BEGIN RAISE_APPLICATION_ERROR(-20002, 'no'); END;",
     "MERGE INTO at_t t USING (SELECT level id FROM dual CONNECT BY level <= 3) s ON (t.id = s.id) "
     "WHEN MATCHED THEN UPDATE SET t.v = 0 WHEN NOT MATCHED THEN INSERT VALUES (s.id, 0)",
     "ORA-20002: no"},
    {"insertAllWhoseSecondTableTriggerFails",
     "CREATE TRIGGER at_trg BEFORE INSERT ON at_log FOR EACH ROW BEGIN IF :new.id > 0 THEN "
     "RAISE_APPLICATION_ERROR(-20003, 'no'); END IF; END;",
     "INSERT ALL INTO at_t VALUES (id, 0) INTO at_log VALUES (id) SELECT 7 id FROM dual", "ORA-20003: no"},
    {"mergeSourceMatchingATargetRowTwice", "",
     "MERGE INTO at_t t USING (SELECT 1 id FROM dual UNION ALL SELECT 1 FROM dual) s ON (t.id = s.id) "
     "WHEN MATCHED THEN UPDATE SET t.v = 0",
     "ORA-30926: unable to get a stable set of rows in the source tables"},
    {"mergeSourceMatchingTwiceWithTriggers",
     "CREATE TRIGGER at_trg AFTER UPDATE ON at_t FOR EACH ROW BEGIN INSERT INTO at_log VALUES (:new.id); END;",
     "MERGE INTO at_t t USING (SELECT 1 id FROM dual UNION ALL SELECT 1 FROM dual) s ON (t.id = s.id) "
     "WHEN MATCHED THEN UPDATE SET t.v = 0",
     "ORA-30926: unable to get a stable set of rows in the source tables"},
};

class StatementAtomicity : public PlsqlTest, public ::testing::WithParamInterface<AtomicCase> {};

TEST_P(StatementAtomicity, AFailedStatementLeavesNoTraceAndKeepsEarlierWork)
{
    const AtomicCase& c = GetParam();
    run("CREATE TABLE at_t (id NUMBER, v NUMBER)");
    run("CREATE TABLE at_log (id NUMBER)");
    run("INSERT INTO at_t VALUES (1, 10)");
    run("INSERT INTO at_t VALUES (2, 20)");
    if (*c.setup)
        run(c.setup);
    run("INSERT INTO at_log VALUES (0)");   // earlier work of the same transaction
    std::string err = error(c.statement);
    EXPECT_EQ(err.substr(0, err.find('\n')), c.error);
    EXPECT_EQ(rows("SELECT id || ':' || v FROM at_t ORDER BY id"), (std::vector<std::string>{"1:10", "2:20"}));
    EXPECT_EQ(rows("SELECT id FROM at_log"), (std::vector<std::string>{"0"}));
}

INSTANTIATE_TEST_SUITE_P(Plsql, StatementAtomicity, ::testing::ValuesIn(kAtomic),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlsqlTest, MergeAndInsertAllFireTheRowTriggersOfWhatTheyDo)
{
    run("CREATE TABLE mg_t (id NUMBER, v NUMBER)");
    run("CREATE TABLE mg_u (id NUMBER)");
    run("CREATE TABLE mg_log (what VARCHAR2(40))");
    run("INSERT INTO mg_t VALUES (1, 10)");
    run("INSERT INTO mg_t VALUES (2, 20)");
    run("CREATE TRIGGER mg_row AFTER INSERT OR UPDATE OR DELETE ON mg_t FOR EACH ROW DECLARE w VARCHAR2(40); BEGIN "
        "IF INSERTING THEN w := 'I ' || :new.id; ELSIF UPDATING THEN w := 'U ' || :old.v || '>' || :new.v; "
        "ELSE w := 'D ' || :old.id; END IF; INSERT INTO mg_log VALUES (w); END;");
    run("CREATE TRIGGER mg_u_row BEFORE INSERT ON mg_u FOR EACH ROW BEGIN INSERT INTO mg_log VALUES ('u ' || :new.id); "
        "END;");
    auto r = run("MERGE INTO mg_t t USING (SELECT level id FROM dual CONNECT BY level <= 3) s ON (t.id = s.id) "
                 "WHEN MATCHED THEN UPDATE SET t.v = t.v + 1 DELETE WHERE t.id = 2 "
                 "WHEN NOT MATCHED THEN INSERT VALUES (s.id, 30)");
    EXPECT_EQ(r.rowCount, 3);
    r = run("INSERT ALL INTO mg_t VALUES (id, 0) INTO mg_u VALUES (id) SELECT 5 id FROM dual");
    EXPECT_EQ(r.rowCount, 2);
    EXPECT_EQ(rows("SELECT what FROM mg_log ORDER BY what"),
              (std::vector<std::string>{"D 2", "I 3", "I 5", "U 10>11", "U 20>21", "u 5"}));
    EXPECT_EQ(rows("SELECT id || ':' || v FROM mg_t ORDER BY id"),
              (std::vector<std::string>{"1:11", "3:30", "5:0"}));
}

TEST_F(PlsqlTest, RowValueUpdateRunsThroughTheTriggers)
{
    run("CREATE TABLE rv_t (id NUMBER, a NUMBER, b VARCHAR2(10))");
    run("CREATE TABLE rv_s (id NUMBER, x NUMBER, y VARCHAR2(10))");
    run("INSERT INTO rv_t VALUES (1, 0, 'old')");
    run("INSERT INTO rv_t VALUES (2, 0, 'old')");
    run("INSERT INTO rv_s VALUES (1, 5, 'five')");
    run("CREATE TRIGGER rv_trg BEFORE UPDATE OF b ON rv_t FOR EACH ROW BEGIN :new.b := :new.b || '!'; END;");
    auto r = run("UPDATE rv_t t SET (a, b) = (SELECT x, y FROM rv_s s WHERE s.id = t.id), id = id * 10");
    EXPECT_EQ(r.rowCount, 2);
    EXPECT_EQ(rows("SELECT id || ':' || a || ':' || b FROM rv_t ORDER BY id"),
              (std::vector<std::string>{"10:5:five!", "20::!"}));
    EXPECT_EQ(error("UPDATE rv_t SET (a, b) = (1, 'x')").substr(0, 9), "ORA-01767");
}

TEST_F(PlsqlTest, UserTriggersDescribesEachTrigger)
{
    run("CREATE TABLE ut_t (id NUMBER, v NUMBER)");
    run("CREATE TRIGGER ut_a BEFORE INSERT OR UPDATE OF v ON ut_t FOR EACH ROW WHEN (new.v > 0) BEGIN NULL; END;");
    run("CREATE TRIGGER ut_b AFTER DELETE ON ut_t DISABLE BEGIN NULL; END;");
    EXPECT_EQ(rows("SELECT trigger_name || '|' || trigger_type || '|' || triggering_event || '|' || table_owner || '|' || "
                   "base_object_type || '|' || table_name || '|' || when_clause || '|' || status || '|' || action_type "
                   "FROM user_triggers ORDER BY trigger_name"),
              (std::vector<std::string>{"UT_A|BEFORE EACH ROW|INSERT OR UPDATE|DEMO|TABLE|UT_T|new.v > 0|ENABLED|PL/SQL",
                                        "UT_B|AFTER STATEMENT|DELETE|DEMO|TABLE|UT_T||DISABLED|PL/SQL"}));
    EXPECT_EQ(rows("SELECT referencing_names || '|' || trigger_body FROM all_triggers WHERE trigger_name = 'UT_A'"),
              (std::vector<std::string>{"REFERENCING NEW AS NEW OLD AS OLD|BEGIN NULL; END;"}));
    run("ALTER TRIGGER ut_b ENABLE");
    EXPECT_EQ(rows("SELECT status FROM dba_triggers WHERE trigger_name = 'UT_B'"), (std::vector<std::string>{"ENABLED"}));
}

} // namespace
