// Tests of the NUMBER bytes the OCI driver sends and reads: the documented
// encodings of known values, and exact round trips of awkward decimals.
#include "db/oci/OciNumber.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes encode(const char* text)
{
    unsigned char vnu[db::oci::VnuSize] = {};
    if (!db::oci::EncodeVnu(text, vnu))
        return {};
    return Bytes(vnu + 1, vnu + 1 + vnu[0]);
}

TEST(OciNumber, KnownEncodings)
{
    struct Case { const char* text; Bytes bytes; };
    const Case cases[] = {
        {"0", {0x80}},
        {"1", {0xC1, 0x02}},
        {"100", {0xC2, 0x02}},
        {"0.5", {0xC0, 0x33}},
        {"123.45", {0xC2, 0x02, 0x18, 0x2E}},
        {"-1", {0x3E, 0x64, 0x66}},
        {"-123.45", {0x3D, 0x64, 0x4E, 0x38, 0x66}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encode(c.text), c.bytes) << c.text;
        auto back = db::oci::DecodeNumber(c.bytes.data(), c.bytes.size());
        ASSERT_TRUE(back) << c.text;
    }
}

TEST(OciNumber, RoundTripsKeepEveryDigit)
{
    const char* values[] = {"42", "-42", ".25", "-.5", "1.5", "10", "1000000", ".000001", "-.000000123",
                            "12345678901234567890123456789012345678", "-9999999999999999999999999999999999999.9",
                            "3.14159265358979323846264338327950288", "1E+100", "-1E-100", "100.01"};
    for (const char* v : values) {
        Bytes b = encode(v);
        ASSERT_FALSE(b.empty()) << v;
        auto back = db::oci::DecodeNumber(b.data(), b.size());
        ASSERT_TRUE(back) << v;
        EXPECT_EQ(*back, v);
    }
    EXPECT_TRUE(encode("abc").empty());
    EXPECT_TRUE(encode("").empty());
    EXPECT_TRUE(encode("1E+200").empty());   // beyond NUMBER's range
    const unsigned char bad[] = {0xC1, 0x00};
    EXPECT_FALSE(db::oci::DecodeNumber(bad, 2));
}

} // namespace
