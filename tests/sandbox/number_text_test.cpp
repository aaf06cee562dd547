// number_text_test.cpp - NUMBER columns given text: every digit is kept, text
// binds compare with numbers as Oracle converts them.
#include "sandbox_test_util.h"

namespace sandbox::test {

namespace {

const char* const kLong = "1234567890123456789012345678901234567";   // 37 digits

} // namespace

// Each case writes text one way and reads the stored number back.
TEST_F(DemoServer, TextWrittenToNumberColumnsKeepsEveryDigit)
{
    exec(*demo, "create table nt (id number primary key, n number, p number(38,2), i integer, d decimal(30), "
                "s varchar2(60))");
    exec(*demo, std::string("insert into nt (id, s) values (0, '") + kLong + "')");
    struct Case {
        const char* write;     // statement writing row :id
        const char* column;
        const char* expected;  // what the column then holds
    };
    const Case cases[] = {
        {"insert into nt (id, n) values (1, '12345678901234567890123')", "n", "12345678901234567890123"},
        {"insert into nt (id, n) values (2, ' -1234567890.1234567890123 ')", "n", "-1234567890.1234567890123"},
        {"insert into nt (id, n) values (3, '1e30')", "n", "1000000000000000000000000000000"},
        {"insert into nt (id, p) values (4, '123456789012345678901234567890.125')", "p",
         "123456789012345678901234567890.13"},
        {"insert into nt (id, i) values (5, '123456789012345678901234567890')", "i", "123456789012345678901234567890"},
        {"insert into nt (id, i) values (6, '2.5')", "i", "3"},
        {"insert into nt (id, d) values (7, '123456789012345678901234567890')", "d", "123456789012345678901234567890"},
        {"insert into nt (id, n) select 8, s from nt where id = 0", "n", kLong},
        {"insert into nt (id, n) values (9, 5)", "n", "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.write);
        exec(*demo, c.write);
    }
    for (size_t k = 0; k < std::size(cases); ++k)
        EXPECT_EQ(scalar(*demo, std::string("select ") + cases[k].column + " from nt where id = " +
                                    std::to_string(k + 1)),
                  cases[k].expected)
            << cases[k].write;
    // UPDATE and a text bind keep the digits too; the value is a number.
    exec(*demo, "update nt set n = '98765432109876543210987654321' where id = 9");
    EXPECT_EQ(scalar(*demo, "select n + 1 from nt where id = 9"), "98765432109876543210987654322");
    exec(*demo, "update nt set n = :v where id = 9", {bind("v", Value::string("11111111111111111111111.5"))});
    EXPECT_EQ(scalar(*demo, "select n * 2 from nt where id = 9"), "22222222222222222222223");
    // The dictionary still names the declared types.
    EXPECT_EQ(scalar(*demo, "select data_type from user_tab_columns where table_name = 'NT' and column_name = 'P'"),
              "NUMBER");
    // Text that is no number is refused, as before.
    EXPECT_EQ(messageOf(*demo, "insert into nt (id, n) values (20, '12a')"), "ORA-01722: invalid number");
    EXPECT_EQ(errorOf(*demo, "update nt set p = 'x' where id = 9"), 1722);
    EXPECT_EQ(errorOf(*demo, "insert into nt (id, p) values (21, '1e40')"), 1438);
}

TEST_F(DemoServer, TextBindsCompareWithNumberColumnsAsNumbers)
{
    struct Case {
        const char* sql;
        const char* bindValue;
        const char* expected;
    };
    const Case cases[] = {
        {"select ename from emp where empno = :b", "7788", "SCOTT"},
        {"select ename from emp where :b = empno", " 7788 ", "SCOTT"},
        {"select ename from emp where empno = :b", "7788.0", "SCOTT"},
        {"select count(*) from emp where deptno <> :b", "10", "11"},
        {"select count(*) from emp where deptno != :b", "10", "11"},
        {"select count(*) from emp where empno = :b", "abc", "0"},
        // Text columns still compare as text.
        {"select count(*) from emp where ename = :b", "SCOTT", "1"},
        {"select count(*) from emp e where e.job = :b and sal > 2000", "ANALYST", "2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scalar(*demo, c.sql, {bind("b", Value::string(c.bindValue))}), c.expected) << c.sql;
    // An UPDATE's SET keeps its assignment; its WHERE converts.
    EXPECT_EQ(exec(*demo, "update emp set comm = :c where empno = :e",
                   {bind("c", Value::string("4321.125")), bind("e", Value::string("7369"))}),
              1);
    EXPECT_EQ(scalar(*demo, "select comm from emp where empno = 7369"), "4321.13");
}

} // namespace sandbox::test
