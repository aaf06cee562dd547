// Which names are in scope at a line of a unit's source (client-side parse),
// records declared by a table or a query included.
#include "debugger/RecordFields.h"
#include "debugger/Variables.h"

#include <gtest/gtest.h>

namespace {

std::string Joined(const std::vector<std::string>& names)
{
    std::string out;
    for (const auto& n : names)
        out += (out.empty() ? "" : ",") + n;
    return out;
}

const char* const Source =
    "PROCEDURE outer_proc(p_a IN NUMBER, p_b OUT VARCHAR2) IS\n"   // 1
    "  v_x NUMBER := 1;\n"                                          // 2
    "  FUNCTION inner_fn(p_c NUMBER) RETURN NUMBER IS\n"            // 3
    "    v_y NUMBER;\n"                                             // 4
    "  BEGIN\n"                                                     // 5
    "    RETURN p_c + v_x;\n"                                       // 6
    "  END inner_fn;\n"                                             // 7
    "BEGIN\n"                                                       // 8
    "  FOR i IN 1 .. 3 LOOP\n"                                      // 9
    "    DECLARE\n"                                                 // 10
    "      v_z NUMBER := i;\n"                                      // 11
    "    BEGIN\n"                                                   // 12
    "      v_x := v_x + inner_fn(v_z);\n"                           // 13
    "    END;\n"                                                    // 14
    "  END LOOP;\n"                                                 // 15
    "  p_b := TO_CHAR(v_x);\n"                                      // 16
    "END outer_proc;\n";                                            // 17

TEST(VariablesScope, NamesInScopeAtALine)
{
    const struct {
        int line;
        const char* names;
    } cases[] = {
        {2, "P_A,P_B,V_X"},
        {6, "P_C,V_Y,P_A,P_B,V_X"},               // the nested function sees its parent's
        {9, "P_A,P_B,V_X,I"},
        {13, "P_A,P_B,V_X,I,V_Z"},                // the loop index and the inner block's
        {16, "P_A,P_B,V_X"},                       // loop and block are over
        {40, ""},                                  // past the end
    };
    for (const auto& c : cases)
        EXPECT_EQ(Joined(NamesInScope(Source, c.line)), c.names) << "line " << c.line;
    EXPECT_TRUE(NamesInScope("this is not PL/SQL", 1).empty());
}

TEST(VariablesScope, StatusTexts)
{
    EXPECT_EQ(GetValueStatusText(32), "NULL");
    EXPECT_EQ(GetValueStatusText(3), "(not in scope or not a scalar)");
    EXPECT_EQ(GetValueStatusText(18), "(collection)");
    EXPECT_EQ(GetValueStatusText(99), "(status 99)");
}

// EMP and DEPT as the dictionary gives them; every table asked for is noted.
struct Dictionary {
    std::vector<std::string> asked;
    TColumnSource Source()
    {
        return [this](const std::string& table) -> std::vector<std::string> {
            asked.push_back(table);
            if (table == "EMP" || table == "DEMO.EMP")
                return {"EMPNO", "ENAME", "SAL"};
            if (table == "DEPT")
                return {"DEPTNO", "DNAME"};
            return {};
        };
    }
};

TEST(RecordFields, SelectListNames)
{
    const struct {
        const char* select;
        const char* names;
    } cases[] = {
        {"SELECT ename, sal FROM emp", "ENAME,SAL"},
        {"select e.ename, e.sal * 12 annual, nvl(comm, 0) AS bonus from emp e", "ENAME,ANNUAL,BONUS"},
        {"SELECT DISTINCT deptno FROM emp WHERE sal > 1000", "DEPTNO"},
        {"SELECT * FROM emp WHERE ename LIKE 'S%'", "EMPNO,ENAME,SAL"},
        {"SELECT d.*, e.ename FROM dept d, emp e WHERE e.deptno = d.deptno", "DEPTNO,DNAME,ENAME"},
        {"SELECT demo.emp.* FROM demo.emp", "EMPNO,ENAME,SAL"},
        // A column named by an expression without alias cannot be named: left out.
        {"SELECT sal + comm, ename FROM emp", "ENAME"},
        {"SELECT ename \"Name\", (SELECT MAX(sal) FROM emp) top FROM dual", "Name,TOP"},
        {"SELECT CASE WHEN sal > 1 THEN 'a, b' END grade FROM emp", "GRADE"},
        {"(SELECT ename FROM emp)", "ENAME"},
        {"SELECT COUNT(*) n FROM emp", "N"},
        {"UPDATE emp SET sal = 1", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        Dictionary dictionary;
        EXPECT_EQ(Joined(SelectListNames(c.select, dictionary.Source())), c.names) << c.select;
    }
}

TEST(RecordFields, RowtypeAndCursorRecordsComeAsTheirFields)
{
    const char* const source =
        "PROCEDURE rows_proc IS\n"                                         // 1
        "  CURSOR c_rich IS SELECT ename, sal * 12 annual FROM emp;\n"      // 2
        "  v_emp  emp%ROWTYPE;\n"                                           // 3
        "  v_rich c_rich%ROWTYPE;\n"                                        // 4
        "  v_sal  emp.sal%TYPE;\n"                                          // 5
        "BEGIN\n"                                                           // 6
        "  FOR r IN (SELECT deptno, dname FROM dept) LOOP\n"                // 7
        "    NULL;\n"                                                       // 8
        "  END LOOP;\n"                                                     // 9
        "  FOR c IN c_rich LOOP\n"                                          // 10
        "    NULL;\n"                                                       // 11
        "  END LOOP;\n"                                                     // 12
        "END rows_proc;\n";                                                 // 13
    const std::string declared = "V_EMP.EMPNO,V_EMP.ENAME,V_EMP.SAL,V_RICH.ENAME,V_RICH.ANNUAL,V_SAL";
    const struct {
        int line;
        std::string names;
    } cases[] = {
        {6, declared},
        {8, declared + ",R.DEPTNO,R.DNAME"},
        {11, declared + ",C.ENAME,C.ANNUAL"},
    };
    for (const auto& c : cases) {
        Dictionary dictionary;
        EXPECT_EQ(Joined(NamesInScope(source, c.line, dictionary.Source())), c.names) << "line " << c.line;
    }
    // Without the dictionary a table's record stays one name.
    EXPECT_EQ(Joined(NamesInScope(source, 6)), "V_EMP,V_RICH.ENAME,V_RICH.ANNUAL,V_SAL");
}

} // namespace
