// test_triggers.cpp - trigger heads read into their definition (a table of
// heads, malformed ones included), and firing behaviour a script cannot show
// as directly: order across several triggers, a trigger's DML firing another
// table's trigger, and the statement's rollback with the session's other work kept.
#include "plsql_fixture.h"

#include "sandbox/plsql/trigger_head.h"

namespace {

using sandbox::plsql::parseTriggerHead;

struct HeadCase {
    const char* text;
    const char* shape;   // "B|A R|S events [OF cols] ON table [WHEN cond] [NEW/OLD]" or "error NNNN"
};

std::string shapeOf(const sandbox::plsql::TriggerHead& h)
{
    if (h.error)
        return "error " + std::to_string(h.error->number);
    const sandbox::TriggerDef& d = h.def;
    std::string s = std::string(d.before ? "B" : "A") + (d.rowLevel ? " R " : " S ");
    s += std::string(d.onInsert ? "I" : "") + (d.onUpdate ? "U" : "") + (d.onDelete ? "D" : "");
    if (!d.updateOf.empty()) {
        s += " OF";
        for (const auto& c : d.updateOf)
            s += " " + c;
    }
    s += " ON " + (d.tableOwner.empty() ? "" : d.tableOwner + ".") + d.tableName;
    if (!d.when.empty())
        s += " WHEN " + d.when;
    if (d.newName != "NEW" || d.oldName != "OLD")
        s += " " + d.newName + "/" + d.oldName;
    if (!d.enabled)
        s += " DISABLED";
    return s;
}

const HeadCase kHeads[] = {
    {"TRIGGER t BEFORE INSERT ON emp BEGIN NULL; END;", "B S I ON EMP"},
    {"trigger t after insert or update of sal, comm or delete on scott.emp for each row begin null; end;",
     "A R IUD OF SAL COMM ON SCOTT.EMP"},
    {"TRIGGER t BEFORE UPDATE ON emp REFERENCING NEW AS n OLD AS o FOR EACH ROW WHEN (n.sal > o.sal) DECLARE x NUMBER; "
     "BEGIN NULL; END;",
     "B R U ON EMP WHEN n.sal > o.sal N/O"},
    {"TRIGGER t BEFORE DELETE ON emp FOR EACH ROW DISABLE WHEN ((old.a + 1) * 2 > 3) BEGIN NULL; END;",
     "B R D ON EMP WHEN (old.a + 1) * 2 > 3 DISABLED"},
    {"TRIGGER t BEFORE INSERT ON emp WHEN (1 = 1) BEGIN NULL; END;", "error 4077"},
    {"TRIGGER t INSTEAD OF INSERT ON v BEGIN NULL; END;", "error 999"},
    {"TRIGGER t FOR INSERT ON emp COMPOUND TRIGGER", "error 999"},
    {"TRIGGER t AFTER LOGON ON DATABASE BEGIN NULL; END;", "error 999"},
    {"TRIGGER t BEFORE INSERT ON emp FOR EACH ROW WHEN (new.a > 1 BEGIN NULL; END;", "error 103"},
    {"TRIGGER t BEFORE INSERT emp BEGIN NULL; END;", "error 103"},
    {"TRIGGER t BEFORE INSERT ON emp FOR EACH", "error 103"},
    {"TRIGGER t BEFORE INSERT ON emp CALL p", "error 999"},
    {"TRIGGER", "error 103"},
    {"", "error 103"},
};

class TriggerHeads : public ::testing::TestWithParam<HeadCase> {};

TEST_P(TriggerHeads, ReadAsOracleReadsThem) { EXPECT_EQ(shapeOf(parseTriggerHead(GetParam().text)), GetParam().shape); }

INSTANTIATE_TEST_SUITE_P(Plsql, TriggerHeads, ::testing::ValuesIn(kHeads));

TEST_F(PlsqlTest, TriggersOfOneTimingFireInCreationOrderAndCascadeToOtherTables)
{
    run("CREATE TABLE tg_a (n NUMBER)");
    run("CREATE TABLE tg_log (seq NUMBER, what VARCHAR2(40))");
    run("CREATE SEQUENCE tg_seq");
    run("CREATE TRIGGER tg_log_bi BEFORE INSERT ON tg_log FOR EACH ROW BEGIN :new.seq := tg_seq.NEXTVAL; END;");
    for (const char* name : {"TG_2", "TG_1", "TG_3"})
        run(std::string("CREATE TRIGGER ") + name + " AFTER INSERT ON tg_a FOR EACH ROW BEGIN "
            "INSERT INTO tg_log (what) VALUES ('" + name + " ' || :new.n); END;");
    run("INSERT INTO tg_a SELECT level FROM dual CONNECT BY level <= 2");
    EXPECT_EQ(rows("SELECT seq || ' ' || what FROM tg_log ORDER BY seq"),
              (std::vector<std::string>{"1 TG_2 1", "2 TG_1 1", "3 TG_3 1", "4 TG_2 2", "5 TG_1 2", "6 TG_3 2"}));
}

TEST_F(PlsqlTest, AFailingTriggerUndoesItsStatementAndItsCascadeOnly)
{
    run("CREATE TABLE tg_b (n NUMBER)");
    run("CREATE TABLE tg_audit (n NUMBER)");
    run("CREATE TRIGGER tg_b_ai AFTER INSERT ON tg_b FOR EACH ROW BEGIN INSERT INTO tg_audit VALUES (:new.n); "
        "IF :new.n > 2 THEN RAISE_APPLICATION_ERROR(-20005, 'too big: ' || :new.n); END IF; END;");
    run("INSERT INTO tg_b VALUES (1)");
    std::string err = error("INSERT INTO tg_b SELECT level FROM dual CONNECT BY level <= 3");
    EXPECT_EQ(err, "ORA-20005: too big: 3\nORA-06512: at \"DEMO.TG_B_AI\", line 1\n"
                   "ORA-04088: error during execution of trigger 'DEMO.TG_B_AI'");
    EXPECT_EQ(rows("SELECT n FROM tg_b"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(rows("SELECT n FROM tg_audit"), (std::vector<std::string>{"1"}));
    run("ROLLBACK");
    EXPECT_TRUE(rows("SELECT n FROM tg_b").empty());
}

} // namespace
