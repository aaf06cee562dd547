// library_datetime.cpp - the TIMESTAMP and INTERVAL built-ins of library.h
// and the conversions of library_datetime.h. Values and their arithmetic
// are datetime.h's; format models formats.cpp's.
#include "sandbox/sql/library_datetime.h"

#include "sandbox/datetime.h"
#include "sandbox/ora_error.h"
#include "sandbox/sql/formats.h"
#include "sandbox/sql/lexer.h"
#include "sandbox/sql/library.h"
#include "sandbox/sql/library_support.h"

#include <chrono>
#include <cctype>

namespace sandbox::sql {

namespace {

using K = Value::Kind;

constexpr const char* kTimestampFormat = "DD-MON-RR HH.MI.SSXFF AM";
constexpr const char* kTimestampTzFormat = "DD-MON-RR HH.MI.SSXFF AM TZR";

[[noreturn]] void cannotConvert(const std::string& to, const Value& v)
{
    throw OraError::make(932, "inconsistent datatypes: expected " + to + " got " + dt::kindName(v));
}

int checkedPrecision(long p)
{
    if (p < 0 || p > 9) throw OraError::make(30088, "datetime/interval precision is out of range");
    return static_cast<int>(p);
}

// Text as a TIMESTAMP [WITH TIME ZONE]: the NLS format, else a literal's
// text ('2024-01-05 10:20:30.5 +02:00') or the stored form.
Value parseTimestampText(const std::string& s, bool zoned)
{
    TimeExtra x;
    x.zoned = zoned;
    x.offsetMinutes = dt::localOffsetMinutes();
    try {
        DateTime d = parseDate(s, zoned ? kTimestampTzFormat : kTimestampFormat, &x);
        Timestamp t{d.seconds, x.nanos, 9};
        if (zoned) return Value::timestampTz(dt::inZone(t, x.offsetMinutes, x.region));
        return Value::timestamp(t);
    } catch (const OraError&) {
        if (auto v = dt::parseStored(s)) return *v;
        try {
            return dt::timestampLiteral(s);
        } catch (const OraError&) {
        }
        throw;
    }
}

Value withFormat(const Args& a, bool zoned)
{
    need(a, 1, 3);
    if (a[0].isNull()) return {};
    const Value& v = a[0];
    if (v.kind() != K::String || a.size() == 1) {
        TemporalType t{zoned ? K::TimestampTz : K::Timestamp, 9, 2, false};
        return toTemporal(v, t);
    }
    if (a[1].isNull()) return {};
    TimeExtra x;
    x.zoned = zoned;
    x.offsetMinutes = dt::localOffsetMinutes();
    DateTime d = parseDate(v.asString(), text(a[1]), &x);
    Timestamp t{d.seconds, x.nanos, 9};
    if (zoned) return Value::timestampTz(dt::inZone(t, x.offsetMinutes, x.region));
    return Value::timestamp(t);
}

// '[+|-]D HH:MI:SS[.F]' or ISO 8601 'P[nD][T[nH][nM][n[.f]S]]'.
Value dsFromText(const std::string& text, int lead, int frac)
{
    std::string s = upper(text);
    size_t b = s.find_first_not_of(' ');
    if (b != std::string::npos && (s[b] == 'P' || (s[b] == '-' && b + 1 < s.size() && s[b + 1] == 'P'))) {
        bool neg = s[b] == '-';
        size_t p = b + (neg ? 2 : 1);
        Int128 nanos = 0;
        bool time = false, any = false;
        while (p < s.size() && s[p] != ' ') {
            if (s[p] == 'T') { time = true; ++p; continue; }
            size_t start = p;
            while (p < s.size() && (std::isdigit(static_cast<unsigned char>(s[p])) || s[p] == '.')) ++p;
            if (p == start || p >= s.size()) throw OraError::make(1867, "the interval is invalid");
            auto n = Number::parse(s.substr(start, p - start));
            if (!n) throw OraError::make(1867, "the interval is invalid");
            int64_t unit = s[p] == 'D' && !time ? 86400 : s[p] == 'H' && time ? 3600 : s[p] == 'M' && time ? 60
                         : s[p] == 'S' && time ? 1 : 0;
            if (!unit) throw OraError::make(1867, "the interval is invalid");
            Number scaled = (*n * Number::fromInt(unit) * Number::fromInt(dt::kNanosPerSecond)).round(0);
            nanos += *scaled.smallCoefficient() * [&] { Int128 m = 1; for (int e = scaled.exponent(); e > 0; --e) m *= 10; return m; }();
            any = true;
            ++p;
        }
        if (!any || s.find_first_not_of(' ', p) != std::string::npos) throw OraError::make(1867, "the interval is invalid");
        return Value::intervalDS(dt::intervalDS(neg ? -nanos : nanos, lead, frac));
    }
    Value v = dt::intervalLiteral(text, dt::Qualifier{dt::Field::Day, dt::Field::Second, 9, 9});
    return Value::intervalDS(dt::intervalDS(dt::nanosOf(v.asIntervalDS()), lead, frac));
}

Value ymFromText(const std::string& text, int lead)
{
    Value v = dt::intervalLiteral(text, dt::Qualifier{dt::Field::Year, dt::Field::Month, 9, 0});
    return Value::intervalYM(dt::intervalYM(v.asIntervalYM().months, lead));
}

Number exactSeconds(int64_t seconds, int32_t nanos)
{
    return Number::fromParts(static_cast<Int128>(seconds) * dt::kNanosPerSecond + nanos, -9);
}

[[noreturn]] void badField() { throw OraError::make(30076, "invalid extract field for extract source"); }

Value nowValue(bool zoned)
{
    auto now = std::chrono::system_clock::now();
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    int offset = dt::localOffsetMinutes();
    static const int64_t kEpoch = DateTime::fromParts(1970, 1, 1).seconds;
    Int128 local = (static_cast<Int128>(micros) + static_cast<Int128>(offset) * 60'000'000) * 1000 +
                   static_cast<Int128>(kEpoch) * dt::kNanosPerSecond;
    Timestamp t = dt::timestampOf(local, 6);
    if (zoned) return Value::timestampTz(dt::inZone(t, offset));
    return Value::timestamp(t);
}

} // namespace

std::optional<TemporalType> temporalType(std::string_view typeName)
{
    std::string s = upper(std::string(typeName));
    std::string words, prev;
    std::vector<std::pair<std::string, long>> numbers;   // (word before, value)
    for (size_t i = 0; i < s.size();) {
        char c = s[i];
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t b = i;
            while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_')) ++i;
            prev = s.substr(b, i - b);
            if (prev != "TO") words += (words.empty() ? "" : " ") + prev;   // the stored form has no TO
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            long v = 0;
            while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) v = v * 10 + (s[i++] - '0');
            numbers.emplace_back(prev, v);
        } else {
            ++i;
        }
    }
    TemporalType t;
    if (words == "TIMESTAMP" || words == "TIMESTAMP WITH TIME ZONE" || words == "TIMESTAMP WITH LOCAL TIME ZONE") {
        t.kind = words == "TIMESTAMP WITH TIME ZONE" ? K::TimestampTz : K::Timestamp;
        t.local = words == "TIMESTAMP WITH LOCAL TIME ZONE";
        if (numbers.size() > 1) return std::nullopt;
        if (!numbers.empty()) t.precision = checkedPrecision(numbers[0].second);
        return t;
    }
    if (words == "INTERVAL DAY SECOND") {
        t.kind = K::IntervalDS;
        if (numbers.size() == 2) {
            t.lead = checkedPrecision(numbers[0].second);
            t.precision = checkedPrecision(numbers[1].second);
        } else if (numbers.size() == 1) {
            (numbers[0].first == "SECOND" ? t.precision : t.lead) = checkedPrecision(numbers[0].second);
        }
        return t;
    }
    if (words == "INTERVAL YEAR MONTH") {
        t.kind = K::IntervalYM;
        if (numbers.size() > 1) return std::nullopt;
        if (!numbers.empty()) t.lead = checkedPrecision(numbers[0].second);
        return t;
    }
    return std::nullopt;
}

