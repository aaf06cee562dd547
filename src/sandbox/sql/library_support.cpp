// library_support.cpp - see library_support.h.
#include "sandbox/sql/library_support.h"

#include "sandbox/datetime.h"
#include "sandbox/ora_error.h"
#include "sandbox/sql/formats.h"

namespace sandbox::sql {

void argCount() { throw OraError::make(909, "invalid number of arguments"); }

void need(const Args& a, size_t lo, size_t hi)
{
    if (a.size() < lo || a.size() > hi) argCount();
}

bool anyNull(const Args& a)
{
    for (const Value& v : a)
        if (v.isNull()) return true;
    return false;
}

Number toNum(const Value& v)
{
    if (v.kind() == Value::Kind::Number) return v.asNumber();
    if (v.kind() == Value::Kind::String) {
        if (auto n = Number::parse(v.asString())) return *n;
        throw OraError::make(1722, "invalid number");
    }
    if (v.kind() == Value::Kind::Boolean) return Number::fromInt(v.asBoolean() ? 1 : 0);
    throw OraError::make(932, "inconsistent datatypes: expected NUMBER got " + dt::kindName(v));
}

int toInt(const Value& v)
{
    constexpr int kLimit = 1000000000;
    Number n = toNum(v).trunc(0);
    auto i = n.toInt64();
    if (!i) return n.isNegative() ? -kLimit : kLimit;
    if (*i > kLimit) return kLimit;
    if (*i < -kLimit) return -kLimit;
    return static_cast<int>(*i);
}

DateTime toDate(const Value& v)
{
    if (v.kind() == Value::Kind::Date) return v.asDate();
    if (v.kind() == Value::Kind::String) return parseDate(v.asString(), "DD-MON-RR");
    if (v.kind() == Value::Kind::Timestamp) return dt::toDate(v.asTimestamp());
    if (v.kind() == Value::Kind::TimestampTz) return dt::toDate(v.asTimestampTz().local);
    throw OraError::make(932, "inconsistent datatypes: expected DATE got " + dt::kindName(v));
}

std::vector<size_t> charStarts(const std::string& s)
{
    std::vector<size_t> r;
    for (size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) r.push_back(i);
    r.push_back(s.size());
    return r;
}

void appendUtf8(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

int daysIn(int y, int m)
{
    static const int md[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return md[m - 1] + (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0) ? 1 : 0);
}

} // namespace sandbox::sql
