// test_schema_types.cpp - schema-level collection types: the DDL that is
// refused (forms not built, dependents), units invalidated by CREATE OR
// REPLACE / DROP TYPE and compiled again on their next use, and
// TABLE(collection) in joins, IN subqueries and with awkward element values.
#include "plsql_fixture.h"

namespace {

using Rows = std::vector<std::string>;

TEST_F(PlsqlTest, CreateAndDropTypeRefuseWhatIsNotBuiltOrStillUsed)
{
    run("CREATE TYPE num_tab AS TABLE OF NUMBER");
    run("CREATE TYPE num_grid AS TABLE OF num_tab;");
    struct Case {
        const char* statement;
        const char* error;   // the start of the error text
    };
    const Case cases[] = {
        {"CREATE TYPE pt AS OBJECT (x NUMBER)", "ORA-03001: unimplemented feature: CREATE TYPE AS OBJECT"},
        {"CREATE TYPE pt IS OBJECT (x NUMBER);", "ORA-03001: unimplemented feature: CREATE TYPE IS OBJECT"},
        {"CREATE TYPE sub_t UNDER pt (y NUMBER)", "ORA-03001: unimplemented feature: CREATE TYPE UNDER"},
        {"CREATE TYPE fwd_t;", "ORA-03001: unimplemented feature: CREATE TYPE without a definition"},
        {"CREATE TYPE BODY pt AS END;", "ORA-03001: unimplemented feature: CREATE TYPE BODY"},
        {"CREATE TYPE num_tab AS TABLE OF DATE", "ORA-00955: name is already used by an existing object"},
        {"CREATE OR REPLACE TYPE num_tab AS TABLE OF DATE",
         "ORA-02303: cannot drop or replace a type with type or table dependents"},
        {"DROP TYPE num_tab", "ORA-02303: cannot drop or replace a type with type or table dependents"},
        {"DROP TYPE no_such_t", "ORA-04043: object NO_SUCH_T does not exist"},
        {"DROP TYPE BODY num_tab", "ORA-04043: object NUM_TAB does not exist"},
        {"CREATE TABLE typed_t (id NUMBER, c num_grid)", "ORA-03001: unimplemented feature: column C of type DEMO.NUM_GRID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        EXPECT_EQ(error(c.statement).rfind(c.error, 0), 0u) << error(c.statement);
    }
    EXPECT_EQ(rows("SELECT object_name, status FROM user_objects WHERE object_name IN ('PT', 'FWD_T', 'TYPED_T') "
                   "OR object_type = 'TYPE' ORDER BY 1"),
              (Rows{"NUM_GRID|VALID", "NUM_TAB|VALID"}));
    // FORCE replaces and drops all the same; the type built on it is then INVALID.
    run("CREATE OR REPLACE TYPE num_tab FORCE AS TABLE OF NUMBER(5)");
    EXPECT_EQ(rows("SELECT status FROM user_objects WHERE object_name = 'NUM_GRID'"), (Rows{"INVALID"}));
    run("DROP TYPE num_tab FORCE");
    EXPECT_EQ(rows("SELECT object_name, status FROM user_objects WHERE object_type = 'TYPE'"),
              (Rows{"NUM_GRID|INVALID"}));
    EXPECT_NE(error("DECLARE g num_grid; BEGIN NULL; END;").find("PLS-00905: object DEMO.NUM_GRID is invalid"),
              std::string::npos);
}

TEST_F(PlsqlTest, ReplacingOrDroppingATypeInvalidatesItsUnits)
{
    run("CREATE TYPE num_tab AS TABLE OF NUMBER");
    run("CREATE OR REPLACE FUNCTION total(p num_tab) RETURN NUMBER IS s NUMBER := 0; "
        "BEGIN FOR i IN 1 .. p.COUNT LOOP s := s + p(i); END LOOP; RETURN s; END;");
    run("CREATE OR REPLACE PROCEDURE show_total IS BEGIN DBMS_OUTPUT.PUT_LINE(total(num_tab(1, 2.5))); END;");
    auto status = [&] {
        return rows("SELECT object_name || ' ' || status FROM user_objects WHERE object_name IN ('TOTAL', "
                    "'SHOW_TOTAL') ORDER BY 1");
    };
    run("BEGIN show_total; END;");
    EXPECT_EQ(output(), "3.5");
    EXPECT_EQ(status(), (Rows{"SHOW_TOTAL VALID", "TOTAL VALID"}));
    EXPECT_EQ(rows("SELECT name, type, referenced_owner, referenced_name, referenced_type FROM user_dependencies "
                   "WHERE name IN ('TOTAL', 'SHOW_TOTAL') ORDER BY 1, 4"),
              (Rows{"SHOW_TOTAL|PROCEDURE|DEMO|NUM_TAB|TYPE", "SHOW_TOTAL|PROCEDURE|DEMO|TOTAL|FUNCTION",
                    "TOTAL|FUNCTION|DEMO|NUM_TAB|TYPE"}));

    run("CREATE OR REPLACE TYPE num_tab AS TABLE OF NUMBER(1,1)");
    EXPECT_EQ(status(), (Rows{"SHOW_TOTAL INVALID", "TOTAL INVALID"}));
    // Compiled again on their next use, against the new element type.
    EXPECT_NE(error("BEGIN show_total; END;").find("ORA-06502"), std::string::npos);
    EXPECT_EQ(status(), (Rows{"SHOW_TOTAL VALID", "TOTAL VALID"}));

    run("DROP TYPE num_tab");
    EXPECT_EQ(status(), (Rows{"SHOW_TOTAL INVALID", "TOTAL INVALID"}));
    EXPECT_NE(error("BEGIN show_total; END;").find("PLS-00905"), std::string::npos);
    run("CREATE TYPE num_tab AS VARRAY(5) OF NUMBER");
    run("BEGIN show_total; END;");
    EXPECT_EQ(output(), "3.5");
    EXPECT_EQ(status(), (Rows{"SHOW_TOTAL VALID", "TOTAL VALID"}));
}

TEST_F(PlsqlTest, TableOfACollectionJoinsAndFiltersLikeATable)
{
    run("CREATE TYPE num_tab AS TABLE OF NUMBER");
    run("CREATE TYPE str_tab AS TABLE OF VARCHAR2(30)");
    run("CREATE TYPE day_tab AS TABLE OF DATE");
    run("CREATE OR REPLACE FUNCTION dept_ids RETURN num_tab IS BEGIN RETURN num_tab(20, 30, 99); END;");
    run("CREATE OR REPLACE PACKAGE pk IS TYPE pt IS TABLE OF NUMBER; END;");
    struct Case {
        const char* block;   // prints with DBMS_OUTPUT
        const char* out;
    };
    const Case cases[] = {
        {"DECLARE v num_tab := num_tab(7782, 7839, 1); BEGIN FOR r IN (SELECT e.ename FROM emp e JOIN TABLE(v) t "
         "ON e.empno = t.column_value ORDER BY 1) LOOP DBMS_OUTPUT.PUT_LINE(r.ename); END LOOP; END;",
         "CLARK\nKING"},
        {"DECLARE v num_tab := num_tab(10); n NUMBER; BEGIN SELECT COUNT(*) INTO n FROM emp WHERE deptno IN "
         "(SELECT column_value FROM TABLE(v)); DBMS_OUTPUT.PUT_LINE(n); END;",
         "3"},
        {"DECLARE n NUMBER; BEGIN SELECT COUNT(*) INTO n FROM dept d, TABLE(dept_ids()) t WHERE d.deptno = "
         "t.column_value; DBMS_OUTPUT.PUT_LINE(n); END;",
         "2"},
        {"DECLARE n NUMBER; BEGIN SELECT SUM(column_value) INTO n FROM TABLE(dept_ids()); DBMS_OUTPUT.PUT_LINE(n); "
         "END;",
         "149"},
        // Atomically null: no rows. Empty: no rows.
        {"DECLARE v num_tab; n NUMBER; BEGIN SELECT COUNT(*) INTO n FROM TABLE(v); DBMS_OUTPUT.PUT_LINE(n); END;",
         "0"},
        {"DECLARE v num_tab := num_tab(); n NUMBER; BEGIN SELECT COUNT(*) INTO n FROM TABLE(v); "
         "DBMS_OUTPUT.PUT_LINE(n); END;",
         "0"},
        // Values that would break a text built from them: quotes, commas, parentheses, NULL.
        {"DECLARE v str_tab := str_tab('it''s', 'a, b)', NULL, 'NULL'); BEGIN FOR r IN (SELECT column_value c "
         "FROM TABLE(v)) LOOP DBMS_OUTPUT.PUT_LINE('[' || r.c || ']'); END LOOP; END;",
         "[it's]\n[a, b)]\n[]\n[NULL]"},
        // Numbers keep every digit; deleted elements are no rows.
        {"DECLARE v num_tab := num_tab(1234567890.123456789012345678901234567, -0.5, 3); n NUMBER; BEGIN "
         "v.DELETE(3); FOR r IN (SELECT column_value c FROM TABLE(v)) LOOP DBMS_OUTPUT.PUT_LINE(r.c); END LOOP; END;",
         "1234567890.123456789012345678901234567\n-.5"},
        // COLUMN_VALUE has the element's type in the loop's record.
        {"DECLARE v day_tab := day_tab(DATE '2024-02-29'); BEGIN FOR r IN (SELECT column_value d FROM TABLE(v)) "
         "LOOP DBMS_OUTPUT.PUT_LINE(TO_CHAR(r.d + 1, 'YYYY-MM-DD')); END LOOP; END;",
         "2024-03-01"},
        {"DECLARE v num_tab := num_tab(9, 10); BEGIN FOR r IN (SELECT column_value n FROM TABLE(v) ORDER BY 1) "
         "LOOP DBMS_OUTPUT.PUT_LINE(TO_CHAR(r.n, '099')); END LOOP; END;",
         " 009\n 010"},
        // A package type is allowed in TABLE() (12c and later).
        {"DECLARE v pk.pt := pk.pt(4, 5); n NUMBER; BEGIN SELECT SUM(column_value) INTO n FROM TABLE(v); "
         "DBMS_OUTPUT.PUT_LINE(n); END;",
         "9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        run(c.block);
        EXPECT_EQ(output(), c.out);
    }
    // Thousands of elements: one bound value, no statement text per element.
    run("DECLARE v num_tab := num_tab(); c NUMBER; n NUMBER; BEGIN FOR i IN 1 .. 20000 LOOP v.EXTEND; v(i) := i; "
        "END LOOP; SELECT COUNT(*), SUM(column_value) INTO c, n FROM TABLE(v); DBMS_OUTPUT.PUT_LINE(c || ' ' || n); "
        "END;");
    EXPECT_EQ(output(), "20000 200010000");
    EXPECT_EQ(rows("SELECT column_value FROM TABLE(num_tab(3, 1)) ORDER BY 1"), (Rows{"1", "3"}));
    EXPECT_EQ(error("SELECT * FROM TABLE('abc')").rfind("ORA-22905", 0), 0u);
    std::string local = error("DECLARE TYPE lt IS TABLE OF NUMBER; v lt := lt(1); n NUMBER; BEGIN "
                              "SELECT COUNT(*) INTO n FROM TABLE(v); END;");
    EXPECT_NE(local.find("PLS-00642: local collection types not allowed in SQL statements"), std::string::npos);
    EXPECT_NE(local.find("PL/SQL: ORA-22905"), std::string::npos);
}

TEST_F(PlsqlTest, SchemaTypesInTheDictionary)
{
    run("CREATE TYPE num_tab AS TABLE OF NUMBER(7,2)");
    run("CREATE TYPE names_v AS VARRAY(3) OF VARCHAR2(10) NOT NULL");
    run("CREATE TYPE grid AS TABLE OF num_tab");
    run("BEGIN EXECUTE IMMEDIATE 'CREATE TYPE days_v IS VARYING ARRAY(2) OF DATE'; END;");
    EXPECT_EQ(run("CREATE TYPE flags AS TABLE OF BOOLEAN").warningCode, 24344);
    EXPECT_EQ(rows("SELECT type_name, coll_type, upper_bound, elem_type_owner, elem_type_name, length, precision, "
                   "scale FROM user_coll_types ORDER BY 1"),
              (Rows{"DAYS_V|VARYING ARRAY|2||DATE|||", "GRID|TABLE||DEMO|NUM_TAB|||",
                    "NAMES_V|VARYING ARRAY|3||VARCHAR2|10||", "NUM_TAB|TABLE|||NUMBER||7|2"}));
    EXPECT_EQ(rows("SELECT type_name, typecode, incomplete FROM all_types WHERE owner = 'DEMO' ORDER BY 1"),
              (Rows{"DAYS_V|COLLECTION|NO", "FLAGS|COLLECTION|YES", "GRID|COLLECTION|NO", "NAMES_V|COLLECTION|NO",
                    "NUM_TAB|COLLECTION|NO"}));
    EXPECT_EQ(rows("SELECT text FROM user_source WHERE name = 'DAYS_V'"),
              (Rows{"TYPE days_v IS VARYING ARRAY(2) OF DATE"}));
    EXPECT_EQ(rows("SELECT line, position, text FROM user_errors WHERE name = 'FLAGS' ORDER BY sequence"),
              (Rows{"1|24|PLS-00531: Unsupported type in a VARRAY or TABLE type: 'BOOLEAN'.",
                    "0|0|PL/SQL: Compilation unit analysis terminated"}));
    run("DROP TYPE num_tab FORCE");
    EXPECT_EQ(rows("SELECT type_name FROM user_coll_types ORDER BY 1"), (Rows{"DAYS_V", "GRID", "NAMES_V"}));
    // A NOT NULL element and a varray's bound hold at run time.
    EXPECT_NE(error("DECLARE v names_v := names_v('a'); s VARCHAR2(1); BEGIN v(1) := s; END;").find("ORA-06502"),
              std::string::npos);
    EXPECT_NE(error("DECLARE v names_v := names_v('a', 'b', 'c'); BEGIN v.EXTEND; END;").find("ORA-06532"),
              std::string::npos);
}

TEST_F(PlsqlTest, PipelinedFunctionsSayTheyAreNotBuilt)
{
    run("CREATE TYPE num_tab AS TABLE OF NUMBER");
    EXPECT_EQ(run("CREATE OR REPLACE FUNCTION gen RETURN num_tab PIPELINED IS BEGIN RETURN; END;").warningCode, 24344);
    EXPECT_EQ(rows("SELECT text FROM user_errors WHERE name = 'GEN'"),
              (Rows{"PLS-00999: implementation restriction (may be temporary) PIPELINED functions"}));
}

} // namespace
