// formats.cpp - Oracle's date and number format models.
#include "sandbox/sql/formats.h"

#include "sandbox/datetime.h"
#include "sandbox/ora_error.h"
#include "sandbox/sql/lexer.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <optional>

namespace sandbox::sql {

namespace {

const char* const kMonthNames[] = {"JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE", "JULY",
                                   "AUGUST", "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
const char* const kDayNames[] = {"MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY", "SUNDAY"};

bool startsWithCi(std::string_view s, size_t at, std::string_view w)
{
    if (at + w.size() > s.size()) return false;
    for (size_t i = 0; i < w.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(s[at + i])) != w[i]) return false;
    return true;
}

// Applies the case of the format element to a name: MON -> JAN, Mon -> Jan, mon -> jan.
std::string caseLike(std::string_view fmtElem, std::string name)
{
    bool firstUpper = !fmtElem.empty() && std::isupper(static_cast<unsigned char>(fmtElem[0]));
    bool secondUpper = fmtElem.size() > 1 && std::isupper(static_cast<unsigned char>(fmtElem[1]));
    for (size_t i = 0; i < name.size(); ++i) {
        bool up = i == 0 ? firstUpper : (firstUpper && secondUpper);
        name[i] = static_cast<char>(up ? std::toupper(static_cast<unsigned char>(name[i]))
                                       : std::tolower(static_cast<unsigned char>(name[i])));
    }
    return name;
}

std::string pad(std::string s, size_t width, bool fm)
{
    if (!fm && s.size() < width) s.append(width - s.size(), ' ');
    return s;
}

std::string num(long v, int width, bool fm)
{
    char buf[32];
    if (fm) std::snprintf(buf, sizeof buf, "%ld", v);
    else std::snprintf(buf, sizeof buf, "%0*ld", width, v);
    return buf;
}

int currentYear()
{
    int y, m, d, hh, mi, ss;
    DateTime::now().toParts(y, m, d, hh, mi, ss);
    return y;
}

[[noreturn]] void mismatch() { throw OraError::make(1861, "literal does not match format string"); }

int daysInMonth(int y, int m)
{
    static const int mdays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return mdays[m - 1] + (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0) ? 1 : 0);
}

// The Monday that starts ISO year y (the week holding January 4), as a day number.
int64_t isoYearStart(int y)
{
    int64_t jan4 = DateTime::fromParts(y, 1, 4).seconds / 86400;
    return jan4 - ((jan4 % 7) + 7) % 7;
}

// English words for 0 .. 9999, as SP spells a date element.
std::string spell(long v)
{
    static const char* ones[] = {"ZERO", "ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN", "EIGHT", "NINE",
                                 "TEN", "ELEVEN", "TWELVE", "THIRTEEN", "FOURTEEN", "FIFTEEN", "SIXTEEN",
                                 "SEVENTEEN", "EIGHTEEN", "NINETEEN"};
    static const char* tens[] = {"", "", "TWENTY", "THIRTY", "FORTY", "FIFTY", "SIXTY", "SEVENTY", "EIGHTY", "NINETY"};
    if (v < 20) return ones[v];
    if (v < 100) return std::string(tens[v / 10]) + (v % 10 ? std::string("-") + ones[v % 10] : "");
    if (v < 1000) return std::string(ones[v / 100]) + " HUNDRED" + (v % 100 ? " " + spell(v % 100) : "");
    return spell(v / 1000) + " THOUSAND" + (v % 1000 ? " " + spell(v % 1000) : "");
}

// The ordinal of spelled words: TWENTY-ONE -> TWENTY-FIRST.
std::string spellOrdinal(std::string w)
{
    static const std::pair<const char*, const char*> irregular[] = {
        {"ONE", "FIRST"}, {"TWO", "SECOND"}, {"THREE", "THIRD"}, {"FIVE", "FIFTH"}, {"EIGHT", "EIGHTH"},
        {"NINE", "NINTH"}, {"TWELVE", "TWELFTH"}};
    size_t cut = w.find_last_of(" -");
    std::string head = cut == std::string::npos ? "" : w.substr(0, cut + 1), last = w.substr(head.size());
    for (auto [from, to] : irregular)
        if (last == from) return head + to;
    if (last.back() == 'Y') return head + last.substr(0, last.size() - 1) + "IETH";
    return head + last + "TH";
}

std::string ordinalSuffix(long v)
{
    long t = v % 100;
    if (t >= 11 && t <= 13) return "TH";
    switch (v % 10) {
    case 1: return "ST";
    case 2: return "ND";
    case 3: return "RD";
    default: return "TH";
    }
}

std::string lowerText(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

std::string storedDate(DateTime dt)
{
    int y, m, d, hh, mi, ss;
    dt.toParts(y, m, d, hh, mi, ss);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, hh, mi, ss);
    return buf;
}

std::optional<DateTime> parseStoredDate(std::string_view t)
{
    // Exactly NNNN-NN-NN NN:NN:NN, or the date part alone.
    auto dig = [&](size_t i) { return i < t.size() && t[i] >= '0' && t[i] <= '9'; };
    auto val = [&](size_t i, size_t n) {
        int v = 0;
        for (size_t k = 0; k < n; ++k) v = v * 10 + (t[i + k] - '0');
        return v;
    };
    if (t.size() != 19 && t.size() != 10) return std::nullopt;
    for (size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
        if (!dig(i)) return std::nullopt;
    if (t[4] != '-' || t[7] != '-') return std::nullopt;
    int hh = 0, mi = 0, ss = 0;
    if (t.size() == 19) {
        for (size_t i : {11u, 12u, 14u, 15u, 17u, 18u})
            if (!dig(i)) return std::nullopt;
        if (t[10] != ' ' || t[13] != ':' || t[16] != ':') return std::nullopt;
        hh = val(11, 2), mi = val(14, 2), ss = val(17, 2);
    }
    int y = val(0, 4), m = val(5, 2), d = val(8, 2);
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m) || hh > 23 || mi > 59 || ss > 59) return std::nullopt;
    return DateTime::fromParts(y, m, d, hh, mi, ss);
}

