// number.cpp - Oracle NUMBER as a decimal: a coefficient of up to 40 digits
// times a power of ten, computed in 320-bit integers (number_wide.h).
#include "sandbox/number_wide.h"
#include "sandbox/ora_error.h"
#include "sandbox/value.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace sandbox {

namespace {

using detail::Wide;
// NUMBER keeps 20 base-100 digits; parsing keeps a few more so that the
// final rounding sees them.
constexpr int kMaxDigits = 40;
constexpr int kParseDigits = 45;
// Exact alignment for addition and comparison keeps this many digits.
constexpr int kAlignDigits = 84;
constexpr int kTableSize = 96;   // 10^95 < 2^319
// NUMBER's range: magnitudes below 10^126 and from 10^-130 up. A result past
// the top raises ORA-01426; one below the bottom becomes 0.
constexpr int kMaxMagnitude = 126;    // leading digit position: value < 10^126
constexpr int kMinMagnitude = -129;   // value >= 10^-130

const Wide& pow10(int n)
{
    static const auto table = [] {
        std::array<Wide, kTableSize> t{};
        t[0] = Wide(1);
        for (int i = 1; i < kTableSize; ++i)
            t[i] = t[i - 1] * Wide(10);
        return t;
    }();
    return table[static_cast<size_t>(n)];
}

int digitCount(const Wide& value)
{
    Wide v = value.abs();
    if (v.used() <= 1) {
        uint64_t u = v.limb(0);
        int n = 1;
        while (n < 20 && u >= static_cast<uint64_t>(pow10(n).limb(0)))
            ++n;
        return n;
    }
    int n = 19;
    while (n < kTableSize && v >= pow10(n))
        ++n;
    return n;
}

// Divides by 10^n, rounding half away from zero.
Wide divRound(const Wide& v, int n)
{
    if (n <= 0)
        return v;
    if (n >= kTableSize)
        return Wide();
    const Wide& p = pow10(n);
    Wide q, r;
    Wide::divMod(v, p, q, r);
    if (r.abs() * Wide(2) >= p)
        q = q + Wide(v.isNegative() ? -1 : 1);
    return q;
}

// Removes trailing zero digits; returns how many.
int stripZeros(Wide& v)
{
    bool neg = v.isNegative();
    Wide m = v.abs();
    int n = 0;
    for (;;) {
        Wide t = m;
        if (t.divSmall(10) != 0)
            break;
        m = t;
        ++n;
    }
    if (n > 0)
        v = neg ? -m : m;
    return n;
}

} // namespace

struct NumberOps {
    static Wide load(const Number& n)
    {
        Wide w;
        for (int i = 0; i < 3; ++i)
            w.setLimb(i, n.coef_[i]);
        uint64_t fill = static_cast<int64_t>(n.coef_[2]) < 0 ? ~uint64_t{0} : 0;
        for (int i = 3; i < Wide::kLimbs; ++i)
            w.setLimb(i, fill);
        return w;
    }

    // Rounds to NUMBER's digits and checks the range: 20 base-100 digits
    // counted from the decimal point, so 40 decimal digits when the leading
    // one stands at an even position and 39 when at an odd one.
    static Number make(Wide coef, int exp)
    {
        Number n;
        if (coef.isZero())
            return n;
        int digits = digitCount(coef);
        int limit = ((digits + exp) % 2 == 0) ? kMaxDigits : kMaxDigits - 1;
        if (digits > limit) {
            coef = divRound(coef, digits - limit);
            exp += digits - limit;
        }
        exp += stripZeros(coef);
        int magnitude = digitCount(coef) + exp;
        if (magnitude > kMaxMagnitude)
            throw OraError::make(1426, "numeric overflow");
        if (magnitude < kMinMagnitude)
            return n;
        for (int i = 0; i < 3; ++i)
            n.coef_[i] = coef.limb(i);
        n.exp_ = exp;
        return n;
    }

    // Brings coefficients to a common exponent. When the exact alignment
    // would not fit, the operand with the smaller exponent loses its lowest
    // digits, which lie far beyond the precision of the result.
    static int align(Wide& a, int ea, Wide& b, int eb)
    {
        if (ea == eb)
            return ea;
        bool aHigh = ea > eb;
        Wide& hi = aHigh ? a : b;
        Wide& lo = aHigh ? b : a;
        int hiExp = aHigh ? ea : eb, loExp = aHigh ? eb : ea;
        int d = hiExp - loExp;
        int room = hi.isZero() ? kAlignDigits : kAlignDigits - digitCount(hi);
        int k = std::min(d, room);
        hi = hi * pow10(k);
        hiExp -= k;
        if (hiExp != loExp)
            lo = divRound(lo, hiExp - loExp);
        return hiExp;
    }
};

