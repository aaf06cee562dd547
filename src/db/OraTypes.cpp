// OraTypes: typed values and the display names of bind directions and data types.
#include "db/OraTypes.h"

#include "sandbox/value.h"

#include <cstdio>
#include <ostream>

namespace db {

std::string OraDate::ToString() const
{
    static const char* const months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                         "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    const char* mon = month >= 1 && month <= 12 ? months[month - 1] : "???";
    const int rr = (year < 0 ? -year : year) % 100;   // a year BC shows its own digits
    std::string text = "00-" + std::string(mon) + "-00";
    text[0] = static_cast<char>('0' + day / 10 % 10);
    text[1] = static_cast<char>('0' + day % 10);
    text[7] = static_cast<char>('0' + rr / 10);
    text[8] = static_cast<char>('0' + rr % 10);
    return text;
}

std::string OraDate::ToIsoString() const
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return buf;
}

// The date part is required, and the time part is optional after whitespace. %d accepts a leading
// '+', which is why any '+' rejects the text, as does anything left over. A '-' sign is accepted,
// so "-0044-03-15" gives year -44. The fields are not range-checked.
std::optional<OraDate> OraDate::FromIsoString(const std::string& text)
{
    OraDate d;
    int used = 0;
    const char* p = text.c_str();
    if (std::sscanf(p, "%d-%2d-%2d%n", &d.year, &d.month, &d.day, &used) != 3)
        return std::nullopt;
    if (p[used] != '\0') {
        int more = 0;
        if (std::sscanf(p + used, " %2d:%2d:%2d%n", &d.hour, &d.minute, &d.second, &more) != 3)
            return std::nullopt;
        used += more;
    }
    if (p[used] != '\0' || text.find('+') != std::string::npos)
        return std::nullopt;
    return d;
}

OraDate DateFromDateTime(const sandbox::DateTime& date)
{
    OraDate d;
    date.toParts(d.year, d.month, d.day, d.hour, d.minute, d.second);
    return d;
}

sandbox::DateTime DateTimeOf(const OraDate& d)
{
    return sandbox::DateTime::fromParts(d.year, d.month, d.day, d.hour, d.minute, d.second);
}

// A date in one integer, fields in order, so that equal dates pack equal.
int64_t OraValue::pack(const OraDate& d)
{
    // Each field from month to second takes six bits, as all are below 64. The year is offset to
    // keep the whole number positive. Fields packed in this order compare in time order, and v%64
    // in unpack stays non-negative.
    int64_t v = d.year + 100000;   // Oracle's years lie within -4712..9999
    for (int part : {d.month, d.day, d.hour, d.minute, d.second})
        v = v * 64 + part;
    return v;
}

OraDate OraValue::unpack(int64_t v)
{
    OraDate d;
    for (int* part : {&d.second, &d.minute, &d.hour, &d.day, &d.month}) {
        *part = static_cast<int>(v % 64);
        v /= 64;
    }
    d.year = static_cast<int>(v - 100000);
    return d;
}

// A nullopt leaves the default NULL value.
OraValue::OraValue(const std::optional<std::string>& text)
{
    if (text)
        *this = OraValue(*text);
}

// The text is stored as given, with no packed form and no check.
OraValue OraValue::Number(std::string decimal)
{
    OraValue v;
    v.kind_ = Kind::Number;
    v.text_ = std::move(decimal);
    return v;
}

// The decimal text is kept beside the integer so that text readers and comparisons see "5" for 5.
OraValue OraValue::Integer(int64_t value)
{
    OraValue v;
    v.kind_ = Kind::Integer;
    v.packed_ = value;
    v.text_ = std::to_string(value);
    return v;
}

// Text readers see only DD-MON-RR, while the packed form keeps the century and time for AsDate and
// comparison.
OraValue OraValue::Date(const OraDate& date)
{
    OraValue v;
    v.kind_ = Kind::Date;
    v.packed_ = pack(date);
    v.text_ = date.ToString();
    return v;
}

std::optional<int64_t> OraValue::AsInt64() const
{
    if (kind_ != Kind::Integer)
        return std::nullopt;
    return packed_;
}

std::optional<OraDate> OraValue::AsDate() const
{
    if (kind_ != Kind::Date)
        return std::nullopt;
    return unpack(packed_);
}

const std::string& OraValue::value() const
{
    if (!has_value())
        throw std::bad_optional_access();
    return text_;
}

OraValue::operator std::optional<std::string>() const
{
    if (!has_value())
        return std::nullopt;
    return text_;
}

// Two NULLs are equal, and NULL never equals a value. Two dates compare by their packed form, so
// the same day at different times differs even though their texts match. All other values compare
// by text, so Integer 5 equals the string "5".
bool operator==(const OraValue& a, const OraValue& b)
{
    if (a.IsNull() || b.IsNull())
        return a.IsNull() == b.IsNull();
    if (a.kind_ == OraValue::Kind::Date && b.kind_ == OraValue::Kind::Date)
        return a.packed_ == b.packed_;
    return a.text_ == b.text_;
}

// Text that does not parse comes back as a plain string value. A rounded number outside the int64
// range stays a Number holding its rounded text.
OraValue IntegerFromDecimal(const std::string& decimal)
{
    auto number = sandbox::Number::parse(decimal);
    if (!number)
        return OraValue(decimal);
    sandbox::Number whole = number->round();
    if (auto i = whole.toInt64())
        return OraValue::Integer(*i);
    return OraValue::Number(whole.toString());
}

// The table is indexed by Kind, so its order must follow Kind's enumerators. Dates print in ISO
// form to show their century and time.
void PrintTo(const OraValue& value, std::ostream* out)
{
    static const char* const kinds[] = {"NULL", "string", "number", "integer", "date"};
    *out << kinds[static_cast<int>(value.kind())];
    if (auto date = value.AsDate())
        *out << " " << date->ToIsoString();
    else if (value.has_value())
        *out << " \"" << *value << "\"";
}

// The return after the switch covers values outside the enumerators.
const char* DirectionName(TParamDirection direction)
{
    switch (direction) {
    case TParamDirection::In: return "IN";
    case TParamDirection::Out: return "OUT";
    case TParamDirection::InOut: return "IN/OUT";
    }
    return "IN";
}

// Likewise, a value outside the enumerators reads as STRING.
const char* DataTypeName(TOraDataType type)
{
    switch (type) {
    case TOraDataType::Integer: return "INTEGER";
    case TOraDataType::Number: return "NUMBER";
    case TOraDataType::String: return "STRING";
    case TOraDataType::Date: return "DATE";
    }
    return "STRING";
}

} // namespace db
