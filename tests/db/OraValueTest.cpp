// OraValue: the typed value read as the optional text callers always had,
// dates kept whole, the integer an integer bind receives; and Secret.
#include "db/OraTypes.h"
#include "db/Secret.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using db::OraDate;
using db::OraValue;
using Kind = OraValue::Kind;

TEST(OraValueTest, EveryKindReadsAsItsOracleText)
{
    struct Case { OraValue value; Kind kind; std::optional<std::string> text; };
    const Case cases[] = {
        {OraValue(), Kind::Null, std::nullopt},
        {std::nullopt, Kind::Null, std::nullopt},
        {std::optional<std::string>("x"), Kind::String, "x"},
        {"abc", Kind::String, "abc"},
        {OraValue::Number(".5"), Kind::Number, ".5"},
        {OraValue::Number("-12345678901234567890.123456789"), Kind::Number, "-12345678901234567890.123456789"},
        {OraValue::Integer(-42), Kind::Integer, "-42"},
        {OraValue::Date({2024, 1, 5, 13, 45, 30}), Kind::Date, "05-JAN-24"},
        {OraValue::Date({1899, 12, 31, 0, 0, 0}), Kind::Date, "31-DEC-99"},
        {OraValue::Date({-44, 3, 15, 12, 0, 0}), Kind::Date, "15-MAR-44"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("NULL"));
        EXPECT_EQ(c.value.kind(), c.kind);
        EXPECT_EQ(c.value.has_value(), c.text.has_value());
        EXPECT_EQ(static_cast<std::optional<std::string>>(c.value), c.text);
        EXPECT_EQ(c.value.value_or("-"), c.text.value_or("-"));
        EXPECT_TRUE(c.value == c.text);
        if (!c.text) {
            EXPECT_THROW(c.value.value(), std::bad_optional_access);
        }
    }
}

TEST(OraValueTest, DatesKeepCenturyAndTime)
{
    const OraDate dates[] = {{2024, 1, 5, 13, 45, 30}, {1899, 12, 31, 23, 59, 59}, {9999, 12, 31, 23, 59, 59},
                             {-4712, 1, 1, 0, 0, 0}, {1, 1, 1, 0, 0, 0}};
    for (const auto& d : dates) {
        OraValue v = OraValue::Date(d);
        ASSERT_TRUE(v.AsDate().has_value()) << d.ToIsoString();
        EXPECT_EQ(*v.AsDate(), d) << d.ToIsoString();
    }
    EXPECT_EQ(OraDate({1999, 2, 3, 4, 5, 6}).ToIsoString(), "1999-02-03 04:05:06");
    // Same DD-MON-RR text, a century apart: different values.
    EXPECT_FALSE(OraValue::Date({1924, 1, 5}) == OraValue::Date({2024, 1, 5}));
    EXPECT_FALSE(OraValue::Date({2024, 1, 5, 1}) == OraValue::Date({2024, 1, 5, 2}));
    EXPECT_FALSE(OraValue("x").AsDate().has_value());
    EXPECT_FALSE(OraValue::Number("1").AsInt64().has_value());
}

TEST(OraValueTest, IntegerBindsRoundHalfAwayFromZeroAndKeepWhatDoesNotFit)
{
    struct Case { const char* decimal; Kind kind; const char* text; };
    const Case cases[] = {
        {"7.5", Kind::Integer, "8"},
        {"-7.5", Kind::Integer, "-8"},
        {"-.4", Kind::Integer, "0"},
        {"9223372036854775807", Kind::Integer, "9223372036854775807"},
        {"9223372036854775808", Kind::Number, "9223372036854775808"},
        {"1e20", Kind::Number, "100000000000000000000"},
        {"abc", Kind::String, "abc"},
    };
    for (const auto& c : cases) {
        OraValue v = db::IntegerFromDecimal(c.decimal);
        EXPECT_EQ(v.kind(), c.kind) << c.decimal;
        EXPECT_EQ(v, c.text) << c.decimal;
    }
    EXPECT_EQ(db::IntegerFromDecimal("41.5").AsInt64(), 42);
}

TEST(SecretTest, HoldsMovesAndForgets)
{
    db::Secret a("tiger");
    EXPECT_EQ(a.View(), "tiger");
    db::Secret b(std::move(a));
    EXPECT_TRUE(a.Empty());
    EXPECT_EQ(b.View(), "tiger");
    std::string longer(5000, 'p');   // past one page
    b.Assign(longer);
    EXPECT_EQ(b.View(), longer);
    b.Clear();
    EXPECT_TRUE(b.Empty());
    EXPECT_EQ(b.View(), "");

    std::string copy = "scott";
    db::WipeString(copy);
    EXPECT_TRUE(copy.empty());
}

} // namespace
