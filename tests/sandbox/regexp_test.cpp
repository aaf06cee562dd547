// regexp_test.cpp - Oracle's regular-expression syntax carried over to
// PCRE2, and the functions' arguments as Oracle reads them.
#include "sandbox/ora_error.h"
#include "sandbox/sql/regexp.h"

#include <gtest/gtest.h>

using sandbox::OraError;
using sandbox::Value;

namespace {

Value s(const char* t) { return Value::string(t); }
Value n(int64_t i) { return Value::integer(i); }

} // namespace

TEST(Regexp, OracleSyntaxBecomesPcre2)
{
    struct Case {
        const char *oracle, *pcre;
        bool dropWhitespace;
    };
    for (const Case& c : {
             Case{"^A.*z$", "^A.*z$", false},
             Case{"\\d+\\.\\d{2}", "\\d+\\.\\d{2}", false},
             Case{"\\test", "test", false},               // a backslash before the ordinary is ignored
             Case{"[\\d]", "[\\\\d]", false},             // inside brackets it is itself
             Case{"[[:alpha:]_]+", "[[:alpha:]_]+", false},
             Case{"[[=e=]]", "[e]", false},
             Case{"[[.-.]a]", "[\\-a]", false},
             Case{"(a)\\1", "(a)\\1", false},
             Case{"a+?b*?", "a+?b*?", false},
             Case{"a b # c", "a\\ b\\ \\#\\ c", false},   // PCRE2's extended mode would drop these
             Case{"a b\tc", "abc", true},
             Case{"[]a]", "[]a]", false},
             Case{"한글+", "한글+", false},
         })
        EXPECT_EQ(sandbox::sql::translateRegexp(c.oracle, c.dropWhitespace), c.pcre) << c.oracle;
    struct Bad {
        const char* pattern;
        int code;
    };
    for (const Bad& b : {Bad{"(a", 12725}, Bad{"a)", 12725}, Bad{"[a", 12726}, Bad{"[[:nope:]]", 12729},
                         Bad{"[[=ab=]]", 12730}})
        try {
            sandbox::sql::translateRegexp(b.pattern, false);
            ADD_FAILURE() << b.pattern;
        } catch (const OraError& e) {
            EXPECT_EQ(e.code(), b.code) << b.pattern;
        }
}

TEST(Regexp, FunctionsReadArgumentsAsOracle)
{
    using namespace sandbox::sql;
    EXPECT_EQ(regexpSubstr({s("abc 123 de 45"), s("[0-9]+"), n(1), n(2)}).toText(), "45");
    EXPECT_EQ(regexpSubstr({s("abc 123"), s("([a-z]+) ([0-9]+)"), n(1), n(1), s(""), n(2)}).toText(), "123");
    EXPECT_TRUE(regexpSubstr({s("abc"), s("x")}).isNull());
    EXPECT_EQ(regexpInstr({s("가나다라"), s("다")}).toText(), "3");   // characters, not bytes
    EXPECT_EQ(regexpInstr({s("가나다라"), s("다"), n(1), n(1), n(1)}).toText(), "4");
    EXPECT_EQ(regexpInstr({s("abc"), s("x")}).toText(), "0");
    EXPECT_EQ(regexpReplace({s("a1b22c333"), s("[0-9]+"), s("#")}).toText(), "a#b#c#");
    EXPECT_EQ(regexpReplace({s("a1b22c333"), s("[0-9]+"), s("#"), n(1), n(2)}).toText(), "a1b#c333");
    EXPECT_EQ(regexpReplace({s("John Smith"), s("(\\w+) (\\w+)"), s("\\2, \\1")}).toText(), "Smith, John");
    EXPECT_EQ(regexpReplace({s("abc"), s("x*"), s("-")}).toText(), "-a-b-c-");
    EXPECT_EQ(regexpReplace({s("abc"), Value(), s("-")}).toText(), "abc");
    EXPECT_EQ(regexpCount({s("banana"), s("an")}).toText(), "2");
    EXPECT_EQ(regexpCount({s("banana"), s("a"), n(3)}).toText(), "2");
    EXPECT_TRUE(regexpLike({s("ABC"), s("^abc$"), s("i")}).asBoolean());
    EXPECT_FALSE(regexpLike({s("ABC"), s("^abc$"), s("ic")}).asBoolean());   // the last of i and c wins
    EXPECT_FALSE(regexpLike({s("a\nb"), s("a.b")}).asBoolean());
    EXPECT_TRUE(regexpLike({s("a\nb"), s("a.b"), s("n")}).asBoolean());
    EXPECT_FALSE(regexpLike({s("a\nb"), s("^b$")}).asBoolean());
    EXPECT_TRUE(regexpLike({s("a\nb"), s("^b$"), s("m")}).asBoolean());
    EXPECT_FALSE(regexpLike({s("ab\n"), s("b$")}).asBoolean());   // $ is the very end without 'm'
    EXPECT_TRUE(regexpLike({s("abc"), s("a b c"), s("x")}).asBoolean());
    EXPECT_TRUE(regexpLike({Value(), s("a")}).isNull());
    for (auto bad : {std::vector<Value>{s("a"), s("a"), s("q")}, std::vector<Value>{s("a"), s("a"), n(0)}})
        EXPECT_THROW(bad.size() == 3 && bad[2].kind() == Value::Kind::String ? regexpLike(bad) : regexpInstr(bad),
                     OraError);
}