std::string formatDate(DateTime dt, std::string_view f) { return formatDate(dt, f, nullptr); }

std::string formatDate(DateTime dt, std::string_view f, const TimeExtra* x)
{
    int y, m, d, hh, mi, ss;
    dt.toParts(y, m, d, hh, mi, ss);
    int64_t days = dt.seconds >= 0 ? dt.seconds / 86400 : (dt.seconds - 86399) / 86400;
    int dow = static_cast<int>(((days % 7) + 7) % 7);   // 0001-01-01 was a Monday
    int isoYear = days >= isoYearStart(y + 1) ? y + 1 : days < isoYearStart(y) ? y - 1 : y;
    int isoWeek = static_cast<int>((days - isoYearStart(isoYear)) / 7 + 1);
    std::string out;
    bool fm = false;
    size_t i = 0;
    while (i < f.size()) {
        auto take = [&](std::string_view w) {
            if (startsWithCi(f, i, w)) { i += w.size(); return true; }
            return false;
        };
        size_t at = i;
        if (take("FM")) { fm = !fm; continue; }
        if (take("FX")) continue;   // exact matching matters to TO_DATE only
        if (f[i] == '"') {
            size_t e = f.find('"', i + 1);
            if (e == std::string_view::npos) e = f.size();
            out += f.substr(i + 1, e - i - 1);
            i = e < f.size() ? e + 1 : e;
            continue;
        }
        // A number element, with its suffixes: TH (ordinal), SP (spelled), SPTH, THSP.
        auto number = [&](long v, int width) {
            std::string_view elem = f.substr(at, i - at);
            bool th = false, sp = false;
            for (int k = 0; k < 2; ++k) {
                if (!th && startsWithCi(f, i, "TH")) { th = true; i += 2; continue; }
                if (!sp && startsWithCi(f, i, "SP")) { sp = true; i += 2; continue; }
            }
            bool lowerSuffix = i >= 2 && std::islower(static_cast<unsigned char>(f[i - 1]));
            if (sp) {
                std::string w = spell(v < 0 ? -v : v);
                if (th) w = spellOrdinal(w);
                // The element's own case: DDSP -> THREE, Ddsp -> Twenty-First, ddsp -> three.
                w = caseLike(elem, w);
                if (elem.size() > 1 && std::isupper(static_cast<unsigned char>(elem[0])) &&
                    std::islower(static_cast<unsigned char>(elem[1])))
                    for (size_t k = 1; k < w.size(); ++k)
                        if (w[k - 1] == ' ' || w[k - 1] == '-')
                            w[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(w[k])));
                out += w;
                return;
            }
            std::string text = num(v, width, fm);
            if (th) text += lowerSuffix ? lowerText(ordinalSuffix(v)) : ordinalSuffix(v);
            out += text;
        };
        auto needZone = [&] {
            if (!x || !x->zoned) throw OraError::make(1821, "date format not recognized");
        };
        if (x && take("FF")) {
            int digits = x->precision;
            if (i < f.size() && f[i] >= '1' && f[i] <= '9') digits = f[i++] - '0';
            char buf[16];
            std::snprintf(buf, sizeof buf, "%09d", x->nanos);
            out.append(buf, static_cast<size_t>(digits));
        }
        else if (x && take("X")) out += '.';
        else if (take("TZH")) {
            needZone();
            int a = x->offsetMinutes < 0 ? -x->offsetMinutes : x->offsetMinutes;
            out += (x->offsetMinutes < 0 ? "-" : "+") + num(a / 60, 2, fm);
        }
        else if (take("TZM")) {
            needZone();
            int a = x->offsetMinutes < 0 ? -x->offsetMinutes : x->offsetMinutes;
            out += num(a % 60, 2, fm);
        }
        else if (take("TZR") || take("TZD")) {
            needZone();
            out += dt::zoneText(x->offsetMinutes, x->region);
        }
        else if (take("SYYYY") || take("YYYY") || take("RRRR")) number(y, 4);
        else if (take("IYYY")) number(isoYear, 4);
        else if (take("IYY")) number(isoYear % 1000, 3);
        else if (take("IY")) number(isoYear % 100, 2);
        else if (take("IW")) number(isoWeek, 2);
        else if (take("YYY")) number(y % 1000, 3);
        else if (take("YY") || take("RR")) number(y % 100, 2);
        else if (take("WW")) {
            int64_t jan1 = DateTime::fromParts(y, 1, 1).seconds / 86400;
            number(static_cast<long>((days - jan1) / 7 + 1), 2);
        }
        else if (take("W")) number((d - 1) / 7 + 1, 1);
        else if (take("I")) number(isoYear % 10, 1);
        else if (take("MONTH")) out += pad(caseLike(f.substr(at, 5), kMonthNames[m - 1]), 9, fm);
        else if (take("MON")) out += caseLike(f.substr(at, 3), std::string(kMonthNames[m - 1]).substr(0, 3));
        else if (take("MM")) number(m, 2);
        else if (take("DDD")) {
            int64_t jan1 = DateTime::fromParts(y, 1, 1).seconds / 86400;
            number(static_cast<long>(days - jan1 + 1), 3);
        }
        else if (take("DAY")) out += pad(caseLike(f.substr(at, 3), kDayNames[dow]), 9, fm);
        else if (take("DY")) out += caseLike(f.substr(at, 2), std::string(kDayNames[dow]).substr(0, 3));
        else if (take("DD")) number(d, 2);
        else if (take("D")) number((dow + 1) % 7 + 1, 1);   // Sunday = 1 (AMERICA)
        else if (take("HH24")) number(hh, 2);
        else if (take("HH12") || take("HH")) number(hh % 12 == 0 ? 12 : hh % 12, 2);
        else if (take("MI")) number(mi, 2);
        else if (take("SSSSS")) number(hh * 3600 + mi * 60 + ss, 5);
        else if (take("SS")) number(ss, 2);
        else if (take("A.M.") || take("P.M.")) out += caseLike(f.substr(at, 1) == "a" || f.substr(at, 1) == "p" ? "am" : "AM", hh < 12 ? "A.M." : "P.M.");
        else if (take("AM") || take("PM")) out += caseLike(f.substr(at, 2), hh < 12 ? "AM" : "PM");
        else if (take("Q")) number((m - 1) / 3 + 1, 1);
        else if (take("J")) number(static_cast<long>(days + 1721426), 7);
        else if (std::isalnum(static_cast<unsigned char>(f[i])))
            throw OraError::make(1821, "date format not recognized");
        else out += f[i++];
    }
    return out;
}

