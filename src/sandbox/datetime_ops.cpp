// datetime_ops.cpp - arithmetic, comparison and stored text of whole
// TIMESTAMP and INTERVAL values (datetime.h), one set of rules for SQL and
// PL/SQL.
#include "sandbox/datetime.h"

#include "sandbox/ora_error.h"

#include <cstdio>
#include <cstring>

namespace sandbox::dt {

namespace {

using K = Value::Kind;

constexpr Int128 kDayNanos = static_cast<Int128>(86400) * kNanosPerSecond;

[[noreturn]] void badArithmetic() { throw OraError::make(30081, "invalid data type for datetime/interval arithmetic"); }

[[noreturn]] void inconsistent(const std::string& expected, const Value& got)
{
    throw OraError::make(932, "inconsistent datatypes: expected " + expected + " got " + kindName(got));
}

bool isInstant(K k) { return k == K::Date || k == K::Timestamp || k == K::TimestampTz; }
bool isInterval(K k) { return k == K::IntervalDS || k == K::IntervalYM; }

Number numberOf(const Value& v)
{
    if (v.kind() == K::Number) return v.asNumber();
    if (v.kind() == K::String)
        if (auto n = Number::parse(v.asString())) return *n;
    if (v.kind() == K::String) throw OraError::make(1722, "invalid number");
    inconsistent("NUMBER", v);
}

// Nanoseconds times a NUMBER, rounded to the nanosecond.
Int128 scaled(Int128 nanos, const Number& factor, bool divide)
{
    if (divide && factor.isZero()) throw OraError::make(1476, "divisor is equal to zero");
    Number n = Number::fromParts(nanos, 0);
    Number r = (divide ? n / factor : n * factor).round(0);
    auto c = r.smallCoefficient();
    if (!c) throw OraError::make(1873, "the leading precision of the interval is too small");
    Int128 v = *c;
    for (int e = r.exponent(); e > 0; --e) v *= 10;
    return v;
}

int maxOf(int a, int b) { return a > b ? a : b; }

Value shifted(const Value& base, Int128 deltaNanos, int64_t months)
{
    switch (base.kind()) {
    case K::Date: {
        Timestamp t = fromDate(base.asDate(), 0);
        if (months) t = addMonths(t, months);
        return Value::date(toDate(timestampOf(nanosOf(t) + deltaNanos, 9)));
    }
    case K::Timestamp: {
        Timestamp t = base.asTimestamp();
        if (months) t = addMonths(t, months);
        return Value::timestamp(timestampOf(nanosOf(t) + deltaNanos, 9));
    }
    default: {
        TimestampTz t = base.asTimestampTz();
        if (months) t.local = addMonths(t.local, months);
        t.local = timestampOf(nanosOf(t.local) + deltaNanos, 9);
        return Value::timestampTz(t);
    }
    }
}

// An interval's change as (nanoseconds, months), negated for '-'.
void deltaOf(const Value& i, bool minus, Int128& nanos, int64_t& months)
{
    if (i.kind() == K::IntervalDS) nanos = nanosOf(i.asIntervalDS());
    else months = i.asIntervalYM().months;
    if (minus) {
        nanos = -nanos;
        months = -months;
    }
}

Value instantDifference(const Value& a, const Value& b)
{
    Int128 x, y;
    int frac = 0;
    auto precisionOf = [](const Value& v) {
        return v.kind() == K::Timestamp ? v.asTimestamp().precision
               : v.kind() == K::TimestampTz ? v.asTimestampTz().local.precision : 0;
    };
    frac = maxOf(precisionOf(a), precisionOf(b));
    if (a.kind() == K::TimestampTz || b.kind() == K::TimestampTz) {
        x = utcNanos(*asInstant(a));
        y = utcNanos(*asInstant(b));
    } else {
        x = a.kind() == K::Date ? nanosOf(fromDate(a.asDate())) : nanosOf(a.asTimestamp());
        y = b.kind() == K::Date ? nanosOf(fromDate(b.asDate())) : nanosOf(b.asTimestamp());
    }
    return Value::intervalDS(intervalDS(x - y, 9, frac));
}

Value intervalSum(const Value& a, const Value& b, bool minus)
{
    if (a.kind() != b.kind()) badArithmetic();
    if (a.kind() == K::IntervalYM) {
        const IntervalYM &x = a.asIntervalYM(), &y = b.asIntervalYM();
        return Value::intervalYM(intervalYM(minus ? x.months - y.months : x.months + y.months, 9));
    }
    const IntervalDS &x = a.asIntervalDS(), &y = b.asIntervalDS();
    Int128 n = minus ? nanosOf(x) - nanosOf(y) : nanosOf(x) + nanosOf(y);
    return Value::intervalDS(intervalDS(n, 9, maxOf(x.frac, y.frac)));
}

Value intervalScaled(const Value& i, const Number& factor, bool divide)
{
    if (i.kind() == K::IntervalYM) {
        if (divide && factor.isZero()) throw OraError::make(1476, "divisor is equal to zero");
        Number m = Number::fromInt(i.asIntervalYM().months);
        auto months = (divide ? m / factor : m * factor).trunc(0).toInt64();
        if (!months) throw OraError::make(1873, "the leading precision of the interval is too small");
        return Value::intervalYM(intervalYM(*months, 9));
    }
    const IntervalDS& d = i.asIntervalDS();
    return Value::intervalDS(intervalDS(scaled(nanosOf(d), factor, divide), 9, 9));
}

int sign3(Int128 a, Int128 b) { return a < b ? -1 : a > b ? 1 : 0; }

// Text beside a temporal value, read as that value's type.
Value asKindOf(const Value& text, const Value& other);

} // namespace

std::string kindName(const Value& v)
{
    switch (v.kind()) {
    case K::Number: return "NUMBER";
    case K::String: return "CHAR";
    case K::Date: return "DATE";
    case K::Boolean: return "BOOLEAN";
    case K::Timestamp: return "TIMESTAMP";
    case K::TimestampTz: return "TIMESTAMP WITH TIME ZONE";
    case K::IntervalDS: return "INTERVAL DAY TO SECOND";
    case K::IntervalYM: return "INTERVAL YEAR TO MONTH";
    default: return "NULL";
    }
}

std::optional<TimestampTz> asInstant(const Value& v)
{
    switch (v.kind()) {
    case K::Date: return inZone(fromDate(v.asDate(), 0), localOffsetMinutes());
    case K::Timestamp: return inZone(v.asTimestamp(), localOffsetMinutes());
    case K::TimestampTz: return v.asTimestampTz();
    default: return std::nullopt;
    }
}

std::optional<Value> arithmetic(char op, const Value& a, const Value& b)
{
    K ka = a.kind(), kb = b.kind();
    bool temporalA = ka >= K::Timestamp && ka <= K::IntervalYM, temporalB = kb >= K::Timestamp && kb <= K::IntervalYM;
    if (!temporalA && !temporalB) return std::nullopt;
    if (a.isNull() || b.isNull()) return Value();
    switch (op) {
    case '+':
    case '-': {
        bool minus = op == '-';
        if (isInstant(ka) && isInterval(kb)) {
            Int128 n = 0;
            int64_t m = 0;
            deltaOf(b, minus, n, m);
            return shifted(a, n, m);
        }
        if (!minus && isInterval(ka) && isInstant(kb)) {
            Int128 n = 0;
            int64_t m = 0;
            deltaOf(a, false, n, m);
            return shifted(b, n, m);
        }
        if (minus && isInstant(ka) && isInstant(kb)) return instantDifference(a, b);
        if (isInterval(ka) && isInterval(kb)) return intervalSum(a, b, minus);
        // A TIMESTAMP plus or minus days is DATE arithmetic.
        if ((ka == K::Timestamp || ka == K::TimestampTz) && (kb == K::Number || kb == K::String)) {
            Number days = numberOf(b);
            Int128 n = scaled(kDayNanos, minus ? -days : days, false) / kNanosPerSecond * kNanosPerSecond;
            DateTime d = ka == K::Timestamp ? toDate(a.asTimestamp()) : toDate(a.asTimestampTz().local);
            return shifted(Value::date(d), n, 0);
        }
        if (!minus && kb == K::Timestamp && ka == K::Number) return arithmetic('+', b, a);
        if (isInterval(ka) && kb == K::String) return arithmetic(op, a, asKindOf(b, a));
        if (isInterval(kb) && ka == K::String) return arithmetic(op, asKindOf(a, b), b);
        badArithmetic();
    }
    case '*':
        if (isInterval(ka) && !isInterval(kb) && !isInstant(kb)) return intervalScaled(a, numberOf(b), false);
        if (isInterval(kb) && !isInterval(ka) && !isInstant(ka)) return intervalScaled(b, numberOf(a), false);
        inconsistent("NUMBER", temporalA ? a : b);
    case '/':
        if (isInterval(ka) && !isInterval(kb) && !isInstant(kb)) return intervalScaled(a, numberOf(b), true);
        inconsistent("NUMBER", temporalA ? a : b);
    default: badArithmetic();
    }
}

std::optional<Value> negate(const Value& a)
{
    switch (a.kind()) {
    case K::IntervalDS: {
        IntervalDS i = a.asIntervalDS();
        i.seconds = -i.seconds;
        i.nanos = -i.nanos;
        return Value::intervalDS(i);
    }
    case K::IntervalYM: {
        IntervalYM i = a.asIntervalYM();
        i.months = -i.months;
        return Value::intervalYM(i);
    }
    case K::Timestamp:
    case K::TimestampTz: inconsistent("NUMBER", a);
    default: return std::nullopt;
    }
}

std::optional<int> compare(const Value& a, const Value& b)
{
    K ka = a.kind(), kb = b.kind();
    bool temporalA = ka >= K::Timestamp && ka <= K::IntervalYM, temporalB = kb >= K::Timestamp && kb <= K::IntervalYM;
    if (!temporalA && !temporalB) return std::nullopt;
    if (ka == K::String) return compare(asKindOf(a, b), b);
    if (kb == K::String) return compare(a, asKindOf(b, a));
    if (isInstant(ka) && isInstant(kb)) {
        if (ka != K::TimestampTz && kb != K::TimestampTz) {
            Int128 x = ka == K::Date ? nanosOf(fromDate(a.asDate())) : nanosOf(a.asTimestamp());
            Int128 y = kb == K::Date ? nanosOf(fromDate(b.asDate())) : nanosOf(b.asTimestamp());
            return sign3(x, y);
        }
        return sign3(utcNanos(*asInstant(a)), utcNanos(*asInstant(b)));
    }
    if (ka == K::IntervalDS && kb == K::IntervalDS) return sign3(nanosOf(a.asIntervalDS()), nanosOf(b.asIntervalDS()));
    if (ka == K::IntervalYM && kb == K::IntervalYM)
        return sign3(a.asIntervalYM().months, b.asIntervalYM().months);
    inconsistent(kindName(temporalA ? a : b), temporalA ? b : a);
}

namespace {

Value asKindOf(const Value& text, const Value& other)
{
    const std::string& s = text.asString();
    switch (other.kind()) {
    case K::IntervalDS: {
        Qualifier q{Field::Day, Field::Second, 9, 9};
        return intervalLiteral(s, q);
    }
    case K::IntervalYM: return intervalLiteral(s, Qualifier{Field::Year, Field::Month, 9, 0});
    default:
        if (auto v = parseStored(s)) return *v;
        return timestampLiteral(s);
    }
}

} // namespace

// ---- storage --------------------------------------------------------------------

namespace {

std::string stamp(const Timestamp& t)
{
    int y, m, d, hh, mi, ss;
    DateTime{t.seconds}.toParts(y, m, d, hh, mi, ss);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%09d", y, m, d, hh, mi, ss, t.nanos);
    std::string r = "@" + std::string(buf);
    while (r.back() == '0') r.pop_back();
    return r;
}

// Fixed-width magnitude; negative values first, their digits complemented so
// that larger magnitudes sort lower.
std::string signedDigits(Int128 v, int width)
{
    bool neg = v < 0;
    Int128 mag = neg ? -v : v;
    std::string d(static_cast<size_t>(width), '0');
    for (int k = width - 1; k >= 0 && mag > 0; --k, mag /= 10) d[static_cast<size_t>(k)] = static_cast<char>('0' + mag % 10);
    if (neg)
        for (char& c : d) c = static_cast<char>('9' - (c - '0'));
    return (neg ? "N" : "P") + d;
}

std::optional<Int128> readSigned(std::string_view s, size_t& p, int width)
{
    if (p + 1 + static_cast<size_t>(width) > s.size() || (s[p] != 'N' && s[p] != 'P')) return std::nullopt;
    bool neg = s[p++] == 'N';
    Int128 v = 0;
    for (int k = 0; k < width; ++k, ++p) {
        if (s[p] < '0' || s[p] > '9') return std::nullopt;
        int dgt = s[p] - '0';
        v = v * 10 + (neg ? 9 - dgt : dgt);
    }
    return neg ? -v : v;
}

std::optional<Timestamp> parseStamp(std::string_view s, int precision)
{
    auto dig = [&](size_t i) { return i < s.size() && s[i] >= '0' && s[i] <= '9'; };
    if (s.size() < 20 || s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':' || s[16] != ':' || s[19] != '.')
        return std::nullopt;
    for (size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u, 11u, 12u, 14u, 15u, 17u, 18u})
        if (!dig(i)) return std::nullopt;
    auto val = [&](size_t i, size_t n) {
        int v = 0;
        for (size_t k = 0; k < n; ++k) v = v * 10 + (s[i + k] - '0');
        return v;
    };
    size_t p = 20;
    int32_t nanos = 0;
    int n = 0;
    for (; dig(p) && n < 9; ++p, ++n) nanos = nanos * 10 + (s[p] - '0');
    if (p != s.size()) return std::nullopt;
    for (; n < 9; ++n) nanos *= 10;
    int y = val(0, 4), m = val(5, 2), d = val(8, 2);
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > 31 || val(11, 2) > 23 || val(14, 2) > 59 || val(17, 2) > 59)
        return std::nullopt;
    return Timestamp{DateTime::fromParts(y, m, d, val(11, 2), val(14, 2), val(17, 2)).seconds, nanos,
                     static_cast<uint8_t>(precision)};
}

} // namespace

