// number_codec_test.cpp - the stored form of NUMBER: every digit comes back,
// and the bytes sort as the numbers do.
#include "sandbox/sql/number_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using sandbox::Number;

namespace {

Number num(const char* text) { return Number::parse(text).value(); }

std::string roundTrip(const Number& n)
{
    std::string b = sandbox::sql::encodeNumber(n);
    auto back = sandbox::sql::decodeNumber(reinterpret_cast<const unsigned char*>(b.data()), b.size());
    return back ? back->toString() : "<undecodable>";
}

} // namespace

TEST(NumberCodec, BytesSortAsTheNumbersAndKeepEveryDigit)
{
    // Ascending; neighbours differ in one place (sign, exponent, a digit, a
    // digit more) so that each rule of the layout is crossed.
    const char* ascending[] = {
        "-1e100", "-99999999999999999999999999999999999999e20", "-1234567890123456789012345678901234567890",
        "-12345678901234567890123456789012345678",
        "-1000", "-999.99", "-100", "-99", "-10.5", "-10", "-9", "-1.0000000000000000000000000000000000001",
        "-1", "-.3333333333333333333333333333333333333333", "-.123", "-.12", "-.1", "-.0000001", "-1e-100", "0", "1e-100", ".0000001", ".01", ".0999",
        ".1", ".12", ".123", ".5", "1", "1.0000000000000000000000000000000000001", "1.5", "2", "9", "10",
        "10.5", "11", "99", "100", "101", "999.99", "1000", "7839", "12345678901234567890123456789012345678",
        "12345678901234567890123456789012345678.5", "1234567890123456789012345678901234567890",
        "99999999999999999999999999999999999999e20", "1e100",
    };
    std::vector<std::string> encoded;
    for (const char* t : ascending) {
        EXPECT_EQ(roundTrip(num(t)), num(t).toString()) << t;
        encoded.push_back(sandbox::sql::encodeNumber(num(t)));
    }
    for (size_t i = 1; i < encoded.size(); ++i)
        EXPECT_LT(encoded[i - 1], encoded[i]) << ascending[i - 1] << " < " << ascending[i];
    // Equal numbers, equal bytes (GROUP BY, DISTINCT and unique keys rely on it).
    EXPECT_EQ(sandbox::sql::encodeNumber(num("1.50")), sandbox::sql::encodeNumber(num("1.5")));
    EXPECT_EQ(sandbox::sql::encodeNumber(num("100")), sandbox::sql::encodeNumber(Number::fromInt(100)));
}

TEST(NumberCodec, RefusesBytesThatAreNoNumber)
{
    for (std::string bad : {std::string(), std::string("\x03", 1), std::string("\x04\x80\x02", 3),
                            std::string("\x01\x7f\xf0", 3), std::string("\x03\x80\xff", 3)})
        EXPECT_FALSE(sandbox::sql::decodeNumber(reinterpret_cast<const unsigned char*>(bad.data()), bad.size()))
            << bad.size();
}
