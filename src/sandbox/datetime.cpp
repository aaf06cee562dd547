// datetime.cpp - TIMESTAMP and INTERVAL values: literals, text forms,
// precision and calendar arithmetic (see datetime.h). The arithmetic of whole
// values and the stored text are datetime_ops.cpp's.
#include "sandbox/datetime.h"

#include "sandbox/ora_error.h"

#include <cctype>
#include <cstdio>
#include <ctime>

namespace sandbox::dt {

namespace {

const char* const kRegions[] = {"", "UTC", "GMT"};

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int daysInMonth(int y, int m)
{
    static const int md[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return md[m - 1] + (m == 2 && leap(y) ? 1 : 0);
}

std::string upperOf(std::string_view s)
{
    std::string r(s);
    for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Reads digits at s[p]; the count read goes to `count`.
int64_t digits(std::string_view s, size_t& p, int& count)
{
    int64_t v = 0;
    count = 0;
    while (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p]))) {
        if (count < 18) v = v * 10 + (s[p] - '0');
        ++count;
        ++p;
    }
    return v;
}

// Fraction digits as nanoseconds (up to nine; more is an error for the caller).
int32_t fractionNanos(int64_t value, int count)
{
    int64_t n = value;
    for (int k = count; k < 9; ++k) n *= 10;
    return static_cast<int32_t>(n);
}

[[noreturn]] void literalMismatch() { throw OraError::make(1861, "literal does not match format string"); }

void checkTime(int64_t hh, int64_t mi, int64_t ss)
{
    if (hh > 23) throw OraError::make(1850, "hour must be between 0 and 23");
    if (mi > 59) throw OraError::make(1851, "minutes must be between 0 and 59");
    if (ss > 59) throw OraError::make(1852, "seconds must be between 0 and 59");
}

Int128 pow10(int n)
{
    Int128 r = 1;
    while (n-- > 0) r *= 10;
    return r;
}

// Rounds a nanosecond count to `digits` fractional digits, half away from zero.
Int128 roundNanos(Int128 nanos, int digits)
{
    if (digits >= 9) return nanos;
    Int128 unit = pow10(9 - digits);
    Int128 mag = nanos < 0 ? -nanos : nanos;
    mag = (mag + unit / 2) / unit * unit;
    return nanos < 0 ? -mag : mag;
}

std::string fractionText(int32_t nanos, int precision)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%09d", nanos);
    return std::string(buf, static_cast<size_t>(precision));
}

} // namespace

std::string regionName(uint8_t region) { return region < 3 ? kRegions[region] : ""; }

Zone parseZone(std::string_view text)
{
    std::string_view s = trimmed(text);
    if (s.empty()) literalMismatch();
    if (s[0] != '+' && s[0] != '-') {
        std::string name = upperOf(s);
        for (uint8_t r = 1; r < 3; ++r)
            if (name == kRegions[r]) return Zone{0, r};
        throw OraError::make(1882, "timezone region not found");
    }
    bool neg = s[0] == '-';
    size_t p = 1;
    int n = 0, m = 0;
    int64_t hh = digits(s, p, n), mi = 0;
    if (n == 0 || n > 2) literalMismatch();
    if (p < s.size()) {
        if (s[p] != ':') literalMismatch();
        ++p;
        mi = digits(s, p, m);
        if (m == 0 || m > 2 || p != s.size()) literalMismatch();
    }
    if (hh > (neg ? 12 : 14)) throw OraError::make(1874, "time zone hour must be between -12 and 14");
    if (mi > 59) throw OraError::make(1875, "time zone minute must be between -59 and 59");
    int off = static_cast<int>(hh * 60 + mi);
    return Zone{neg ? -off : off, 0};
}

std::string zoneText(int offsetMinutes, uint8_t region)
{
    if (region) return regionName(region);
    int a = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%c%02d:%02d", offsetMinutes < 0 ? '-' : '+', a / 60, a % 60);
    return buf;
}

int localOffsetMinutes()
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return static_cast<int>(tm.tm_gmtoff / 60);
}

Int128 nanosOf(const Timestamp& t) { return static_cast<Int128>(t.seconds) * kNanosPerSecond + t.nanos; }

Timestamp timestampOf(Int128 nanos, int precision)
{
    Int128 sec = nanos / kNanosPerSecond, rest = nanos % kNanosPerSecond;
    if (rest < 0) {
        rest += kNanosPerSecond;
        --sec;
    }
    static const int64_t kMin = DateTime::fromParts(1, 1, 1).seconds;
    static const int64_t kEnd = DateTime::fromParts(9999, 12, 31, 23, 59, 59).seconds;
    if (sec < kMin || sec > kEnd)
        throw OraError::make(1841, "(full) year must be between -4713 and +9999, and not be 0");
    return Timestamp{static_cast<int64_t>(sec), static_cast<int32_t>(rest), static_cast<uint8_t>(precision)};
}

Int128 utcNanos(const TimestampTz& t) { return nanosOf(t.local) - static_cast<Int128>(t.offsetMinutes) * 60 * kNanosPerSecond; }