Number Number::fromInt(int64_t v) { return NumberOps::make(Wide(v), 0); }

Number Number::fromParts(Int128 coefficient, int exponent) { return NumberOps::make(Wide(coefficient), exponent); }

std::optional<Int128> Number::smallCoefficient() const
{
    Wide w = NumberOps::load(*this);
    if (!w.fits128())
        return std::nullopt;
    return w.low128();
}

std::string Number::coefficientDigits() const
{
    Wide m = NumberOps::load(*this).abs();
    if (m.isZero())
        return "0";
    std::string out;
    while (!m.isZero()) {
        uint64_t chunk = m.divSmall(10000000000000000000ULL);
        for (int i = 0; i < 19 && (chunk != 0 || !m.isZero()); ++i) {
            out.push_back(static_cast<char>('0' + chunk % 10));
            chunk /= 10;
        }
    }
    std::reverse(out.begin(), out.end());
    return out;
}

std::optional<Number> Number::parse(std::string_view s)
{
    size_t i = 0, n = s.size();
    while (i < n && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r'))
        ++i;
    while (n > i && (s[n - 1] == ' ' || s[n - 1] == '\t' || s[n - 1] == '\n' || s[n - 1] == '\r'))
        --n;
    bool neg = false;
    if (i < n && (s[i] == '+' || s[i] == '-'))
        neg = s[i++] == '-';
    // Significant digits gather in two parts: the first 36 in a 128-bit
    // integer, the rest (up to kParseDigits) in a 64-bit one.
    Int128 head = 0;
    uint64_t tail = 0;
    int exp = 0, digits = 0, sig = 0;
    bool seenPoint = false;
    for (; i < n; ++i) {
        char c = s[i];
        if (c == '.') {
            if (seenPoint)
                return std::nullopt;
            seenPoint = true;
            continue;
        }
        if (c < '0' || c > '9')
            break;
        ++digits;
        if (sig == 0 && c == '0') {
            if (seenPoint)
                --exp;
            continue;
        }
        if (sig < kParseDigits) {
            if (sig < 36)
                head = head * 10 + (c - '0');
            else
                tail = tail * 10 + static_cast<uint64_t>(c - '0');
            ++sig;
            if (seenPoint)
                --exp;
        } else if (!seenPoint) {
            ++exp;   // digits past those kept only scale the value
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool eneg = false;
        if (i < n && (s[i] == '+' || s[i] == '-'))
            eneg = s[i++] == '-';
        if (i >= n)
            return std::nullopt;
        int e = 0;
        for (; i < n; ++i) {
            if (s[i] < '0' || s[i] > '9')
                return std::nullopt;
            if (e < 100000)
                e = e * 10 + (s[i] - '0');
        }
        exp += eneg ? -e : e;
    }
    if (i != n)
        return std::nullopt;
    Wide coef = sig > 36 ? Wide(head) * pow10(sig - 36) + Wide(static_cast<Int128>(tail)) : Wide(head);
    if (!coef.isZero() && exp > kMaxMagnitude)
        return std::nullopt;
    if (exp < kMinMagnitude - 2 * kParseDigits)
        return Number();   // far below the smallest NUMBER (and clear of int overflow)
    try {
        return NumberOps::make(neg ? -coef : coef, exp);
    } catch (const OraError&) {
        return std::nullopt;
    }
}

Number Number::fromDouble(double v)
{
    if (!std::isfinite(v))
        return Number();
    char buf[64];
    for (int prec = 1; prec <= 17; ++prec) {
        std::snprintf(buf, sizeof buf, "%.*g", prec, v);
        if (std::strtod(buf, nullptr) == v)
            break;
    }
    return parse(buf).value_or(Number());
}

std::string Number::toString() const
{
    if (isZero())
        return "0";
    std::string digits = coefficientDigits();
    std::string out = isNegative() ? "-" : "";
    int len = static_cast<int>(digits.size());
    int point = len + exp_;
    std::string body;
    if (exp_ >= 0 && len + exp_ > 64)
        body.assign(65, '0');   // too long for the plain form: the scientific one below
    else if (exp_ >= 0)
        body = digits + std::string(static_cast<size_t>(exp_), '0');
    else if (point > 0)
        body = digits.substr(0, static_cast<size_t>(point)) + "." + digits.substr(static_cast<size_t>(point));
    else if (-point > 64)
        body.assign(65, '0');
    else
        body = "." + std::string(static_cast<size_t>(-point), '0') + digits;
    if (body.size() > 64) {
        // Scientific form, as TO_CHAR does past 64 characters.
        std::string mant = digits.substr(0, 1);
        if (len > 1)
            mant += "." + digits.substr(1);
        int e = point - 1;
        char eb[16];
        std::snprintf(eb, sizeof eb, "E%c%02d", e < 0 ? '-' : '+', e < 0 ? -e : e);
        body = mant + eb;
    }
    return out + body;
}

double Number::toDouble() const { return std::strtod(toString().c_str(), nullptr); }

bool Number::isInteger() const { return exp_ >= 0; }

std::optional<int64_t> Number::toInt64() const
{
    if (exp_ < 0)
        return std::nullopt;
    if (isZero())
        return 0;
    Wide c = NumberOps::load(*this);
    if (digitCount(c) + exp_ > 19)
        return std::nullopt;   // past int64 (and the product would overflow)
    Int128 v = (c * pow10(exp_)).low128();
    if (v > INT64_MAX || v < INT64_MIN)
        return std::nullopt;
    return static_cast<int64_t>(v);
}

Number Number::operator-() const { return NumberOps::make(-NumberOps::load(*this), exp_); }

Number operator+(const Number& x, const Number& y)
{
    if (x.isZero())
        return y;
    if (y.isZero())
        return x;
    Wide a = NumberOps::load(x), b = NumberOps::load(y);
    int e = NumberOps::align(a, x.exp_, b, y.exp_);
    return NumberOps::make(a + b, e);
}

Number operator-(const Number& x, const Number& y) { return x + (-y); }

// Coefficients hold at most 40 digits, so the product (80) is exact before
// it is rounded: 1/3 * 3 keeps forty nines, as Oracle's.
Number operator*(const Number& x, const Number& y)
{
    return NumberOps::make(NumberOps::load(x) * NumberOps::load(y), x.exp_ + y.exp_);
}

Number operator/(const Number& x, const Number& y)
{
    if (y.isZero())
        throw OraError::make(1476, "divisor is equal to zero");
    if (x.isZero())
        return Number();
    Wide a = NumberOps::load(x), b = NumberOps::load(y);
    // Scale the dividend so that the quotient carries at least two digits
    // past the 40 kept: the final rounding then sees them.
    int k = 42 + digitCount(b) - digitCount(a);
    if (k < 0)
        k = 0;
    Wide q, r;
    Wide::divMod(a * pow10(k), b, q, r);
    return NumberOps::make(q, x.exp_ - y.exp_ - k);
}

bool operator==(const Number& a, const Number& b)
{
    return a.exp_ == b.exp_ && a.coef_[0] == b.coef_[0] && a.coef_[1] == b.coef_[1] && a.coef_[2] == b.coef_[2];
}

std::strong_ordering operator<=>(const Number& x, const Number& y)
{
    int sx = x.sign(), sy = y.sign();
    if (sx != sy)
        return sx <=> sy;
    if (sx == 0)
        return std::strong_ordering::equal;
    Wide a = NumberOps::load(x), b = NumberOps::load(y);
    // Same sign: compare magnitudes by the position of the leading digit first.
    int mx = digitCount(a) + x.exp_, my = digitCount(b) + y.exp_;
    if (mx != my)
        return sx > 0 ? mx <=> my : my <=> mx;
    NumberOps::align(a, x.exp_, b, y.exp_);
    return a <=> b;
}

Number Number::trunc(int places) const
{
    if (exp_ >= -places)
        return *this;
    int cut = -places - exp_;
    if (cut > kMaxDigits)
        return Number();
    Wide q, r;
    Wide::divMod(NumberOps::load(*this), pow10(cut), q, r);
    return NumberOps::make(q, -places);
}

Number Number::round(int places) const
{
    if (exp_ >= -places)
        return *this;
    int cut = -places - exp_;
    if (cut > kMaxDigits)
        return Number();
    return NumberOps::make(divRound(NumberOps::load(*this), cut), -places);
}

Number Number::floor() const
{
    Number t = trunc(0);
    if (isNegative() && !(t == *this))
        t = t - fromInt(1);
    return t;
}

Number Number::ceil() const
{
    Number t = trunc(0);
    if (sign() > 0 && !(t == *this))
        t = t + fromInt(1);
    return t;
}

Number Number::abs() const { return isNegative() ? -*this : *this; }

int Number::sign() const { return isNegative() ? -1 : isZero() ? 0 : 1; }

Number Number::mod(const Number& d) const
{
    if (d.isZero())
        return *this;
    Wide a = NumberOps::load(*this), b = NumberOps::load(d);
    int e = NumberOps::align(a, exp_, b, d.exp_);
    if (b.isZero())
        return *this;
    Wide q, r;
    Wide::divMod(a, b, q, r);
    return NumberOps::make(r, e);
}

} // namespace sandbox
