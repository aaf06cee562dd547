// number_range_test.cpp - ranges, BETWEEN and IN lists of a column against a
// bind or text: Oracle reads the text as a NUMBER beside a number column and
// keeps it as text beside a text column; the column's index stays usable.
#include "sandbox/sql/functions.h"
#include "sandbox/sql/translator.h"
#include "sandbox_test_util.h"

#include <sqlite3.h>

namespace sandbox::test {

TEST_F(DemoServer, TextBindsBoundNumberColumnsAsNumbers)
{
    struct Case {
        const char* sql;
        const char* bindValue;   // nullptr: NULL
        const char* expected;
    };
    const Case cases[] = {
        {"select count(*) from emp where sal > :b", "2000", "6"},
        {"select count(*) from emp where sal >= :b", "3000", "3"},
        {"select count(*) from emp where sal < :b", " 1000 ", "2"},
        {"select count(*) from emp where sal <= :b", "950", "2"},
        {"select count(*) from emp where :b < sal", "2000", "6"},
        {"select count(*) from emp where :b >= sal", "950", "2"},
        {"select count(*) from emp where sal > :b", "2e3", "6"},
        {"select count(*) from emp where sal > :b", nullptr, "0"},
        {"select count(*) from emp where not sal > :b", "2000", "8"},
        {"select count(*) from emp where sal between :b and 2000", "1000", "6"},
        {"select count(*) from emp where sal between 1000 and :b", "2000", "6"},
        {"select count(*) from emp where sal not between :b and 2000", "1000", "8"},
        {"select count(*) from emp where deptno = 10 or sal > :b and deptno = 20", "2000", "6"},
        {"select count(*) from emp where empno in (:b, 7839)", "7788", "2"},
        {"select count(*) from emp where deptno not in (:b, 20)", "10", "6"},
        {"select count(*) from emp where empno in ('7788', '7839')", nullptr, "2"},
        {"select count(*) from emp where sal between '1000' and '2000'", nullptr, "6"},
        {"select count(*) from emp where sal > '2000'", nullptr, "6"},
        // Text columns keep comparing as text.
        {"select count(*) from emp where ename > :b", "W", "1"},
        {"select count(*) from emp where ename between :b and 'B'", "A", "2"},
        {"select count(*) from emp where ename < :b", "5", "0"},
        {"select count(*) from emp where ename > :b", "abc", "0"},
        {"select count(*) from emp where ename in (:b, 'KING')", "SCOTT", "2"},
        {"select count(*) from emp where job not in (:b)", "CLERK", "10"},
    };
    for (const Case& c : cases) {
        Value v = c.bindValue ? Value::string(c.bindValue) : Value::null();
        std::vector<BindVar> binds;
        if (std::string(c.sql).find(":b") != std::string::npos) binds.push_back(bind("b", v));
        EXPECT_EQ(scalar(*demo, c.sql, binds), c.expected) << c.sql << " with " << (c.bindValue ? c.bindValue : "NULL");
    }
    // Text that spells no number, beside a number column.
    for (const char* sql : {"select count(*) from emp where sal > :b", "select count(*) from emp where :b <= sal",
                            "select count(*) from emp where sal between 1 and :b"})
        EXPECT_EQ(errorOf(*demo, sql, {bind("b", Value::string("12a"))}), 1722) << sql;
}

// Each branch of the translated comparison is a range on the column, so
// SQLite searches the column's index instead of scanning the table.
TEST(NumberRangePlan, ComparisonsWithTextKeepTheIndex)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    sql::registerNumberFunctions(db);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE \"DEMO.T\" (N \"NUMBER BLOB\", S TEXT); "
                           "CREATE INDEX \"DEMO.T_N\" ON \"DEMO.T\" (N); CREATE INDEX \"DEMO.T_S\" ON \"DEMO.T\" (S)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sql::TranslateOptions options;
    options.schema = "DEMO";
    for (const char* where : {"n > :b", "n <= :b", ":b < n", "n between :b and :c", "n in (:b, :c)",
                              "s > :b", "n > '10'"}) {
        std::string text = std::string("select count(*) from t where ") + where;
        sql::Translation t = sql::translate(text, options);
        ASSERT_EQ(t.sql.size(), 1u);
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + t.sql[0]).c_str(), -1, &stmt, nullptr), SQLITE_OK)
            << t.sql[0];
        std::string plan;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            plan += std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3))) + "\n";
        sqlite3_finalize(stmt);
        EXPECT_EQ(plan.find("SCAN"), std::string::npos) << where << "\n" << plan;
        EXPECT_NE(plan.find("USING COVERING INDEX"), std::string::npos) << where << "\n" << plan;
    }
    sqlite3_close(db);
}

} // namespace sandbox::test