std::string temporalTypeName(const TemporalType& t)
{
    std::string p = "(" + std::to_string(t.precision) + ")";
    switch (t.kind) {
    case K::TimestampTz: return "TIMESTAMP" + p + " WITH TIME ZONE";
    case K::IntervalDS: return "INTERVAL DAY(" + std::to_string(t.lead) + ") TO SECOND" + p;
    case K::IntervalYM: return "INTERVAL YEAR(" + std::to_string(t.lead) + ") TO MONTH";
    default: return "TIMESTAMP" + p + (t.local ? " WITH LOCAL TIME ZONE" : "");
    }
}

std::string storedTemporalType(const TemporalType& t)
{
    std::string p = "(" + std::to_string(t.precision) + ")";
    switch (t.kind) {
    case K::TimestampTz: return "TIMESTAMP WITH TIME ZONE" + p;
    case K::IntervalDS: return "INTERVAL DAY SECOND(" + std::to_string(t.lead) + "," + std::to_string(t.precision) + ")";
    case K::IntervalYM: return "INTERVAL YEAR MONTH(" + std::to_string(t.lead) + ")";
    default: return std::string(t.local ? "TIMESTAMP WITH LOCAL TIME ZONE" : "TIMESTAMP") + p;
    }
}

int temporalLength(const TemporalType& t)
{
    switch (t.kind) {
    case K::TimestampTz: return 13;
    case K::IntervalYM: return 5;
    default: return 11;
    }
}

