// merge_errors_test.cpp - MERGE refuses to update the columns its ON
// condition reads, naming the column as Oracle does.
#include "sandbox_test_util.h"

namespace sandbox::test {

TEST_F(DemoServer, MergeRefusesToUpdateColumnsOfItsOnCondition)
{
    struct Case {
        const char* sql;
        const char* message;   // empty: runs
    };
    const Case cases[] = {
        {"merge into emp e using dept d on (e.deptno = d.deptno) when matched then update set e.deptno = 10",
         "ORA-38104: Columns referenced in the ON Clause cannot be updated: \"E\".\"DEPTNO\""},
        {"merge into emp e using dual on ((e.empno = 7788)) when matched then update set sal = sal, empno = 1",
         "ORA-38104: Columns referenced in the ON Clause cannot be updated: \"E\".\"EMPNO\""},
        {"merge into emp e using dept d on (e.deptno = d.deptno and d.loc = 'DALLAS') "
         "when matched then update set e.comm = 1",
         ""},
    };
    for (const Case& c : cases) EXPECT_EQ(messageOf(*demo, c.sql), c.message) << c.sql;
}

} // namespace sandbox::test
