// test_shared_builtins.cpp - the built-in functions give the same answers in
// SQL and in PL/SQL (one library computes both), including the arguments one
// of them used to mishandle.
#include "plsql_fixture.h"

#include <functional>

namespace {

class SharedBuiltins : public PlsqlTest {
protected:
    // The value of `expr` as SQL computes it ("<null>" for NULL).
    std::string inSql(const std::string& expr)
    {
        std::vector<sandbox::BindVar> none;
        sandbox::ExecResult r = session->execute("select " + expr + " from dual", none);
        std::vector<sandbox::Value> row;
        if (!r.cursor || !r.cursor->fetch(row) || row.empty()) return "<no row>";
        return row[0].isNull() ? "<null>" : row[0].toText();
    }
    // The same in a PL/SQL assignment.
    std::string inPlsql(const std::string& expr)
    {
        auto b = outBinds({"r"});
        run("BEGIN :r := " + expr + "; END;", b);
        return b[0].value.isNull() ? "<null>" : b[0].value.toText();
    }
    int codeOf(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const sandbox::OraError& e) {
            return e.code();
        }
        return 0;
    }
};

TEST_F(SharedBuiltins, SqlAndPlsqlAgree)
{
    const std::pair<const char*, const char*> cases[] = {
        // Integer arguments past any string are held, never overflowed.
        {"SUBSTR('abcdef', 1e20)", "<null>"},
        {"SUBSTR('abcdef', -3, 1e20)", "def"},
        {"INSTR('abcabc', 'b', 1e20)", "0"},
        {"INSTR('abcabc', 'b', -1, 2)", "2"},
        {"CHR(65) || CHR(1e20)", "A"},
        {"ROUND(1234.5678, 1e20)", "1234.5678"},
        {"TRUNC(1234.5678, -1e20)", "0"},
        {"LPAD('ab', 5, 'xy')", "xyxab"},
        {"RPAD('h\xc3\xa9llo', 7, '*')", "h\xc3\xa9llo**"},
        {"LENGTH('h\xc3\xa9llo')", "5"},
        {"TRANSLATE('hello world', 'lo', 'L')", "heLL wrLd"},
        {"INITCAP('hello wORLD')", "Hello World"},
        {"TRIM('  x  ')", "x"},
        {"REPLACE('banana', 'an')", "ba"},
        {"REMAINDER(11, 4)", "-1"},
        {"MOD(-11, 4)", "-3"},
        {"MOD(11.5, 4)", "3.5"},
        {"POWER(2, 100)", "1267650600228229401496703205376"},
        {"POWER(2, -2)", ".25"},
        {"SQRT(2)", "1.41421356237309504880168872420969807857"},
        {"SQRT(16)", "4"},
        {"EXP(0) + LN(1)", "1"},
        {"ROUND(1234.5678, -2)", "1200"},
        {"TRUNC(-1.99)", "-1"},
        // The first argument decides how GREATEST and LEAST compare.
        {"GREATEST('10', 9)", "9"},
        {"LEAST(3, '20', 10)", "3"},
        {"TO_CHAR(1234.5, 'FM9G999D00')", "1,234.50"},
        {"TO_CHAR(255, 'FMXX')", "FF"},
        {"TO_CHAR(-5, '99PR')", " <5>"},
        {"TO_NUMBER('1,234.50', '9G999D99')", "1234.5"},
        {"TO_NUMBER('ff', 'xx')", "255"},
        {"TO_CHAR(TO_DATE('05-JAN-2024', 'DD-MON-YYYY'), 'YYYY-MM-DD IW')", "2024-01-05 01"},
        {"TO_CHAR(ADD_MONTHS(TO_DATE('2024-01-31', 'YYYY-MM-DD'), 1), 'YYYY-MM-DD')", "2024-02-29"},
        {"TO_CHAR(LAST_DAY(TO_DATE('2023-02-10', 'YYYY-MM-DD')), 'YYYY-MM-DD')", "2023-02-28"},
        {"MONTHS_BETWEEN(TO_DATE('2024-03-31', 'YYYY-MM-DD'), TO_DATE('2024-02-29', 'YYYY-MM-DD'))", "1"},
        {"TO_CHAR(TRUNC(TO_DATE('2024-05-15', 'YYYY-MM-DD'), 'Q'), 'YYYY-MM-DD')", "2024-04-01"},
    };
    for (const auto& [expr, expected] : cases) {
        EXPECT_EQ(inSql(expr), expected) << "SQL: " << expr;
        EXPECT_EQ(inPlsql(expr), expected) << "PL/SQL: " << expr;
    }
}

TEST_F(SharedBuiltins, SqlAndPlsqlRaiseTheSameErrors)
{
    const std::pair<const char*, int> cases[] = {
        {"TO_DATE('2024-02-30', 'YYYY-MM-DD')", 1839},
        {"TO_DATE('2024-13-01', 'YYYY-MM-DD')", 1843},
        {"SQRT(-1)", 1428},
        {"INSTR('abc', 'b', 1, 0)", 1428},
        {"POWER(10, 200)", 1426},
        {"TO_CHAR(SYSDATE, 'YYYY-QQQ-BAD')", 1821},
    };
    for (const auto& [expr, code] : cases) {
        std::string e = expr;
        EXPECT_EQ(codeOf([&] { inSql(e); }), code) << "SQL: " << expr;
        EXPECT_EQ(codeOf([&] { inPlsql(e); }), code) << "PL/SQL: " << expr;
    }
    // Text that is no number: ORA-01722 in SQL, VALUE_ERROR in PL/SQL.
    EXPECT_EQ(codeOf([&] { inSql("TO_NUMBER('12x')"); }), 1722);
    EXPECT_EQ(codeOf([&] { inPlsql("TO_NUMBER('12x')"); }), 6502);
}