Value toTemporal(const Value& v, const TemporalType& t)
{
    if (v.isNull()) return v;
    switch (t.kind) {
    case K::Timestamp:
        switch (v.kind()) {
        case K::Date: return Value::timestamp(dt::fromDate(v.asDate(), t.precision));
        case K::Timestamp: return Value::timestamp(dt::roundTo(v.asTimestamp(), t.precision));
        case K::TimestampTz: return Value::timestamp(dt::roundTo(v.asTimestampTz().local, t.precision));
        case K::String: return toTemporal(parseTimestampText(v.asString(), false), t);
        default: cannotConvert("TIMESTAMP", v);
        }
    case K::TimestampTz:
        switch (v.kind()) {
        case K::Date:
        case K::Timestamp: {
            TimestampTz z = *dt::asInstant(v);
            z.local = dt::roundTo(z.local, t.precision);
            return Value::timestampTz(z);
        }
        case K::TimestampTz: {
            TimestampTz z = v.asTimestampTz();
            z.local = dt::roundTo(z.local, t.precision);
            return Value::timestampTz(z);
        }
        case K::String: return toTemporal(parseTimestampText(v.asString(), true), t);
        default: cannotConvert("TIMESTAMP WITH TIME ZONE", v);
        }
    case K::IntervalDS:
        if (v.kind() == K::IntervalDS) return Value::intervalDS(dt::intervalDS(dt::nanosOf(v.asIntervalDS()), t.lead, t.precision));
        if (v.kind() == K::String) return dsFromText(v.asString(), t.lead, t.precision);
        cannotConvert("INTERVAL DAY TO SECOND", v);
    case K::IntervalYM:
        if (v.kind() == K::IntervalYM) return Value::intervalYM(dt::intervalYM(v.asIntervalYM().months, t.lead));
        if (v.kind() == K::String) return ymFromText(v.asString(), t.lead);
        cannotConvert("INTERVAL YEAR TO MONTH", v);
    default: return v;
    }
}

Value convertLike(const Value& v, const Value& like)
{
    if (v.kind() != K::String || !like.isTemporal()) return v;
    TemporalType t{like.kind(), 9, 9, false};
    return toTemporal(v, t);
}

std::string formatTemporal(const Value& v, const std::string& fmt)
{
    if (fmt.empty() || v.kind() == K::IntervalDS || v.kind() == K::IntervalYM) return v.toText();
    TimeExtra x;
    const Timestamp& t = v.kind() == K::TimestampTz ? v.asTimestampTz().local : v.asTimestamp();
    x.nanos = t.nanos;
    x.precision = t.precision;
    if (v.kind() == K::TimestampTz) {
        x.zoned = true;
        x.offsetMinutes = v.asTimestampTz().offsetMinutes;
        x.region = v.asTimestampTz().region;
    }
    return formatDate(DateTime{t.seconds}, fmt, &x);
}

Value fnToTimestamp(const Args& a) { return withFormat(a, false); }
Value fnToTimestampTz(const Args& a) { return withFormat(a, true); }

Value fnToDsInterval(const Args& a)
{
    need(a, 1, 2);
    if (a[0].isNull()) return {};
    if (a[0].kind() == K::IntervalDS) return toTemporal(a[0], TemporalType{K::IntervalDS, 9, 9, false});
    return dsFromText(text(a[0]), 9, 9);
}

Value fnToYmInterval(const Args& a)
{
    need(a, 1, 1);
    if (a[0].isNull()) return {};
    if (a[0].kind() == K::IntervalYM) return toTemporal(a[0], TemporalType{K::IntervalYM, 0, 9, false});
    return ymFromText(text(a[0]), 9);
}