DateTime parseDate(std::string_view t, std::string_view f) { return parseDate(t, f, nullptr); }

DateTime parseDate(std::string_view t, std::string_view f, TimeExtra* x)
{
    int y = -1, m = -1, d = -1, hh = 0, mi = 0, ss = 0;
    bool pm = false, ampm = false;
    size_t p = 0;
    auto skipBlanks = [&] { while (p < t.size() && t[p] == ' ') ++p; };
    auto readInt = [&](size_t maxDigits) {
        skipBlanks();
        size_t b = p;
        long v = 0;
        bool neg = p < t.size() && t[p] == '-' && maxDigits >= 4;
        if (neg) ++p;
        while (p < t.size() && p - b < maxDigits + (neg ? 1 : 0) && std::isdigit(static_cast<unsigned char>(t[p])))
            v = v * 10 + (t[p++] - '0');
        if (p == b || (neg && p == b + 1)) {
            if (p >= t.size()) throw OraError::make(1840, "input value not long enough for date format");
            if (std::isalpha(static_cast<unsigned char>(t[p])))
                throw OraError::make(1858, "a non-numeric character was found where a numeric was expected");
            mismatch();
        }
        return std::pair<long, size_t>(neg ? -v : v, p - b);
    };
    size_t i = 0;
    while (i < f.size()) {
        auto take = [&](std::string_view w) {
            if (startsWithCi(f, i, w)) { i += w.size(); return true; }
            return false;
        };
        if (take("FM") || take("FX")) continue;
        if (f[i] == '"') {
            size_t e = f.find('"', i + 1);
            if (e == std::string_view::npos) e = f.size();
            std::string_view lit = f.substr(i + 1, e - i - 1);
            if (!startsWithCi(t, p, upper(lit))) mismatch();   // quoted text must be there
            p += lit.size();
            i = e < f.size() ? e + 1 : e;
            continue;
        }
        if (x && take("FF")) {
            int maxDigits = 9;
            if (i < f.size() && f[i] >= '1' && f[i] <= '9') maxDigits = f[i++] - '0';
            auto [v, n] = readInt(static_cast<size_t>(maxDigits));
            int64_t nanos = v;
            for (size_t k = n; k < 9; ++k) nanos *= 10;
            x->nanos = static_cast<int32_t>(nanos);
        }
        else if (x && take("X")) {
            if (p >= t.size() || t[p] != '.') mismatch();
            ++p;
        }
        else if (x && x->zoned && take("TZH")) {
            skipBlanks();
            bool neg = p < t.size() && t[p] == '-';
            if (p < t.size() && (t[p] == '-' || t[p] == '+')) ++p;
            long h = readInt(2).first;
            if (h > (neg ? 12 : 14)) throw OraError::make(1874, "time zone hour must be between -12 and 14");
            int m = x->offsetMinutes < 0 ? -x->offsetMinutes : x->offsetMinutes;
            x->offsetMinutes = static_cast<int>(neg ? -(h * 60 + m % 60) : h * 60 + m % 60);
            x->zoneGiven = true;
        }
        else if (x && x->zoned && take("TZM")) {
            long m = readInt(2).first;
            if (m > 59) throw OraError::make(1875, "time zone minute must be between -59 and 59");
            int h = (x->offsetMinutes < 0 ? -x->offsetMinutes : x->offsetMinutes) / 60;
            x->offsetMinutes = static_cast<int>(x->offsetMinutes < 0 ? -(h * 60 + m) : h * 60 + m);
            x->zoneGiven = true;
        }
        else if (x && x->zoned && (take("TZR") || take("TZD"))) {
            skipBlanks();
            size_t b = p;
            while (p < t.size() && t[p] != ' ') ++p;
            dt::Zone z = dt::parseZone(t.substr(b, p - b));
            x->offsetMinutes = z.offsetMinutes;
            x->region = z.region;
            x->zoneGiven = true;
        }
        else if (take("YYYY") || take("SYYYY")) y = static_cast<int>(readInt(4).first);
        else if (take("RRRR")) {
            auto [v, n] = readInt(4);
            y = static_cast<int>(n <= 2 ? (v < 50 ? 2000 + v : 1900 + v) : v);
        }
        else if (take("YY")) y = currentYear() / 100 * 100 + static_cast<int>(readInt(2).first);
        else if (take("RR")) {
            auto [v, n] = readInt(4);
            y = static_cast<int>(n <= 2 ? (v < 50 ? 2000 + v : 1900 + v) : v);
        }
        else if (take("MONTH") || take("MON")) {
            skipBlanks();
            int found = -1;
            for (int k = 0; k < 12 && found < 0; ++k) {
                std::string_view full = kMonthNames[k];
                if (startsWithCi(t, p, full)) { found = k; p += full.size(); }
                else if (startsWithCi(t, p, full.substr(0, 3))) { found = k; p += 3; }
            }
            if (found < 0) throw OraError::make(1843, "not a valid month");
            m = found + 1;
        }
        else if (take("MM")) m = static_cast<int>(readInt(2).first);
        else if (take("DDD")) readInt(3);
        else if (take("DAY") || take("DY")) {
            skipBlanks();
            bool ok = false;
            for (std::string_view name : kDayNames) {
                if (startsWithCi(t, p, name)) { p += name.size(); ok = true; break; }
                if (startsWithCi(t, p, name.substr(0, 3))) { p += 3; ok = true; break; }
            }
            if (!ok) throw OraError::make(1846, "not a valid day of the week");
        }
        else if (take("DD")) d = static_cast<int>(readInt(2).first);
        else if (take("HH24")) hh = static_cast<int>(readInt(2).first);
        else if (take("HH12") || take("HH")) { hh = static_cast<int>(readInt(2).first); ampm = true; }
        else if (take("MI")) mi = static_cast<int>(readInt(2).first);
        else if (take("SSSSS")) {
            long v = readInt(5).first;
            hh = static_cast<int>(v / 3600), mi = static_cast<int>(v / 60 % 60), ss = static_cast<int>(v % 60);
        }
        else if (take("SS")) ss = static_cast<int>(readInt(2).first);
        else if (take("AM") || take("PM") || take("A.M.") || take("P.M.")) {
            skipBlanks();
            if (startsWithCi(t, p, "PM") || startsWithCi(t, p, "P.M.")) pm = true;
            else if (!startsWithCi(t, p, "AM") && !startsWithCi(t, p, "A.M.")) mismatch();
            p += t.size() > p + 2 && t[p + 1] == '.' ? 4 : 2;
            ampm = true;
        }
        else if (std::isalnum(static_cast<unsigned char>(f[i]))) throw OraError::make(1821, "date format not recognized");
        else {
            // Punctuation in the format matches any punctuation (or none) in the text.
            ++i;
            skipBlanks();
            // A zone hour's sign belongs to TZH.
            bool sign = p < t.size() && (t[p] == '-' || t[p] == '+') && startsWithCi(f, i, "TZH");
            if (p < t.size() && !std::isalnum(static_cast<unsigned char>(t[p])) && !sign) ++p;
        }
    }
    skipBlanks();
    if (p < t.size()) throw OraError::make(1830, "date format picture ends before converting entire input string");
    if (ampm) {
        if (hh < 1 || hh > 12) throw OraError::make(1849, "hour must be between 1 and 12");
        hh = hh % 12 + (pm ? 12 : 0);
    }
    int cy = 0, cm = 0, cd = 0, x1, x2, x3;
    DateTime::now().toParts(cy, cm, cd, x1, x2, x3);
    if (y < 0) y = cy;
    if (m < 0) m = cm;
    if (d < 0) d = 1;
    if (y < 1 || y > 9999) throw OraError::make(1841, "(full) year must be between -4713 and +9999, and not be 0");
    if (m < 1 || m > 12) throw OraError::make(1843, "not a valid month");
    if (d < 1 || d > 31) throw OraError::make(1847, "day of month must be between 1 and last day of month");
    if (d > daysInMonth(y, m)) throw OraError::make(1839, "date not valid for month specified");
    if (hh < 0 || hh > 23) throw OraError::make(1850, "hour must be between 0 and 23");
    if (mi < 0 || mi > 59) throw OraError::make(1851, "minutes must be between 0 and 59");
    if (ss < 0 || ss > 59) throw OraError::make(1852, "seconds must be between 0 and 59");
    return DateTime::fromParts(y, m, d, hh, mi, ss);
}

