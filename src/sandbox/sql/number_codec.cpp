// number_codec.cpp - NUMBER <-> order-preserving bytes (see number_codec.h).
#include "sandbox/sql/number_codec.h"

#include "sandbox/ora_error.h"

#include <algorithm>

namespace sandbox::sql {

namespace {

constexpr unsigned char kNegative = 0x01, kZero = 0x02, kPositive = 0x03, kEnd = 0xFF;

} // namespace

std::string encodeNumber(const Number& n)
{
    if (n.isZero()) return std::string(1, static_cast<char>(kZero));
    bool neg = n.isNegative();
    std::string d = n.coefficientDigits();
    // Point position in decimal digits: value = 0.d * 10^e10.
    int e10 = static_cast<int>(d.size()) + n.exponent();
    if (e10 % 2 != 0) {
        d.insert(d.begin(), '0');
        ++e10;
    }
    if (d.size() % 2 != 0) d.push_back('0');
    int e100 = e10 / 2;
    // Past Oracle's range: too small is zero, as Oracle rounds it; too
    // large cannot be stored.
    if (e100 < -127) return std::string(1, static_cast<char>(kZero));
    if (e100 > 127) throw OraError::make(1426, "numeric overflow");
    std::string out;
    out.reserve(d.size() / 2 + 3);
    out.push_back(static_cast<char>(neg ? kNegative : kPositive));
    out.push_back(static_cast<char>(neg ? 127 - e100 : e100 + 128));
    for (size_t i = 0; i < d.size(); i += 2) {
        int pair = (d[i] - '0') * 10 + (d[i + 1] - '0');
        out.push_back(static_cast<char>(neg ? 254 - pair : pair + 1));
    }
    if (neg) out.push_back(static_cast<char>(kEnd));
    return out;
}

std::optional<Number> decodeNumber(const unsigned char* p, size_t n)
{
    if (n == 1 && p[0] == kZero) return Number();
    if (n < 3 || (p[0] != kNegative && p[0] != kPositive)) return std::nullopt;
    bool neg = p[0] == kNegative;
    size_t end = n;
    if (neg) {
        if (p[n - 1] != kEnd) return std::nullopt;
        --end;
    }
    size_t pairs = end - 2;
    if (pairs == 0 || pairs > 20) return std::nullopt;
    int e100 = neg ? 127 - p[1] : p[1] - 128;
    if (e100 < -127 || e100 > 127) return std::nullopt;   // never written
    // Up to 36 digits gather in one 128-bit integer, the rest (at most
    // four, 20 pairs being 40 digits) in a second.
    Int128 coef = 0, rest = 0;
    int digits = 0, restDigits = 0;
    for (size_t i = 2; i < end; ++i) {
        int pair = neg ? 254 - p[i] : p[i] - 1;
        if (pair < 0 || pair > 99) return std::nullopt;
        // The written form has no zero pair at either end.
        if (pair == 0 && (i == 2 || i + 1 == end)) return std::nullopt;
        // The last pair's second digit is padding.
        bool half = i + 1 == end && pair % 10 == 0;
        Int128& into = digits < 36 ? coef : rest;
        into = half ? into * 10 + pair / 10 : into * 100 + pair;
        (digits < 36 ? digits : restDigits) += half ? 1 : 2;
    }
    // value = coef * 10^(2*e100 - digits) (+ rest below it)
    int low = 2 * e100 - digits - restDigits;
    if (neg) {
        coef = -coef;
        rest = -rest;
    }
    if (restDigits == 0) return Number::fromParts(coef, low);
    return Number::fromParts(coef, low + restDigits) + Number::fromParts(rest, low);
}

std::string numberLiteral(const Number& n)
{
    static const char* hex = "0123456789ABCDEF";
    std::string bytes = encodeNumber(n), out = "X'";
    for (unsigned char b : bytes) {
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out + "'";
}

} // namespace sandbox::sql