Timestamp roundTo(const Timestamp& t, int precision)
{
    if (precision >= 9 || t.nanos % static_cast<int32_t>(pow10(9 - precision)) == 0) {
        Timestamp r = t;
        r.precision = static_cast<uint8_t>(precision);
        return r;
    }
    return timestampOf(roundNanos(nanosOf(t), precision), precision);
}

Timestamp fromDate(DateTime d, int precision) { return Timestamp{d.seconds, 0, static_cast<uint8_t>(precision)}; }
DateTime toDate(const Timestamp& t) { return DateTime{t.seconds}; }

TimestampTz inZone(const Timestamp& local, int offsetMinutes, uint8_t region)
{
    return TimestampTz{local, static_cast<int16_t>(offsetMinutes), region};
}

Timestamp utcOf(const TimestampTz& t) { return timestampOf(utcNanos(t), t.local.precision); }

Value timestampLiteral(std::string_view text)
{
    std::string_view s = trimmed(text);
    size_t p = 0;
    int n = 0;
    int64_t y = digits(s, p, n);
    if (n == 0 || n > 4 || p >= s.size() || s[p++] != '-') literalMismatch();
    int64_t mo = digits(s, p, n);
    if (n == 0 || n > 2 || p >= s.size() || s[p++] != '-') literalMismatch();
    int64_t d = digits(s, p, n);
    if (n == 0 || n > 2) literalMismatch();
    int64_t hh = 0, mi = 0, ss = 0;
    int32_t nanos = 0;
    bool zoned = false;
    Zone zone;
    while (p < s.size() && s[p] == ' ') ++p;
    if (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p]))) {
        hh = digits(s, p, n);
        if (n > 2 || p >= s.size() || s[p++] != ':') literalMismatch();
        mi = digits(s, p, n);
        if (n == 0 || n > 2 || p >= s.size() || s[p++] != ':') literalMismatch();
        ss = digits(s, p, n);
        if (n == 0 || n > 2) literalMismatch();
        if (p < s.size() && s[p] == '.') {
            ++p;
            int64_t f = digits(s, p, n);
            if (n > 9) throw OraError::make(1830, "date format picture ends before converting entire input string");
            nanos = fractionNanos(f, n);
        }
        while (p < s.size() && s[p] == ' ') ++p;
    }
    if (p < s.size()) {
        zone = parseZone(s.substr(p));
        zoned = true;
    }
    if (y < 1) throw OraError::make(1841, "(full) year must be between -4713 and +9999, and not be 0");
    if (mo < 1 || mo > 12) throw OraError::make(1843, "not a valid month");
    if (d < 1 || d > 31) throw OraError::make(1847, "day of month must be between 1 and last day of month");
    if (d > daysInMonth(static_cast<int>(y), static_cast<int>(mo))) throw OraError::make(1839, "date not valid for month specified");
    checkTime(hh, mi, ss);
    DateTime base = DateTime::fromParts(static_cast<int>(y), static_cast<int>(mo), static_cast<int>(d),
                                        static_cast<int>(hh), static_cast<int>(mi), static_cast<int>(ss));
    Timestamp t{base.seconds, nanos, 9};
    if (zoned) return Value::timestampTz(inZone(t, zone.offsetMinutes, zone.region));
    return Value::timestamp(t);
}

std::string toText(const Timestamp& t)
{
    int y, m, d, hh, mi, ss;
    DateTime{t.seconds}.toParts(y, m, d, hh, mi, ss);
    static const char* const months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                         "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d-%s-%02d %02d.%02d.%02d", d, months[m - 1], y % 100, hh % 12 == 0 ? 12 : hh % 12,
                  mi, ss);
    std::string r = buf;
    if (t.precision > 0) r += "." + fractionText(t.nanos, t.precision);
    return r + (hh < 12 ? " AM" : " PM");
}

std::string toText(const TimestampTz& t) { return toText(t.local) + " " + zoneText(t.offsetMinutes, t.region); }

Timestamp addMonths(const Timestamp& t, int64_t months)
{
    int y, m, d, hh, mi, ss;
    DateTime{t.seconds}.toParts(y, m, d, hh, mi, ss);
    int64_t total = static_cast<int64_t>(y) * 12 + (m - 1) + months;
    if (total < 12 || total >= 10000 * 12)
        throw OraError::make(1841, "(full) year must be between -4713 and +9999, and not be 0");
    int ny = static_cast<int>(total / 12), nm = static_cast<int>(total % 12) + 1;
    if (d > daysInMonth(ny, nm)) throw OraError::make(1839, "date not valid for month specified");
    return Timestamp{DateTime::fromParts(ny, nm, d, hh, mi, ss).seconds, t.nanos, t.precision};
}

// ---- intervals ------------------------------------------------------------------

namespace {

[[noreturn]] void badInterval() { throw OraError::make(1867, "the interval is invalid"); }
[[noreturn]] void leadTooSmall() { throw OraError::make(1873, "the leading precision of the interval is too small"); }

const int64_t kFieldSeconds[] = {0, 0, 86400, 3600, 60, 1};

} // namespace

