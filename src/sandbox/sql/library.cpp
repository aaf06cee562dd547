// library.cpp - the built-ins of library.h.
#include "sandbox/sql/library.h"

#include "sandbox/ora_error.h"
#include "sandbox/sql/formats.h"
#include "sandbox/sql/lexer.h"
#include "sandbox/sql/library_support.h"

#include <cctype>
#include <cstdio>
#include <optional>

namespace sandbox::sql {

namespace {

constexpr int64_t kDay = 86400;

int64_t dayNumber(DateTime d) { return (d.seconds >= 0 ? d.seconds : d.seconds - (kDay - 1)) / kDay; }
DateTime atDay(int64_t day) { return DateTime{day * kDay}; }
// 0001-01-01 was a Monday: 0 Monday .. 6 Sunday.
int weekday(int64_t day) { return static_cast<int>(((day % 7) + 7) % 7); }

int64_t dayOf(int y, int m, int d) { return dayNumber(DateTime::fromParts(y, m, d)); }

// The Monday starting ISO year y (the week holding January 4).
int64_t isoYearStart(int y)
{
    int64_t jan4 = dayOf(y, 1, 4);
    return jan4 - weekday(jan4);
}

int isoYearOf(int64_t day, int y)
{
    if (day >= isoYearStart(y + 1)) return y + 1;
    if (day < isoYearStart(y)) return y - 1;
    return y;
}

struct Parts {
    int y, m, d, hh, mi, ss;
};

Parts partsOf(DateTime t)
{
    Parts p{};
    t.toParts(p.y, p.m, p.d, p.hh, p.mi, p.ss);
    return p;
}

enum class Unit { Century, Year, IsoYear, Quarter, Month, Week, IsoWeek, MonthWeek, Day, WeekStart, Hour, Minute };

Unit unitOf(const std::string& fmt)
{
    std::string f = upper(fmt);
    if (f == "CC" || f == "SCC") return Unit::Century;
    if (f == "SYYYY" || f == "YYYY" || f == "YEAR" || f == "SYEAR" || f == "YYY" || f == "YY" || f == "Y")
        return Unit::Year;
    if (f == "IYYY" || f == "IYY" || f == "IY" || f == "I") return Unit::IsoYear;
    if (f == "Q") return Unit::Quarter;
    if (f == "MONTH" || f == "MON" || f == "MM" || f == "RM") return Unit::Month;
    if (f == "WW") return Unit::Week;
    if (f == "IW") return Unit::IsoWeek;
    if (f == "W") return Unit::MonthWeek;
    if (f == "DDD" || f == "DD" || f == "J" || f.empty()) return Unit::Day;
    if (f == "DAY" || f == "DY" || f == "D") return Unit::WeekStart;
    if (f == "HH" || f == "HH12" || f == "HH24") return Unit::Hour;
    if (f == "MI") return Unit::Minute;
    throw OraError::make(1821, "date format not recognized");
}

// The start of the period holding t, and the start of the next one.
std::pair<DateTime, DateTime> period(DateTime t, Unit u)
{
    Parts p = partsOf(t);
    int64_t day = dayNumber(t);
    auto days = [](int64_t a, int64_t b) { return std::make_pair(atDay(a), atDay(b)); };
    switch (u) {
    case Unit::Century: {
        int start = (p.y - 1) / 100 * 100 + 1;
        return days(dayOf(start, 1, 1), start + 100 <= 9999 ? dayOf(start + 100, 1, 1) : dayOf(9999, 12, 31) + 1);
    }
    case Unit::Year: return days(dayOf(p.y, 1, 1), p.y < 9999 ? dayOf(p.y + 1, 1, 1) : dayOf(9999, 12, 31) + 1);
    case Unit::IsoYear: {
        int iy = isoYearOf(day, p.y);
        return days(isoYearStart(iy), isoYearStart(iy + 1));
    }
    case Unit::Quarter: {
        int qm = (p.m - 1) / 3 * 3 + 1;
        return days(dayOf(p.y, qm, 1), qm + 3 > 12 ? dayOf(p.y + 1, 1, 1) : dayOf(p.y, qm + 3, 1));
    }
    case Unit::Month: return days(dayOf(p.y, p.m, 1), p.m == 12 ? dayOf(p.y + 1, 1, 1) : dayOf(p.y, p.m + 1, 1));
    case Unit::Week: {
        // Weeks start on the weekday of January 1.
        int64_t jan1 = dayOf(p.y, 1, 1);
        int64_t start = day - (day - jan1) % 7;
        return days(start, start + 7);
    }
    case Unit::IsoWeek: return days(day - weekday(day), day - weekday(day) + 7);
    case Unit::MonthWeek: {
        int64_t first = dayOf(p.y, p.m, 1);
        int64_t start = day - (day - first) % 7;
        return days(start, start + 7);
    }
    case Unit::WeekStart: {
        // NLS_TERRITORY AMERICA: weeks start on Sunday.
        int64_t start = day - (weekday(day) + 1) % 7;
        return days(start, start + 7);
    }
    case Unit::Day: return days(day, day + 1);
    case Unit::Hour: {
        DateTime s = DateTime::fromParts(p.y, p.m, p.d, p.hh);
        return {s, DateTime{s.seconds + 3600}};
    }
    case Unit::Minute: {
        DateTime s = DateTime::fromParts(p.y, p.m, p.d, p.hh, p.mi);
        return {s, DateTime{s.seconds + 60}};
    }
    }
    return {t, t};
}

int dayIndex(const std::string& name)
{
    static const char* names[] = {"MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY", "SUNDAY"};
    std::string n = upper(name);
    while (!n.empty() && n.back() == ' ') n.pop_back();
    for (int k = 0; k < 7; ++k) {
        std::string full = names[k];
        if (n.size() >= 3 && full.compare(0, n.size(), n) == 0) return k;
    }
    throw OraError::make(1846, "not a valid day of the week");
}

std::optional<int64_t> integerOf(const Value& v)
{
    std::optional<Number> n = v.toNumber();
    if (!n) return std::nullopt;
    std::optional<int64_t> i = n->trunc(0).toInt64();
    if (!i) throw OraError::make(1426, "numeric overflow");
    return i;
}

} // namespace

DateTime truncDateTo(DateTime d, const std::string& fmt) { return period(d, unitOf(fmt)).first; }

DateTime roundDateTo(DateTime d, const std::string& fmt)
{
    Unit u = unitOf(fmt);
    auto [start, next] = period(d, u);
    Parts p = partsOf(d);
    bool up = false;
    switch (u) {
    case Unit::Century: up = (p.y - 1) % 100 >= 50; break;
    case Unit::Year: up = p.m >= 7; break;                          // from July 1
    case Unit::Quarter: up = (p.m - 1) % 3 == 2 || ((p.m - 1) % 3 == 1 && p.d >= 16); break;
    case Unit::Month: up = p.d >= 16; break;                        // from the sixteenth
    default: up = (d.seconds - start.seconds) * 2 >= (next.seconds - start.seconds); break;   // from half way
    }
    if (!up) return start;
    if (u == Unit::Year || u == Unit::Century) {
        Parts n = partsOf(next);
        if (n.y > 9999) throw OraError::make(1841, "(full) year must be between -4713 and +9999, and not be 0");
    }
    return next;
}

Value nextDay(const std::vector<Value>& a)
{
    need(a, 2, 2);
    if (a[0].isNull() || a[1].isNull()) return {};
    DateTime d = toDate(a[0]);
    int want = dayIndex(a[1].toText());
    int64_t day = dayNumber(d);
    int ahead = (want - weekday(day) + 7) % 7;
    return Value::date(DateTime{d.seconds + (ahead == 0 ? 7 : ahead) * kDay});
}

Value bitand_(const std::vector<Value>& a)
{
    need(a, 2, 2);
    std::optional<int64_t> x = integerOf(a[0]), y = integerOf(a[1]);
    if (!x || !y) return {};
    return Value::integer(*x & *y);
}

Value soundex(const std::vector<Value>& a)
{
    need(a, 1, 1);
    std::string s = a[0].toText();
    auto code = [](char c) -> char {
        switch (c) {
        case 'B': case 'F': case 'P': case 'V': return '1';
        case 'C': case 'G': case 'J': case 'K': case 'Q': case 'S': case 'X': case 'Z': return '2';
        case 'D': case 'T': return '3';
        case 'L': return '4';
        case 'M': case 'N': return '5';
        case 'R': return '6';
        case 'H': case 'W': return 'h';   // transparent: letters around them still merge
        default: return '0';             // vowels (and Y) separate equal codes
        }
    };
    std::string out;
    char last = 0;
    for (char raw : s) {
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(raw)));
        if (c < 'A' || c > 'Z') continue;
        char k = code(c);
        if (out.empty()) {
            out += c;
            last = k;
            continue;
        }
        if (k == 'h') continue;
        if (k != '0' && k != last) out += k;
        last = k;
        if (out.size() == 4) break;
    }
    if (out.empty()) return {};
    while (out.size() < 4) out += '0';
    return Value::string(out);
}

