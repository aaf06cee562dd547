// Field names of records declared by a table or a query: the select lists
// read on the client and the names in scope they give.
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
