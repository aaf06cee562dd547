// library_convert.cpp - TO_CHAR, TO_NUMBER, TO_DATE (the format models are
// formats.cpp's) and the month arithmetic of library.h: ADD_MONTHS,
// LAST_DAY, MONTHS_BETWEEN.
#include "sandbox/sql/library.h"

#include "sandbox/datetime.h"
#include "sandbox/ora_error.h"
#include "sandbox/sql/formats.h"
#include "sandbox/sql/library_support.h"

#include <algorithm>

namespace sandbox::sql {

Value fnToChar(const Args& a)
{
    need(a, 1, 3);
    if (a[0].isNull()) return {};
    if (a.size() == 1 || a[1].isNull()) return str(text(a[0]));
    std::string fmt = text(a[1]);
    if (a[0].isTemporal()) return str(formatTemporal(a[0], fmt));
    if (a[0].kind() == Value::Kind::Date) return str(formatDate(a[0].asDate(), fmt));
    return str(formatNumber(toNum(a[0]), fmt));
}

Value fnToNumber(const Args& a)
{
    need(a, 1, 3);
    if (a[0].isNull()) return {};
    if (a[0].kind() == Value::Kind::Number) return a[0];
    return num(parseNumber(text(a[0]), a.size() >= 2 ? text(a[1]) : std::string()));
}

Value fnToDate(const Args& a)
{
    need(a, 1, 3);
    if (a[0].isNull()) return {};
    if (a[0].kind() == Value::Kind::Date) return a[0];
    if (isInstant(a[0])) return Value::date(toDate(a[0]));
    std::string s = text(a[0]);
    if (a.size() == 1 || a[1].isNull()) {
        if (auto d = parseStoredDate(s)) return Value::date(*d);
        if (auto t = dt::parseStored(s); t && isInstant(*t)) return Value::date(toDate(*t));
        return Value::date(parseDate(s, "DD-MON-RR"));
    }
    return Value::date(parseDate(s, text(a[1])));
}

Value fnAddMonths(const Args& a)
{
    need(a, 2, 2);
    if (anyNull(a)) return {};
    int y, m, d, hh, mi, ss;
    toDate(a[0]).toParts(y, m, d, hh, mi, ss);
    bool lastDay = d == daysIn(y, m);
    long total = static_cast<long>(y) * 12 + (m - 1) + toInt(a[1]);
    int ny = static_cast<int>(total / 12), nm = static_cast<int>(total % 12) + 1;
    if (ny < 1 || ny > 9999) throw OraError::make(1841, "(full) year must be between -4713 and +9999, and not be 0");
    int nd = lastDay ? daysIn(ny, nm) : std::min(d, daysIn(ny, nm));
    return Value::date(DateTime::fromParts(ny, nm, nd, hh, mi, ss));
}

Value fnLastDay(const Args& a)
{
    need(a, 1, 1);
    if (anyNull(a)) return {};
    int y, m, d, hh, mi, ss;
    toDate(a[0]).toParts(y, m, d, hh, mi, ss);
    return Value::date(DateTime::fromParts(y, m, daysIn(y, m), hh, mi, ss));
}

Value fnMonthsBetween(const Args& a)
{
    need(a, 2, 2);
    if (anyNull(a)) return {};
    DateTime d1 = toDate(a[0]), d2 = toDate(a[1]);
    int y1, m1, dd1, h1, mi1, s1, y2, m2, dd2, h2, mi2, s2;
    d1.toParts(y1, m1, dd1, h1, mi1, s1);
    d2.toParts(y2, m2, dd2, h2, mi2, s2);
    Number months = Number::fromInt((y1 - y2) * 12 + (m1 - m2));
    if (dd1 == dd2 || (dd1 == daysIn(y1, m1) && dd2 == daysIn(y2, m2))) return num(months);
    int64_t secs1 = (dd1 - 1) * 86400 + h1 * 3600 + mi1 * 60 + s1;
    int64_t secs2 = (dd2 - 1) * 86400 + h2 * 3600 + mi2 * 60 + s2;
    return num(months + Number::fromInt(secs1 - secs2) / Number::fromInt(31 * 86400));
}


} // namespace sandbox::sql
