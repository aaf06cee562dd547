// bench_sum.cpp - SUM over 1,000,000 stored NUMBER values (exact decimal
// storage, the sandbox's own aggregate, read through the Session API)
// against SUM over the same values in a plain SQLite REAL column (C API), in
// the same run. Goal: ratio <= 3. The exact sum is checked too: the REAL one
// is not expected to match it.
#include "sandbox/boot/sandbox.h"
#include "sandbox/server.h"
#include "sandbox/sql/functions.h"
#include "sandbox/sql/number_codec.h"

#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 1000000;
constexpr int kRuns = 5;

// Row i holds (i % 100000) + (i % 97) / 100 + 1e-10 * (i % 7): two and ten
// decimal places, which binary floating point cannot hold exactly.
sandbox::Number valueOf(int i)
{
    sandbox::Int128 coef = static_cast<sandbox::Int128>(i % 100000) * 10000000000LL +
                           static_cast<sandbox::Int128>(i % 97) * 100000000LL + (i % 7);
    return sandbox::Number::fromParts(coef, -10);
}

void fill(const std::string& path, sandbox::Number& exact)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_busy_timeout(db, 5000);
    sandbox::sql::registerNumberFunctions(db);   // the table's column triggers use them
    sqlite3_exec(db, "CREATE TABLE ref (r REAL)", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* num = nullptr;
    sqlite3_stmt* real = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO \"DEMO.BENCH_SUM\" (N) VALUES (?1)", -1, &num, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO ref (r) VALUES (?1)", -1, &real, nullptr);
    for (int i = 0; i < kRows; ++i) {
        sandbox::Number v = valueOf(i);
        exact = exact + v;
        std::string b = sandbox::sql::encodeNumber(v);
        sqlite3_bind_blob(num, 1, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        sqlite3_step(num);
        sqlite3_reset(num);
        sqlite3_bind_double(real, 1, v.toDouble());
        sqlite3_step(real);
        sqlite3_reset(real);
    }
    sqlite3_finalize(num);
    sqlite3_finalize(real);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

double ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

} // namespace

int main()
{
    const std::string path = "/tmp/tarnel-bench-sum-" + std::to_string(::getpid()) + ".db";
    std::shared_ptr<sandbox::Server> server = sandbox::openSandbox(path);
    auto session = server->logon("DEMO", "demo");
    std::vector<sandbox::BindVar> binds;
    session->execute("create table bench_sum (n number)", binds);
    sandbox::Number exact;
    fill(path, exact);

    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* ref = nullptr;
    sqlite3_prepare_v2(db, "SELECT SUM(r) FROM ref", -1, &ref, nullptr);

    double bestSum = 1e300, bestRef = 1e300, refValue = 0;
    std::string sum;
    for (int run = 0; run < kRuns; ++run) {
        auto t0 = std::chrono::steady_clock::now();
        sandbox::ExecResult r = session->execute("select sum(n) from bench_sum", binds);
        std::vector<sandbox::Value> row;
        if (r.cursor && r.cursor->fetch(row)) sum = row[0].toText();
        auto t1 = std::chrono::steady_clock::now();
        sqlite3_step(ref);
        refValue = sqlite3_column_double(ref, 0);
        sqlite3_reset(ref);
        auto t2 = std::chrono::steady_clock::now();
        bestSum = std::min(bestSum, ms(t0, t1));
        bestRef = std::min(bestRef, ms(t1, t2));
    }
    sqlite3_finalize(ref);
    sqlite3_close(db);
    session.reset();
    server.reset();
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((path + suffix).c_str());

    double ratio = bestSum / bestRef;
    bool right = sum == exact.toString();
    std::printf("bench_sum: SUM over %d rows\n", kRows);
    std::printf("  exact NUMBER (sandbox):  %8.2f ms  = %s (%s)\n", bestSum, sum.c_str(),
                right ? "exact" : ("WRONG, expected " + exact.toString()).c_str());
    std::printf("  SQLite REAL (reference): %8.2f ms  = %.17g\n", bestRef, refValue);
    std::printf("  ratio NUMBER / REAL: %.2f (goal <= 3.00) %s\n", ratio, ratio <= 3.0 ? "OK" : "OVER GOAL");
    return right ? 0 : 1;
}
