// OraTypes: typed values and the display names of bind directions and data types.
#include "db/OraTypes.h"

#include "sandbox/value.h"

#include <cstdio>
#include <ostream>

namespace db {

std::string OraDate::ToString() const
{
    return sandbox::DateTime::fromParts(year, month, day, hour, minute, second).toString();
}

std::string OraDate::ToIsoString() const
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return buf;
}

OraValue::OraValue(const std::optional<std::string>& text)
{
    if (text)
        *this = OraValue(*text);
}

OraValue OraValue::Number(std::string decimal)
{
    OraValue v;
    v.kind_ = Kind::Number;
    v.text_ = std::move(decimal);
    return v;
}

OraValue OraValue::Integer(int64_t value)
{
    OraValue v;
    v.kind_ = Kind::Integer;
    v.integer_ = value;
    v.text_ = std::to_string(value);
    return v;
}

OraValue OraValue::Date(const OraDate& date)
{
    OraValue v;
    v.kind_ = Kind::Date;
    v.date_ = date;
    v.text_ = date.ToString();
    return v;
}

std::optional<int64_t> OraValue::AsInt64() const
{
    if (kind_ != Kind::Integer)
        return std::nullopt;
    return integer_;
}

std::optional<OraDate> OraValue::AsDate() const
{
    if (kind_ != Kind::Date)
        return std::nullopt;
    return date_;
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

bool operator==(const OraValue& a, const OraValue& b)
{
    if (a.IsNull() || b.IsNull())
        return a.IsNull() == b.IsNull();
    if (a.kind_ == OraValue::Kind::Date && b.kind_ == OraValue::Kind::Date)
        return a.date_ == b.date_;
    return a.text_ == b.text_;
}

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

void PrintTo(const OraValue& value, std::ostream* out)
{
    static const char* const kinds[] = {"NULL", "string", "number", "integer", "date"};
    *out << kinds[static_cast<int>(value.kind())];
    if (auto date = value.AsDate())
        *out << " " << date->ToIsoString();
    else if (value.has_value())
        *out << " \"" << *value << "\"";
}

const char* DirectionName(TParamDirection direction)
{
    switch (direction) {
    case TParamDirection::In: return "IN";
    case TParamDirection::Out: return "OUT";
    case TParamDirection::InOut: return "IN/OUT";
    }
    return "IN";
}

const char* DataTypeName(TOraDataType type)
{
    switch (type) {
    case TOraDataType::Integer: return "INTEGER";
    case TOraDataType::Number: return "NUMBER";
    case TOraDataType::String: return "STRING";
    }
    return "STRING";
}

} // namespace db
