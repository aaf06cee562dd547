// Watch expressions and breakpoint conditions evaluated on the client from
// what GET_VALUE answers (a scripted source here), and the rules that decide
// whether a stop on a breakpoint is kept.
#include "debugger/BreakpointStops.h"
#include "debugger/ClientExpression.h"
#include "debugger/GridModelBreakpoint.h"
#include "debugger/Watches.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace {

// What the stopped program holds; every name asked for is recorded.
struct FakeFrame {
    std::map<std::string, TValueRead> values{
        {"I", {0, "3"}},          {"N", {0, "10"}},          {"M", {0, "9"}},
        {"NAME", {0, "SMITH"}},   {"EMPTY", {StatusNullValue, ""}},
        {"T", {StatusIndexedTable, ""}}, {"T(3)", {0, "30"}}, {"T(10)", {0, "100"}},
        {"R.X", {0, "1.5"}},      {"FLAG", {0, "TRUE"}},     {"CODE", {0, "10"}},
        {"K('it''s')", {0, "quoted"}},
    };
    std::vector<std::string> asked;
    TValueSource Source()
    {
        return [this](const std::string& name) {
            asked.push_back(name);
            const auto it = values.find(name);
            return it == values.end() ? TValueRead{StatusNoSuchObject, ""} : it->second;
        };
    }
};

TEST(ClientExpression, ConditionsOverValuesRead)
{
    struct Case {
        const char* condition;
        int expected;   // 1 TRUE, 0 FALSE, -1 NULL
    } const cases[] = {
        {"i = 3", 1},
        {"i = 4", 0},
        {"i <> 3", 0},
        {"i >= 3 and i < 4", 1},
        // Two values read as numbers compare as numbers, not as text.
        {"n > m", 1},
        // A value read compared with text compares as text.
        {"code > '9'", 0},
        {"code = 10", 1},
        {"name = 'SMITH'", 1},
        {"name LIKE 'SM%'", 1},
        {"name NOT LIKE '_M%'", 0},
        {"empty IS NULL", 1},
        {"empty = 1", -1},
        {"empty = 1 OR i = 3", 1},
        {"empty = 1 AND i = 4", 0},
        {"NOT (empty = 1)", -1},
        {"i BETWEEN 1 AND 3", 1},
        {"i NOT BETWEEN 1 AND 3", 0},
        {"i IN (1, 2, 3)", 1},
        {"i NOT IN (1, empty)", -1},
        {"MOD(i, 3) = 0", 1},
        {"MOD(n, 4) = 2", 1},
        {"ABS(-i) = i", 1},
        {"NVL(empty, 7) = 7", 1},
        {"UPPER(LOWER(name)) = name AND LENGTH(name) = 5", 1},
        {"t(i) = 30", 1},
        {"t(i * 3 + 1) > t(i)", 1},
        {"r.x * 2 = 3", 1},
        {"i * 1.1 = 3.3", 1},   // decimal arithmetic, as PL/SQL's NUMBER
        {"flag", 1},
        {"flag AND NOT i = 3", 0},
        {"k('it''s') = 'quoted'", 1},
    };
    for (const Case& c : cases) {
        FakeFrame frame;
        EXPECT_EQ(EvaluateCondition(c.condition, frame.Source()), c.expected) << c.condition;
    }
}

TEST(ClientExpression, AnIndexIsReadFirstAndWrittenAsALiteral)
{
    FakeFrame frame;
    EXPECT_EQ(WatchValue("t(i)", frame.Source()), "30");
    EXPECT_EQ(frame.asked, (std::vector<std::string>{"I", "T(3)"}));
    frame.asked.clear();
    // A text index is quoted with its quotes doubled.
    frame.values["KEY"] = {0, "it's"};
    EXPECT_EQ(WatchValue("k(key)", frame.Source()), "quoted");
    EXPECT_EQ(frame.asked.back(), "K('it''s')");
}