// CAST and the FROM form of TRIM: one conversion (library_cast.h) and one
// TRIM for both languages.
TEST_F(SharedBuiltins, CastAndTrimAgree)
{
    const std::pair<const char*, const char*> cases[] = {
        {"CAST('12.345' AS NUMBER(5,2))", "12.35"},
        {"CAST(12.345 AS NUMBER(5, 1))", "12.3"},
        {"CAST(1234.5 AS NUMBER(4))", "1235"},
        {"CAST(-1.5 AS INTEGER)", "-2"},
        {"CAST(123.456 AS NUMBER(5,-1))", "120"},
        {"CAST(.00123 AS NUMBER(3,5))", ".00123"},
        {"CAST(' 7 ' AS NUMBER)", "7"},
        {"CAST(12345 AS VARCHAR2(5))", "12345"},
        {"CAST(-.5 AS VARCHAR2(3))", "-.5"},
        {"'[' || CAST('ab' AS CHAR(4)) || ']'", "[ab  ]"},
        {"'[' || CAST('h\xc3\xa9' AS CHAR(3)) || ']'", "[h\xc3\xa9 ]"},
        {"CAST('abc' AS NVARCHAR2(3))", "abc"},
        // Text is cut to the target's length; RAW to its bytes.
        {"CAST('abcd' AS VARCHAR2(3))", "abc"},
        {"CAST('h\xc3\xa9llo' AS VARCHAR2(2))", "h\xc3\xa9"},
        {"'[' || CAST('abc' AS CHAR(2)) || ']'", "[ab]"},
        {"CAST(CAST('0A0B0C' AS RAW(3)) AS RAW(2))", "0A0B"},
        {"CAST(NULL AS NUMBER)", "<null>"},
        {"CAST('' AS VARCHAR2(3))", "<null>"},
        {"CAST(TO_DATE('2024-01-05', 'YYYY-MM-DD') AS VARCHAR2(20))", "05-JAN-24"},
        {"TO_CHAR(CAST('05-JAN-24' AS DATE), 'YYYY-MM-DD')", "2024-01-05"},
        {"CAST(2.5 AS BINARY_DOUBLE) * 2", "5"},
        {"CAST('0a1B' AS RAW(2))", "0A1B"},
        {"CAST('abc' AS RAW(2))", "0ABC"},
        {"TRIM(LEADING '0' FROM '00120')", "120"},
        {"TRIM(TRAILING 'x' FROM 'axx')", "a"},
        {"TRIM(BOTH 'x' FROM 'xaxx')", "a"},
        {"TRIM('x' FROM 'xax')", "a"},
        {"'[' || TRIM(LEADING FROM '  a ') || ']'", "[a ]"},
        {"TRIM('\xc3\xa9' FROM '\xc3\xa9" "a\xc3\xaa\xc3\xa9')", "a\xc3\xaa"},
        {"TRIM(NULL FROM 'xax')", "<null>"},
        {"LENGTH(TRIM(TRAILING ' ' FROM CAST('a' AS CHAR(5))))", "1"},
    };
    for (const auto& [expr, expected] : cases) {
        EXPECT_EQ(inSql(expr), expected) << "SQL: " << expr;
        EXPECT_EQ(inPlsql(expr), expected) << "PL/SQL: " << expr;
    }
}

TEST_F(SharedBuiltins, CastAndTrimRaiseTheSameErrors)
{
    const std::pair<const char*, int> cases[] = {
        {"CAST(1234 AS NUMBER(3))", 1438},
        {"CAST(.01 AS NUMBER(3,5))", 1438},
        {"CAST(12345 AS VARCHAR2(3))", 25137},
        {"CAST(TO_DATE('2024-01-05', 'YYYY-MM-DD') AS VARCHAR2(8))", 25137},
        {"CAST(CAST('0A0B' AS RAW(2)) AS VARCHAR2(3))", 25137},
        {"CAST('0A0B0C' AS RAW(2))", 25137},
        {"CAST('xyz' AS RAW(2))", 1465},
        {"CAST(SYSDATE AS NUMBER)", 932},
        {"CAST(1 AS DATE)", 932},
        {"CAST('31-FEB-24' AS DATE)", 1839},
        {"TRIM('xy' FROM 'xxa')", 30001},
    };
    for (const auto& [expr, code] : cases) {
        std::string e = expr;
        EXPECT_EQ(codeOf([&] { inSql(e); }), code) << "SQL: " << expr;
        EXPECT_EQ(codeOf([&] { inPlsql(e); }), code) << "PL/SQL: " << expr;
    }
    EXPECT_EQ(codeOf([&] { inSql("CAST('12x' AS NUMBER)"); }), 1722);
    EXPECT_EQ(codeOf([&] { inPlsql("CAST('12x' AS NUMBER)"); }), 6502);
}

} // namespace
