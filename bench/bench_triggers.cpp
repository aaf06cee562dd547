// bench_triggers.cpp - a stored procedure inserting 100,000 rows into a
// table with a BEFORE INSERT FOR EACH ROW trigger, against the same inserts
// into the same table without it, in the same run. Goal: ratio at most 3.
#include "sandbox/boot/sandbox.h"
#include "sandbox/server.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

double threadCpu()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void run(sandbox::Session& s, const std::string& text)
{
    std::vector<sandbox::BindVar> none;
    s.execute(text, none);
}

// Best of three: CPU seconds for the procedure's 100,000 inserts, rolled back after each.
double insertCost(sandbox::Session& s, const char* table)
{
    const std::string call = std::string("BEGIN bench_fill('") + table + "', 100000); END;";
    double best = 1e9;
    for (int k = 0; k < 3; ++k) {
        double t0 = threadCpu();
        run(s, call);
        best = std::min(best, threadCpu() - t0);
        run(s, "ROLLBACK");
    }
    return best;
}

} // namespace

int main()
{
    auto server = sandbox::openSandbox();
    auto session = server->logon("DEMO", "demo");
    for (const char* t : {"bench_plain", "bench_trig"})
        run(*session, std::string("CREATE TABLE ") + t + " (id NUMBER, name VARCHAR2(30), amount NUMBER(10,2), created DATE)");
    run(*session, "CREATE OR REPLACE TRIGGER bench_trig_bi BEFORE INSERT ON bench_trig FOR EACH ROW\n"
                  "BEGIN\n  :new.name := UPPER(:new.name);\n  IF :new.created IS NULL THEN :new.created := SYSDATE; END IF;\nEND;");
    run(*session, "CREATE OR REPLACE PROCEDURE bench_fill(p_table VARCHAR2, p_rows PLS_INTEGER) IS\nBEGIN\n"
                  "  FOR i IN 1 .. p_rows LOOP\n"
                  "    IF p_table = 'bench_plain' THEN\n"
                  "      INSERT INTO bench_plain (id, name, amount) VALUES (i, 'row ' || i, i / 4);\n"
                  "    ELSE\n"
                  "      INSERT INTO bench_trig (id, name, amount) VALUES (i, 'row ' || i, i / 4);\n"
                  "    END IF;\n  END LOOP;\nEND;");
    double plain = insertCost(*session, "bench_plain");
    double trig = insertCost(*session, "bench_trig");
    double ratio = trig / plain;
    std::printf("%-34s %14s %14s %8s\n", "100,000 inserts by a procedure", "trigger cpu s", "plain cpu s", "ratio");
    std::printf("%-34s %14.3f %14.3f %8.2f  (goal <= 3)\n", "FOR EACH ROW trigger vs none", trig, plain, ratio);
    return ratio <= 3.0 ? 0 : 1;
}