std::string storedText(const Value& v, bool precisions)
{
    switch (v.kind()) {
    case K::Timestamp: return stamp(v.asTimestamp());
    case K::TimestampTz: {
        const TimestampTz& t = v.asTimestampTz();
        return stamp(timestampOf(utcNanos(t), 9)) + " " + zoneText(t.offsetMinutes, t.region);
    }
    case K::IntervalDS: {
        const IntervalDS& i = v.asIntervalDS();
        std::string r = "#DS" + signedDigits(nanosOf(i), 24);
        return precisions ? r + "/" + std::to_string(i.lead) + std::to_string(i.frac) : r;
    }
    case K::IntervalYM: {
        const IntervalYM& i = v.asIntervalYM();
        std::string r = "#YM" + signedDigits(i.months, 12);
        return precisions ? r + "/" + std::to_string(i.lead) : r;
    }
    default: return v.toText();
    }
}

std::optional<Value> parseStored(std::string_view s, int precision)
{
    if (s.size() >= 3 && s[0] == '#') {
        size_t p = 3;
        if (s.substr(0, 3) == "#DS") {
            auto n = readSigned(s, p, 24);
            if (!n || (p != s.size() && (p + 3 != s.size() || s[p] != '/'))) return std::nullopt;
            IntervalDS i;
            i.seconds = static_cast<int64_t>(*n / kNanosPerSecond);
            i.nanos = static_cast<int32_t>(*n % kNanosPerSecond);
            if (p != s.size()) {
                i.lead = static_cast<uint8_t>(s[p + 1] - '0');
                i.frac = static_cast<uint8_t>(s[p + 2] - '0');
                if (i.lead > 9 || i.frac > 9) return std::nullopt;
            }
            return Value::intervalDS(i);
        }
        if (s.substr(0, 3) == "#YM") {
            auto n = readSigned(s, p, 12);
            if (!n) return std::nullopt;
            if (p == s.size()) return Value::intervalYM(IntervalYM{static_cast<int64_t>(*n), 2});
            if (p + 2 != s.size() || s[p] != '/' || s[p + 1] < '0' || s[p + 1] > '9') return std::nullopt;
            return Value::intervalYM(IntervalYM{static_cast<int64_t>(*n), static_cast<uint8_t>(s[p + 1] - '0')});
        }
        return std::nullopt;
    }
    if (s.size() < 21 || s[0] != '@' || s[20] != '.') return std::nullopt;
    s.remove_prefix(1);
    size_t space = s.find(' ', 20);
    if (space == std::string_view::npos) {
        if (auto t = parseStamp(s, precision)) return Value::timestamp(*t);
        return std::nullopt;
    }
    auto utc = parseStamp(s.substr(0, space), precision);
    if (!utc) return std::nullopt;
    try {
        Zone z = parseZone(s.substr(space + 1));
        Timestamp local = timestampOf(nanosOf(*utc) + static_cast<Int128>(z.offsetMinutes) * 60 * kNanosPerSecond, precision);
        return Value::timestampTz(inZone(local, z.offsetMinutes, z.region));
    } catch (const OraError&) {
        return std::nullopt;
    }
}

} // namespace sandbox::dt
