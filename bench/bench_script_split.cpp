// bench_script_split.cpp - cutting scripts into statements (the compile
// path runs every editor text through it). Three shapes, each split at
// 10,000 and 20,000 lines (or statements) in the same run: one long PL/SQL
// unit, a SQL script of one statement a line, and one line holding every
// statement. Linear splitting shows a ratio near 2.
#include "db/ScriptSplitter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

int kRuns = 5;  // the first argument overrides it

// CREATE OR REPLACE PROCEDURE with `lines` lines of body, then "/".
std::string LongUnit(int lines)
{
    std::string text = "CREATE OR REPLACE PROCEDURE big_proc(p_n IN NUMBER) IS\n  v NUMBER := 0;\nBEGIN\n";
    for (int i = 0; i < lines; ++i) {
        switch (i % 4) {
        case 0: text += "  v := v + " + std::to_string(i) + "; -- step; " + std::to_string(i) + "\n"; break;
        case 1: text += "  IF v > p_n THEN v := v - 1; END IF;\n"; break;
        case 2: text += "  DBMS_OUTPUT.PUT_LINE('line;' || TO_CHAR(v)); /* note; */\n"; break;
        default: text += "  v := MOD(v, 1000);\n"; break;
        }
    }
    return text + "END;\n/\n";
}

std::string SqlLines(int statements)
{
    std::string text;
    for (int i = 0; i < statements; ++i)
        text += "INSERT INTO t (a, b) VALUES (" + std::to_string(i) + ", 'x;y');\n";
    return text;
}

std::string OneLine(int statements)
{
    std::string text;
    for (int i = 0; i < statements; ++i)
        text += "SELECT " + std::to_string(i) + " FROM dual; ";
    return text;
}

// Median seconds of kRuns splits; checks the statement count once.
double SplitSeconds(const std::string& script, std::size_t expected)
{
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const auto statements = db::SplitScript(script);
        const auto stop = std::chrono::steady_clock::now();
        if (statements.size() != expected) {
            std::fprintf(stderr, "bench_script_split: %zu statements, expected %zu\n",
                         statements.size(), expected);
            std::exit(1);
        }
        times.push_back(std::chrono::duration<double>(stop - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void Measure(const char* shape, const std::function<std::string(int)>& make,
             const std::function<std::size_t(int)>& count)
{
    const double small = SplitSeconds(make(10000), count(10000));
    const double large = SplitSeconds(make(20000), count(20000));
    std::printf("%-28s 10,000: %8.2f ms   20,000: %8.2f ms   ratio %.2f (linear: ~2)\n", shape,
                small * 1000, large * 1000, large / small);
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc > 1)
        kRuns = std::max(1, std::atoi(argv[1]));
    std::printf("bench_script_split: median of %d splits\n", kRuns);
    Measure("one PL/SQL unit, lines", LongUnit, [](int) { return std::size_t{1}; });
    Measure("SQL script, statements", SqlLines, [](int n) { return std::size_t(n); });
    Measure("one line, statements", OneLine, [](int n) { return std::size_t(n); });
    return 0;
}
