// collection_text_test.cpp - the text form collections take in SQL: every
// element comes back as it went in, and text that is no collection is
// refused rather than read as one.
#include "sandbox/collection_text.h"

#include <gtest/gtest.h>

namespace {

using sandbox::Value;

TEST(CollectionText, ElementsRoundTrip)
{
    std::vector<Value> in = {Value::integer(1),
                             Value::number(*sandbox::Number::parse("-1234567890.12345678901234567890123456")),
                             Value(),
                             Value::string("it's, (odd) NULL"),
                             Value::string("NULL"),
                             Value::date(sandbox::DateTime::fromParts(2024, 2, 29, 23, 59, 58)),
                             Value::number(*sandbox::Number::parse(".5")),
                             Value::raw(std::string("\x00\xff'", 3))};
    std::string text = sandbox::collectionText("NUM_TAB", in);
    EXPECT_EQ(text, "NUM_TAB(1, -1234567890.12345678901234567890123456, NULL, 'it''s, (odd) NULL', 'NULL', "
                    "DATE '2024-02-29 23:59:58', .5, HEXTORAW('00FF27'))");
    auto out = sandbox::collectionElements(text);
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, in);
    EXPECT_EQ(sandbox::collectionElements("T()"), std::vector<Value>{});
}

TEST(CollectionText, RefusesWhatIsNoCollection)
{
    for (const char* bad : {"", "abc", "(1)", "T(1", "T(1,2)", "T(1, )", "T('a)", "T(DATE 'x')", "T(1) ",
                            "T(1)(2)", "T(x)", "T 1(1)", "T(HEXTORAW('0'))", "T(HEXTORAW('zz'))",
                            "T(HEXTORAW('00')"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(sandbox::collectionElements(bad));
    }
}

} // namespace
