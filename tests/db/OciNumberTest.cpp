// Tests of the NUMBER and DATE bytes the OCI driver sends and reads: the
// documented encodings of known values, and exact round trips.
#include "db/oci/OciDate.h"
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

TEST(OciDate, DocumentedBytesBothWays)
{
    struct Case { int y, mo, d, h, mi, s; unsigned char bytes[7]; const char* text; };
    const Case cases[] = {
        {2024, 1, 5, 13, 45, 30, {120, 124, 1, 5, 14, 46, 31}, "05-JAN-24"},
        {1999, 12, 31, 0, 0, 0, {119, 199, 12, 31, 1, 1, 1}, "31-DEC-99"},
        {2000, 2, 29, 23, 59, 59, {120, 100, 2, 29, 24, 60, 60}, "29-FEB-00"},
    };
    for (const auto& c : cases) {
        auto date = sandbox::DateTime::fromParts(c.y, c.mo, c.d, c.h, c.mi, c.s);
        unsigned char out[db::oci::DatSize] = {};
        db::oci::EncodeDate(date, out);
        EXPECT_EQ(Bytes(out, out + 7), Bytes(c.bytes, c.bytes + 7)) << c.text;
        auto back = db::oci::DecodeDate(c.bytes);
        ASSERT_TRUE(back) << c.text;
        EXPECT_EQ(back->seconds, date.seconds) << c.text;
        EXPECT_EQ(back->toString(), c.text);
    }
    const unsigned char bad[7] = {120, 124, 13, 1, 1, 1, 1};   // month 13
    EXPECT_FALSE(db::oci::DecodeDate(bad));
}

} // namespace
