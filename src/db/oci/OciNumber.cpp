// OciNumber: decimal text to and from Oracle's NUMBER bytes.
#include "db/oci/OciNumber.h"

#include "sandbox/value.h"

#include <cstdlib>
#include <string>

namespace db::oci {
namespace {

constexpr int kMaxMantissaBytes = 20;

// A decimal as sign, significant digits and the power of ten of the point:
// value = 0.DIGITS * 10^point.
struct Decimal {
    bool negative = false;
    std::string digits;
    int point = 0;
};

// Reads the canonical form Number::toString gives ("-12.5", ".05", "1E+40").
Decimal split(const std::string& text)
{
    Decimal d;
    size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        d.negative = true;
        ++i;
    }
    int pointAt = -1;
    std::string all;
    for (; i < text.size() && text[i] != 'E' && text[i] != 'e'; ++i) {
        if (text[i] == '.')
            pointAt = static_cast<int>(all.size());
        else
            all += text[i];
    }
    int exponent = i < text.size() ? std::atoi(text.c_str() + i + 1) : 0;
    if (pointAt < 0)
        pointAt = static_cast<int>(all.size());
    size_t first = all.find_first_not_of('0');
    if (first == std::string::npos)
        return {};
    size_t last = all.find_last_not_of('0');
    d.digits = all.substr(first, last - first + 1);
    d.point = pointAt - static_cast<int>(first) + exponent;
    return d;
}

} // namespace

bool EncodeVnu(std::string_view decimal, unsigned char out[VnuSize])
{
    auto number = sandbox::Number::parse(decimal);
    if (!number)
        return false;
    Decimal d = split(number->toString());
    if (d.digits.empty()) {
        out[0] = 1;
        out[1] = 0x80;
        return true;
    }
    // Base 100 needs the point at an even position.
    std::string digits = d.digits;
    int point = d.point;
    if (point % 2 != 0) {
        digits.insert(digits.begin(), '0');
        ++point;
    }
    if (digits.size() % 2 != 0)
        digits += '0';
    int q = point / 2;   // value = 0.m1m2... (base 100) * 100^q
    if (q > 63 || q < -64)
        return false;
    int count = static_cast<int>(digits.size() / 2);
    if (count > kMaxMantissaBytes)
        count = kMaxMantissaBytes;   // 38 significant digits never need more
    unsigned char* p = out + 1;
    *p++ = static_cast<unsigned char>(d.negative ? 63 - q : 192 + q);
    for (int k = 0; k < count; ++k) {
        int m = (digits[2 * k] - '0') * 10 + (digits[2 * k + 1] - '0');
        *p++ = static_cast<unsigned char>(d.negative ? 101 - m : m + 1);
    }
    if (d.negative && count < kMaxMantissaBytes)
        *p++ = 102;
    out[0] = static_cast<unsigned char>(p - out - 1);
    return true;
}

std::optional<std::string> DecodeNumber(const unsigned char* bytes, size_t len)
{
    if (len == 0 || len > 21)
        return std::nullopt;
    const unsigned char e = bytes[0];
    if (e == 0x80 && len == 1)
        return std::string("0");
    const bool positive = (e & 0x80) != 0;
    if ((positive && e == 0xFF) || (!positive && e == 0))
        return std::nullopt;   // the infinities
    const int q = positive ? e - 192 : 63 - e;
    std::string digits;
    for (size_t i = 1; i < len; ++i) {
        int b = bytes[i];
        if (!positive && b == 102)
            break;
        int m = positive ? b - 1 : 101 - b;
        if (m < 0 || m > 99)
            return std::nullopt;
        digits += static_cast<char>('0' + m / 10);
        digits += static_cast<char>('0' + m % 10);
    }
    if (digits.empty())
        return std::nullopt;
    std::string text = (positive ? "." : "-.") + digits + "E" + std::to_string(2 * q);
    auto number = sandbox::Number::parse(text);
    if (!number)
        return std::nullopt;
    return number->toString();
}

} // namespace db::oci