Value fnNumToDsInterval(const Args& a)
{
    need(a, 2, 2);
    if (anyNull(a)) return {};
    std::string unit = upper(text(a[1]));
    while (!unit.empty() && unit.back() == ' ') unit.pop_back();
    int64_t seconds = unit == "DAY" ? 86400 : unit == "HOUR" ? 3600 : unit == "MINUTE" ? 60 : unit == "SECOND" ? 1 : 0;
    if (!seconds) throw OraError::make(1760, "illegal argument for function");
    Number n = (toNum(a[0]) * Number::fromInt(seconds) * Number::fromInt(dt::kNanosPerSecond)).round(0);
    auto c = n.smallCoefficient();
    if (!c || n.exponent() > 12) throw OraError::make(1873, "the leading precision of the interval is too small");
    Int128 nanos = *c;
    for (int e = n.exponent(); e > 0; --e) nanos *= 10;
    return Value::intervalDS(dt::intervalDS(nanos, 9, 9));
}

Value fnNumToYmInterval(const Args& a)
{
    need(a, 2, 2);
    if (anyNull(a)) return {};
    std::string unit = upper(text(a[1]));
    while (!unit.empty() && unit.back() == ' ') unit.pop_back();
    if (unit != "YEAR" && unit != "MONTH") throw OraError::make(1760, "illegal argument for function");
    Number months = (toNum(a[0]) * Number::fromInt(unit == "YEAR" ? 12 : 1)).trunc(0);
    auto m = months.toInt64();
    if (!m) throw OraError::make(1873, "the leading precision of the interval is too small");
    return Value::intervalYM(dt::intervalYM(*m, 9));
}

Value fnExtract(const Args& a)
{
    need(a, 2, 2);
    if (a[1].isNull()) return {};
    std::string field = upper(text(a[0]));
    const Value& v = a[1];
    auto integer = [](int64_t i) { return Value::integer(i); };
    if (v.kind() == K::IntervalYM) {
        int64_t m = v.asIntervalYM().months;
        if (field == "YEAR") return integer(m / 12);
        if (field == "MONTH") return integer(m % 12);
        badField();
    }
    if (v.kind() == K::IntervalDS) {
        const IntervalDS& i = v.asIntervalDS();
        if (field == "DAY") return integer(i.seconds / 86400);
        if (field == "HOUR") return integer(i.seconds / 3600 % 24);
        if (field == "MINUTE") return integer(i.seconds / 60 % 60);
        if (field == "SECOND") return num(exactSeconds(i.seconds % 60, i.nanos));
        badField();
    }
    Timestamp t;
    bool dateOnly = false;
    const TimestampTz* zone = nullptr;
    if (v.kind() == K::Timestamp) t = v.asTimestamp();
    else if (v.kind() == K::TimestampTz) {
        zone = &v.asTimestampTz();
        t = dt::utcOf(*zone);   // Oracle extracts a zoned value's fields in UTC
    } else {
        t = dt::fromDate(toDate(v), 0);
        dateOnly = v.kind() == K::Date;
    }
    int y, m, d, hh, mi, ss;
    DateTime{t.seconds}.toParts(y, m, d, hh, mi, ss);
    if (field == "YEAR") return integer(y);
    if (field == "MONTH") return integer(m);
    if (field == "DAY") return integer(d);
    if (field == "TIMEZONE_HOUR" || field == "TIMEZONE_MINUTE" || field == "TIMEZONE_REGION" || field == "TIMEZONE_ABBR") {
        if (!zone) badField();
        if (field == "TIMEZONE_HOUR") return integer(zone->offsetMinutes / 60);
        if (field == "TIMEZONE_MINUTE") return integer(zone->offsetMinutes % 60);
        std::string r = dt::regionName(zone->region);
        return str(r.empty() ? "UNKNOWN" : r);
    }
    if (field != "HOUR" && field != "MINUTE" && field != "SECOND") throw OraError::make(907, "missing right parenthesis");
    if (dateOnly) badField();
    if (field == "HOUR") return integer(hh);
    if (field == "MINUTE") return integer(mi);
    return num(exactSeconds(ss, t.nanos));
}

Value fnSystimestamp(const Args& a)
{
    need(a, 0, 0);
    return nowValue(true);
}

Value fnLocaltimestamp(const Args& a)
{
    need(a, 0, 0);
    return nowValue(false);
}

Value fnCastTemporal(const Args& a)
{
    need(a, 2, 2);
    std::string type = text(a[1]);
    if (upper(type) == "DATE") {
        if (a[0].isNull()) return {};
        if (a[0].kind() == K::IntervalDS || a[0].kind() == K::IntervalYM || a[0].kind() == K::Number)
            cannotConvert("DATE", a[0]);
        if (a[0].kind() == K::String) return fnToDate({a[0]});
        return Value::date(toDate(a[0]));
    }
    auto t = temporalType(type);
    if (!t) throw OraError::make(902, "invalid datatype");
    return toTemporal(a[0], *t);
}

} // namespace sandbox::sql
