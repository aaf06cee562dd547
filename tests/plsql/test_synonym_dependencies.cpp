// test_synonym_dependencies.cpp - a unit that calls through a synonym
// depends on the synonym: re-pointing or dropping it invalidates the caller,
// which compiles again on its next use.
#include "plsql_fixture.h"

namespace {

TEST_F(PlsqlTest, ChangingASynonymInvalidatesItsCallers)
{
    run("CREATE OR REPLACE FUNCTION rate_one RETURN NUMBER IS BEGIN RETURN 1; END;");
    run("CREATE OR REPLACE FUNCTION rate_two RETURN NUMBER IS BEGIN RETURN 2; END;");
    struct Case {
        const char* synonym;   // how the caller's name is made
        const char* change;    // DDL on the synonym
        const char* after;     // the caller's output after it; nullptr: the call fails
    };
    const Case cases[] = {
        {"CREATE OR REPLACE SYNONYM rate_s FOR rate_one", "CREATE OR REPLACE SYNONYM rate_s FOR rate_two", "2"},
        {"CREATE OR REPLACE SYNONYM rate_s FOR rate_one", "DROP SYNONYM rate_s", nullptr},
        {"CREATE OR REPLACE PUBLIC SYNONYM rate_s FOR demo.rate_one",
         "CREATE OR REPLACE PUBLIC SYNONYM rate_s FOR demo.rate_two", "2"},
        {"CREATE OR REPLACE PUBLIC SYNONYM rate_s FOR demo.rate_one", "DROP PUBLIC SYNONYM rate_s", nullptr},
        // A private synonym created later hides the public one the caller used.
        {"CREATE OR REPLACE PUBLIC SYNONYM rate_s FOR demo.rate_one", "CREATE SYNONYM rate_s FOR rate_two", "2"},
    };
    auto status = [&] { return rows("SELECT status FROM user_objects WHERE object_name = 'USES_S'"); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        run(c.synonym);
        run("CREATE OR REPLACE FUNCTION uses_s RETURN NUMBER IS BEGIN RETURN rate_s; END;");
        run("BEGIN DBMS_OUTPUT.PUT_LINE(uses_s); END;");
        EXPECT_EQ(output(), "1");
        run(c.change);
        EXPECT_EQ(status(), (std::vector<std::string>{"INVALID"}));
        if (c.after) {
            run("BEGIN DBMS_OUTPUT.PUT_LINE(uses_s); END;");
            EXPECT_EQ(output(), c.after);
            EXPECT_EQ(status(), (std::vector<std::string>{"VALID"}));
        } else {
            EXPECT_THROW(run("BEGIN DBMS_OUTPUT.PUT_LINE(uses_s); END;"), sandbox::OraError);
        }
        for (const char* cleanup : {"DROP SYNONYM rate_s", "DROP PUBLIC SYNONYM rate_s"}) {
            try {
                run(cleanup);
            } catch (const sandbox::OraError&) {
                // not there in this case
            }
        }
    }
}

} // namespace