namespace {

[[noreturn]] void badModel() { throw OraError::make(1481, "invalid number format model"); }

// X / XX...: the rounded, non-negative integer in hexadecimal ('0' first: zero-padded).
std::string formatHex(const Number& n, const std::string& f, bool lower, bool fm)
{
    Number r = n.round(0);
    size_t width = f.size();
    if (r.isNegative()) return std::string(width + 1, '#');
    std::optional<Int128> small = r.smallCoefficient();
    if (!small) return std::string(width + 1, '#');
    Int128 v = *small;
    for (int e = r.exponent(); e > 0; --e) {
        if (v > (static_cast<Int128>(1) << 100)) return std::string(width + 1, '#');
        v *= 10;
    }
    std::string h;
    do {
        int d = static_cast<int>(v % 16);
        h.insert(h.begin(), static_cast<char>(d < 10 ? '0' + d : (lower ? 'a' : 'A') + d - 10));
        v /= 16;
    } while (v > 0);
    if (h.size() > width) return std::string(width + 1, '#');
    if (f[0] == '0') h.insert(h.begin(), width - h.size(), '0');
    return fm ? h : std::string(width + 1 - h.size(), ' ') + h;
}

// RN / rn: Roman numerals for 1 .. 3999, right-aligned in 15 places.
std::string formatRoman(const Number& n, bool lower, bool fm)
{
    std::optional<int64_t> v = n.round(0).toInt64();
    if (!v || *v < 1 || *v > 3999) return std::string(16, '#');
    static const std::pair<int, const char*> parts[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"},
                                                        {100, "C"},  {90, "XC"},  {50, "L"},  {40, "XL"},
                                                        {10, "X"},   {9, "IX"},   {5, "V"},   {4, "IV"}, {1, "I"}};
    std::string r;
    int64_t x = *v;
    for (auto [value, text] : parts)
        while (x >= value) { r += text; x -= value; }
    if (lower) r = lowerText(r);
    return fm ? r : std::string(15 - r.size(), ' ') + r;
}

// 9.99EEEE: scientific notation with the pattern's digits.
std::string formatScientific(const Number& n, const std::string& pattern, bool fm, bool leadingSign)
{
    size_t dot = pattern.find('.');
    int decimals = dot == std::string::npos ? 0 : static_cast<int>(pattern.size() - dot - 1);
    if (n.isZero()) {
        std::string z = "0" + (decimals ? "." + std::string(static_cast<size_t>(decimals), '0') : "") + "E+00";
        return (fm ? "" : " ") + z;
    }
    // mantissa * 10^exp with 1 <= mantissa < 10
    Number a = n.abs();
    std::string digits = a.coefficientDigits();
    int exp = static_cast<int>(digits.size()) - 1 + a.exponent();
    Number scale = Number::fromParts(1, -exp);
    Number mant = (a * scale).round(decimals);
    if (mant >= Number::fromInt(10)) {
        ++exp;
        mant = (a * Number::fromParts(1, -exp)).round(decimals);
    }
    std::string m = mant.toString();
    if (m[0] == '.') m = "0" + m;
    size_t mdot = m.find('.');
    std::string frac = mdot == std::string::npos ? "" : m.substr(mdot + 1);
    std::string whole = m.substr(0, mdot);
    frac.resize(static_cast<size_t>(decimals), '0');
    char e[16];
    std::snprintf(e, sizeof e, "E%c%02d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
    std::string body = whole + (decimals ? "." + frac : "") + e;
    std::string sign = n.isNegative() ? "-" : (leadingSign ? "+" : (fm ? "" : " "));
    return sign + body;
}

} // namespace

std::string formatNumber(const Number& n, std::string_view fmt)
{
    std::string f = upper(fmt);
    bool fm = false, dollar = false, leadingSign = false, trailingMinus = false, trailingSign = false;
    bool brackets = false, blankZero = false;
    if (f.rfind("FM", 0) == 0) { fm = true; f.erase(0, 2); fmt.remove_prefix(2); }
    if (f == "RN") return formatRoman(n, fmt == "rn", fm);
    if (!f.empty() && f.find_first_not_of("0X") == std::string::npos && f.find('X') != std::string::npos)
        return formatHex(n, f, fmt.find('x') != std::string_view::npos, fm);
    if (!f.empty() && f[0] == 'S') { leadingSign = true; f.erase(0, 1); }
    if (f.size() >= 2 && f.compare(f.size() - 2, 2, "MI") == 0) { trailingMinus = true; f.erase(f.size() - 2); }
    else if (f.size() >= 2 && f.compare(f.size() - 2, 2, "PR") == 0) { brackets = true; f.erase(f.size() - 2); }
    else if (!leadingSign && !f.empty() && f.back() == 'S') { trailingSign = true; f.pop_back(); }
    bool scientific = f.size() >= 4 && f.compare(f.size() - 4, 4, "EEEE") == 0;
    if (scientific) f.erase(f.size() - 4);
    std::string pattern;
    int shift = 0;   // V: digits after it multiply the value by ten each
    bool afterV = false;
    for (char c : f) {
        if (c == '$' || c == 'L') dollar = true;
        else if (c == 'B') blankZero = true;
        else if (c == 'V') { if (afterV) badModel(); afterV = true; }
        else if (c == '9' || c == '0' || c == ',' || c == '.') {
            if (afterV) { if (c != '9' && c != '0') badModel(); ++shift; }
            pattern += c;
        }
        else if (c == 'G') pattern += ',';
        else if (c == 'D') pattern += '.';
        else badModel();
    }
    if (scientific) return formatScientific(n, pattern, fm, leadingSign);
    if (blankZero && n.round(static_cast<int>(pattern.size())).isZero()) return fm ? "" : std::string(f.size() + 1, ' ');
    if (shift > 0) {
        // 99V99: the value times 10^2, without a decimal point.
        std::string intOnly = pattern;
        return formatNumber(n * Number::fromParts(1, shift), std::string(fm ? "FM" : "") + (leadingSign ? "S" : "") +
                                                               (dollar ? "$" : "") + intOnly + (trailingMinus ? "MI" : "") +
                                                               (brackets ? "PR" : ""));
    }
    size_t dot = pattern.find('.');
    std::string intPat = pattern.substr(0, dot);
    std::string fracPat = dot == std::string::npos ? "" : pattern.substr(dot + 1);
    if (fracPat.find_first_of(",.") != std::string::npos) throw OraError::make(1481, "invalid number format model");
    int decimals = static_cast<int>(fracPat.size());
    Number r = n.abs().round(decimals);
    std::string digits = r.trunc(0).toString();
    if (digits == "0") digits.clear();
    std::string frac;
    if (decimals > 0) {
        Number f2 = r - r.trunc(0);
        std::string fs = f2.toString();           // ".25" or "0"
        if (fs.size() > 1 && fs[0] == '.') frac = fs.substr(1);
        frac.resize(static_cast<size_t>(decimals), '0');
    }
    size_t intSlots = 0;
    for (char c : intPat) if (c == '9' || c == '0') ++intSlots;
    if (digits.size() > intSlots) {
        return std::string(fmt.size() + 1, '#');
    }
    // Fill integer slots right to left.
    std::string intOut;
    size_t firstZero = intPat.find('0');
    int di = static_cast<int>(digits.size()) - 1;
    for (int k = static_cast<int>(intPat.size()) - 1; k >= 0; --k) {
        char c = intPat[static_cast<size_t>(k)];
        bool forced = firstZero != std::string::npos && static_cast<size_t>(k) >= firstZero;
        if (c == ',') {
            bool more = di >= 0 || (firstZero != std::string::npos && static_cast<size_t>(k) > firstZero);
            intOut.insert(intOut.begin(), more ? ',' : ' ');
            continue;
        }
        if (di >= 0) intOut.insert(intOut.begin(), digits[static_cast<size_t>(di--)]);
        else if (forced) intOut.insert(intOut.begin(), '0');
        else intOut.insert(intOut.begin(), ' ');
    }
    // No integer digit at all and no fraction: Oracle prints "0".
    if (decimals == 0 && intOut.find_first_not_of(' ') == std::string::npos && !intOut.empty())
        intOut.back() = '0';
    std::string body = intOut;
    if (dot != std::string::npos) {
        if (fm) {
            // FM drops trailing zeros of the 9 positions of the fraction.
            size_t keep = frac.size();
            while (keep > 0 && frac[keep - 1] == '0' && fracPat[keep - 1] == '9') --keep;
            frac.resize(keep);
        }
        body += "." + frac;
    }
    size_t firstDigit = body.find_first_not_of(' ');
    std::string lead = body.substr(0, firstDigit == std::string::npos ? body.size() : firstDigit);
    std::string rest = firstDigit == std::string::npos ? "" : body.substr(firstDigit);
    bool neg = n.isNegative() && !(r.isZero());
    std::string sign;
    if (leadingSign) sign = neg ? "-" : "+";
    else if (brackets) sign = neg ? "<" : (fm ? "" : " ");
    else if (!trailingMinus && !trailingSign) sign = neg ? "-" : (fm ? "" : " ");
    std::string tail = trailingMinus ? (neg ? "-" : (fm ? "" : " "))
                       : trailingSign ? (neg ? "-" : "+")
                       : brackets     ? (neg ? ">" : (fm ? "" : " "))
                                      : "";
    std::string out = lead + sign + (dollar ? "$" : "") + rest + tail;
    if (fm) {
        size_t b = out.find_first_not_of(' ');
        out = b == std::string::npos ? "" : out.substr(b);
    }
    return out;
}

Number parseNumber(std::string_view text, std::string_view fmt)
{
    std::string uf = upper(fmt);
    if (uf.rfind("FM", 0) == 0) uf.erase(0, 2);
    if (!uf.empty() && uf.find_first_not_of("0X") == std::string::npos && uf.find('X') != std::string::npos) {
        // Hexadecimal: as many digits as the model has places.
        Number v;
        size_t digits = 0;
        for (char c : text) {
            if (c == ' ') continue;
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (d < 0 || ++digits > uf.size()) throw OraError::make(1722, "invalid number");
            v = v * Number::fromInt(16) + Number::fromInt(d);
        }
        if (digits == 0) throw OraError::make(1722, "invalid number");
        return v;
    }
    std::string s;
    bool neg = false;
    for (char c : text) {
        if (c == ' ' || c == '\t') continue;
        if (!fmt.empty() && (c == ',' || c == '$')) continue;
        if (!fmt.empty() && c == '-' && s.empty()) { neg = true; continue; }
        s += c;
    }
    if (!fmt.empty() && !s.empty() && s.back() == '-') { neg = true; s.pop_back(); }
    auto n = Number::parse(s);
    if (!n) throw OraError::make(1722, "invalid number");
    return neg ? -*n : *n;
}

} // namespace sandbox::sql
