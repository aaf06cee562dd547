// Parsing PRINT_BACKTRACE's listing into frames, newest first.
#include "debugger/CallStack.h"

#include <gtest/gtest.h>

namespace {

std::string Show(const std::vector<TStackFrame>& frames)
{
    std::string out;
    for (const auto& f : frames)
        out += std::to_string(f.Number) + "|" + f.Owner + "|" + f.Name + "|" + std::to_string(f.Line) + ";";
    return out;
}

TEST(CallStack, ParsesTheListingNewestFirst)
{
    const struct {
        const char* name;
        const char* listing;
        const char* frames;
    } cases[] = {
        {"empty", "", ""},
        {"three frames, oldest first",
         "1: anonymous block line 1\n2: DEMO.ANNUAL_PAY line 12\n3: DEMO.BONUS_RATE line 3\n",
         "3|DEMO|BONUS_RATE|3;2|DEMO|ANNUAL_PAY|12;1|||1;"},
        {"numbers decide, not the order", "2: A.B line 7\n1: A.C line 2", "2|A|B|7;1|A|C|2;"},
        {"CR LF and blank lines", "1: X.Y line 4\r\n\r\n2: X.Z line 9\r\n", "2|X|Z|9;1|X|Y|4;"},
        {"quoted names", "1: \"Mixed\".\"Name$1\" line 3", "1|Mixed|Name$1|3;"},
        {"a shape not understood is kept, listing order reversed", "top of stack\n1: A.B line 2",
         "1|A|B|2;0|||0;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Show(ParseBacktrace(c.listing)), c.frames) << c.name;

    const auto kept = ParseBacktrace("something else");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].Text, "something else");
}

// The table form's fields: names with blanks, dots, colons, "line" and
// line breaks come through whole.
TEST(CallStack, ParsesTheTableFormsFieldsNewestFirst)
{
    const struct {
        const char* name;
        std::string fields;
        const char* frames;
    } cases[] = {
        {"empty", "", ""},
        {"newest first as written", "3\"DEMO\"BONUS_RATE\"3\"2\"DEMO\"ANNUAL_PAY\"12\"1\"\"\"1\"",
         "3|DEMO|BONUS_RATE|3;2|DEMO|ANNUAL_PAY|12;1|||1;"},
        {"odd names", "2\"My Schema\"a.b: line 4\nx\"7\"1\"\"\"1\"", "2|My Schema|a.b: line 4\nx|7;1|||1;"},
        {"numbers decide the order", "1\"A\"C\"2\"2\"A\"B\"7\"", "2|A|B|7;1|A|C|2;"},
        {"a cut frame is left out", "2\"A\"B\"7\"1\"A\"C", "2|A|B|7;0|||0;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Show(ParseBacktraceFields(c.fields)), c.frames) << c.name;

    // Older frames left out of a deep stack: a row says how many.
    const auto deep = ParseBacktraceFields("200\"A\"F\"5\"199\"A\"F\"5\"");
    ASSERT_EQ(deep.size(), 3u);
    EXPECT_EQ(deep[0].Text, "200: A.F line 5");
    EXPECT_EQ(deep[2].Text, "(198 older frames not shown)");
}

} // namespace