TEST(ClientExpression, WatchValuesAndWhyAValueIsMissing)
{
    struct Case {
        const char* expression;
        const char* shown;
    } const cases[] = {
        {"i", "3"},
        {"  name  ", "SMITH"},
        {"r.x", "1.5"},
        {"empty", "NULL"},
        {"t", "(collection)"},
        {"nowhere", "(not in scope or not a scalar)"},
        {"i * 12 + 0.5", "36.5"},
        {"name || '/' || i", "SMITH/3"},
        {"i > 2", "TRUE"},
        {"t(4)", "(not in scope or not a scalar)"},
        {"nowhere + 1", "(NOWHERE: (not in scope or not a scalar))"},
        {"name + 1", "('SMITH' is not a number.)"},
        {"i / 0", "(Division by zero.)"},
        {"t(empty)", "(An index is NULL.)"},
    };
    for (const Case& c : cases) {
        FakeFrame frame;
        EXPECT_EQ(WatchValue(c.expression, frame.Source()), c.shown) << c.expression;
    }
}

TEST(ClientExpression, MalformedTextIsRefusedWithoutReadingAnything)
{
    for (const char* text : {"", "   ", "i =", "i = 3; x := 1", "i) ; x := (1", "1 +* 2", "i = 3 -- )\n)"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(CheckExpression(text).empty());
        FakeFrame frame;
        EXPECT_THROW(EvaluateCondition(text, frame.Source()), TExpressionError);
        EXPECT_EQ(WatchValue(text, frame.Source()).front(), '(');
        EXPECT_TRUE(frame.asked.empty());
    }
    EXPECT_TRUE(CheckExpression("i = 3").empty());
    FakeFrame frame;
    // A value that is no truth value is no condition.
    EXPECT_THROW(EvaluateCondition("i + 1", frame.Source()), TExpressionError);
    EXPECT_THROW(EvaluateCondition("nowhere = 1", frame.Source()), TExpressionError);
}

TEST(WatchList, AddsOnceRefusesMalformedAndKeepsValuesUntilCleared)
{
    TWatchList watches;
    EXPECT_EQ(watches.Add(" i "), 0);
    EXPECT_EQ(watches.Add("t(i)"), 1);
    EXPECT_EQ(watches.Add("i"), 0);
    EXPECT_THROW(watches.Add("i ="), std::invalid_argument);
    ASSERT_EQ(watches.Count(), 2);
    FakeFrame frame;
    watches.ReadAll(frame.Source());
    EXPECT_EQ(watches.Items()[1].Value, "30");
    watches.Remove(0);
    watches.Remove(5);
    ASSERT_EQ(watches.Count(), 1);
    EXPECT_EQ(watches.Items()[0].Expression, "t(i)");
    watches.ClearValues();
    EXPECT_EQ(watches.Items()[0].Value, "");
}

TEST(BreakpointStops, DisabledConditionalAndCountedBreakpoints)
{
    struct Case {
        const char* what;
        bool enabled;
        const char* condition;
        int hitCount;
        std::vector<bool> stops;   // pass after pass
    } const cases[] = {
        {"plain", true, "", 0, {true, true, true}},
        {"disabled", false, "", 0, {false, false, false}},
        {"disabled with a true condition", false, "i = 3", 0, {false, false}},
        {"condition holds", true, "i = 3", 0, {true, true}},
        {"condition false", true, "i = 4", 0, {false, false}},
        {"condition NULL", true, "empty = 1", 0, {false}},
        {"condition not evaluable stops", true, "nowhere = 1", 0, {true, true}},
        {"from the third pass on", true, "", 3, {false, false, true, true}},
        {"counts only passes where the condition holds", true, "i = 4", 2, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TBreakPointObject breakpoint;
        breakpoint.Line = 12;
        breakpoint.Enabled = c.enabled;
        breakpoint.Condition = c.condition;
        breakpoint.HitCount = c.hitCount;
        FakeFrame frame;
        for (bool stop : c.stops) {
            const TStopDecision decision = DecideBreakpointStop(breakpoint, frame.Source());
            EXPECT_EQ(decision.Stop, stop) << decision.Log;
            EXPECT_EQ(decision.Log.empty(), stop && std::string(c.condition) != "nowhere = 1") << decision.Log;
        }
        EXPECT_EQ(NeedsValues(breakpoint), c.enabled && *c.condition);
        if (!c.enabled || !*c.condition) {
            EXPECT_TRUE(frame.asked.empty());
        }
    }
}

} // namespace