Value asciistr(const std::vector<Value>& a)
{
    need(a, 1, 1);
    if (a[0].isNull()) return {};
    std::string s = a[0].toText(), out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp = c;
        size_t n = 1;
        if (c >= 0xF0) { cp = c & 0x07; n = 4; }
        else if (c >= 0xE0) { cp = c & 0x0F; n = 3; }
        else if (c >= 0xC0) { cp = c & 0x1F; n = 2; }
        for (size_t k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        i += n;
        char buf[16];
        auto unit = [&](uint32_t u) {
            std::snprintf(buf, sizeof buf, "\\%04X", u);
            out += buf;
        };
        if (cp == '\\') unit(cp);
        else if (cp < 0x80) out += static_cast<char>(cp);
        else if (cp < 0x10000) unit(cp);
        else {
            cp -= 0x10000;
            unit(0xD800 + (cp >> 10));
            unit(0xDC00 + (cp & 0x3FF));
        }
    }
    return Value::string(out);
}

Value unistr(const std::vector<Value>& a)
{
    need(a, 1, 1);
    if (a[0].isNull()) return {};
    std::string s = a[0].toText(), out;
    auto bad = [] {
        return OraError::make(30186, "'\\' must be followed by four hexadecimal characters or another '\\'");
    };
    auto hex4 = [&](size_t i) {
        if (i + 4 > s.size()) throw bad();
        uint32_t v = 0;
        for (size_t k = i; k < i + 4; ++k) {
            char c = s[k];
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (d < 0) throw bad();
            v = v * 16 + static_cast<uint32_t>(d);
        }
        return v;
    };
    for (size_t i = 0; i < s.size();) {
        if (s[i] != '\\') {
            out += s[i++];
            continue;
        }
        if (i + 1 < s.size() && s[i + 1] == '\\') {
            out += '\\';
            i += 2;
            continue;
        }
        uint32_t u = hex4(i + 1);
        i += 5;
        if (u >= 0xD800 && u < 0xDC00 && i + 5 <= s.size() && s[i] == '\\') {
            uint32_t low = hex4(i + 1);
            if (low >= 0xDC00 && low < 0xE000) {
                u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                i += 5;
            }
        }
        appendUtf8(out, u);
    }
    return Value::string(out);
}

} // namespace sandbox::sql