Int128 nanosOf(const IntervalDS& i) { return static_cast<Int128>(i.seconds) * kNanosPerSecond + i.nanos; }

IntervalDS intervalDS(Int128 nanos, int lead, int frac)
{
    nanos = roundNanos(nanos, frac);
    Int128 mag = nanos < 0 ? -nanos : nanos;
    Int128 days = mag / (static_cast<Int128>(86400) * kNanosPerSecond);
    if (days >= pow10(lead)) leadTooSmall();
    IntervalDS r;
    r.seconds = static_cast<int64_t>(nanos / kNanosPerSecond);
    r.nanos = static_cast<int32_t>(nanos % kNanosPerSecond);
    r.lead = static_cast<uint8_t>(lead);
    r.frac = static_cast<uint8_t>(frac);
    return r;
}

IntervalYM intervalYM(int64_t months, int lead)
{
    int64_t mag = months < 0 ? -months : months;
    if (mag / 12 >= static_cast<int64_t>(pow10(lead))) leadTooSmall();
    return IntervalYM{months, static_cast<uint8_t>(lead)};
}

Value intervalLiteral(std::string_view text, const Qualifier& q)
{
    std::string_view s = trimmed(text);
    size_t p = 0;
    bool neg = false;
    if (p < s.size() && (s[p] == '-' || s[p] == '+')) neg = s[p++] == '-';
    int n = 0;
    if (q.from == Field::Year || q.from == Field::Month) {
        int64_t lead = digits(s, p, n);
        if (n == 0) badInterval();
        if (n > q.lead) leadTooSmall();
        int64_t months = q.from == Field::Year ? lead * 12 : lead;
        if (q.from == Field::Year && q.to == Field::Month) {
            if (p >= s.size() || s[p++] != '-') badInterval();
            int64_t mm = digits(s, p, n);
            if (n == 0 || n > 2) badInterval();
            if (mm > 11) throw OraError::make(1843, "not a valid month");
            months += mm;
        }
        if (p != s.size()) badInterval();
        return Value::intervalYM(IntervalYM{neg ? -months : months, static_cast<uint8_t>(q.lead)});
    }
    // Day-time fields: the leading one unbounded (but for its precision), the
    // others within their ranges, separated by ' ', ':', ':' and '.'.
    Int128 nanos = 0;
    bool hasSecond = q.to == Field::Second;
    for (int f = static_cast<int>(q.from); f <= static_cast<int>(q.to); ++f) {
        if (f > static_cast<int>(q.from)) {
            char sep = f == static_cast<int>(Field::Hour) ? ' ' : ':';
            if (p >= s.size() || s[p] != sep) badInterval();
            ++p;
        }
        int64_t v = digits(s, p, n);
        if (n == 0) badInterval();
        if (f == static_cast<int>(q.from)) {
            if (n > q.lead) leadTooSmall();
        } else {
            if (n > 2) badInterval();
            if (f == static_cast<int>(Field::Hour)) checkTime(v, 0, 0);
            if (f == static_cast<int>(Field::Minute)) checkTime(0, v, 0);
            if (f == static_cast<int>(Field::Second)) checkTime(0, 0, v);
        }
        nanos += static_cast<Int128>(v) * kFieldSeconds[f] * kNanosPerSecond;
    }
    if (hasSecond && p < s.size() && s[p] == '.') {
        ++p;
        int64_t f = digits(s, p, n);
        if (n > 9) badInterval();
        nanos += fractionNanos(f, n);
    }
    if (p != s.size()) badInterval();
    IntervalDS r = intervalDS(neg ? -nanos : nanos, 9, hasSecond ? q.frac : 0);
    r.lead = static_cast<uint8_t>(q.lead);
    return Value::intervalDS(r);
}

std::string toText(const IntervalDS& i)
{
    Int128 total = nanosOf(i);
    bool neg = total < 0;
    Int128 mag = neg ? -total : total;
    int64_t secs = static_cast<int64_t>(mag / kNanosPerSecond);
    int32_t nanos = static_cast<int32_t>(mag % kNanosPerSecond);
    char buf[320];
    std::snprintf(buf, sizeof buf, "%c%0*lld %02lld:%02lld:%02lld", neg ? '-' : '+', static_cast<int>(i.lead),
                  static_cast<long long>(secs / 86400), static_cast<long long>(secs / 3600 % 24),
                  static_cast<long long>(secs / 60 % 60), static_cast<long long>(secs % 60));
    std::string r = buf;
    if (i.frac > 0) r += "." + fractionText(nanos, i.frac);
    return r;
}

std::string toText(const IntervalYM& i)
{
    int64_t mag = i.months < 0 ? -i.months : i.months;
    char buf[320];
    std::snprintf(buf, sizeof buf, "%c%0*lld-%02lld", i.months < 0 ? '-' : '+', static_cast<int>(i.lead),
                  static_cast<long long>(mag / 12), static_cast<long long>(mag % 12));
    return buf;
}

} // namespace sandbox::dt
