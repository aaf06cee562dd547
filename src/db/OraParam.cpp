// OraParam: value conversions of bind variables and the variable list.
#include "db/OraParam.h"

#include "sandbox/value.h"

#include <cctype>
#include <limits>
#include <stdexcept>

namespace db {

// Compares byte by byte after passing each byte through unsigned char, so a byte above 127 never
// reaches std::tolower as a negative value; strings of different length differ at once, without a
// scan.
bool SameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace db

namespace {

std::invalid_argument notAnInteger(const std::string& text)
{
    return std::invalid_argument("'" + text + "' is not a valid integer value");
}

} // namespace

// Stores the value in its integer form. The type changes only from String, the type bound from the
// text, so a variable declared Number or Date keeps its declared type.
void TOraParam::SetAsInteger(int64_t value)
{
    value_ = db::OraValue::Integer(value);
    if (dataType_ == TOraDataType::String)
        dataType_ = TOraDataType::Integer;
}

// Leaves the data type alone: a variable that an earlier SetAsInteger made Integer stays Integer.
void TOraParam::SetAsString(const std::string& value)
{
    value_ = value;
}

// Invalid text throws before value_ changes, so the old value stays. What is stored is the text
// the parsed number prints, not the caller's spelling.
void TOraParam::SetAsNumber(const std::string& decimal)
{
    auto n = sandbox::Number::parse(decimal);
    if (!n)
        throw std::invalid_argument("'" + decimal + "' is not a valid number");
    value_ = db::OraValue::Number(n->toString());
    if (dataType_ == TOraDataType::String)
        dataType_ = TOraDataType::Number;
}

void TOraParam::SetAsDate(const db::OraDate& date)
{
    value_ = db::OraValue::Date(date);
    if (dataType_ == TOraDataType::String)
        dataType_ = TOraDataType::Date;
}

int64_t TOraParam::AsLargeInt() const
{
    if (!value_)
        return 0;
    auto n = sandbox::Number::parse(*value_);
    if (!n)
        throw notAnInteger(*value_);
    auto whole = n->round().toInt64();
    if (!whole)
        throw notAnInteger(*value_);
    return *whole;
}

// For NULL, AsLargeInt returns 0, which is in range, so *value_ below is only reached for a value
// that is set. For example, 3000000000 parses but exceeds int and throws here.
int TOraParam::AsInteger() const
{
    int64_t v = AsLargeInt();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw notAnInteger(*value_);
    return static_cast<int>(v);
}

// A date value reads as its DD-MON-RR text here, without time or century.
std::string TOraParam::AsString() const
{
    return value_.value_or(std::string());
}

std::string TOraParam::AsNumber() const
{
    if (!value_)
        return {};
    auto n = sandbox::Number::parse(*value_);
    if (!n)
        throw std::invalid_argument("'" + *value_ + "' is not a valid number");
    return n->toString();
}

// The new variable takes the old one's place in the list, so the order is kept. The old object is
// destroyed, so a pointer that FindParam returned for it earlier no longer refers to a variable.
TOraParam& TOraParams::Add(const std::string& name, TParamDirection direction, TOraDataType type, int size)
{
    auto param = std::make_unique<TOraParam>(name, direction, type, size);
    for (auto& item : items_)
        if (db::SameName(item->Name(), name)) {
            item = std::move(param);
            return *item;
        }
    items_.push_back(std::move(param));
    return *items_.back();
}

// A linear scan that returns the first match. Add never leaves two entries under the same name, so
// that match is the only one.
TOraParam* TOraParams::FindParam(const std::string& name) const
{
    for (const auto& item : items_)
        if (db::SameName(item->Name(), name))
            return item.get();
    return nullptr;
}

TOraParam& TOraParams::ParamByName(const std::string& name) const
{
    if (auto* p = FindParam(name))
        return *p;
    throw std::invalid_argument("Parameter '" + name + "' not found");
}

// Only a value stored as a date converts. Text that merely spells a date throws.
std::optional<db::OraDate> TOraParam::AsDate() const
{
    if (!value_)
        return std::nullopt;
    if (auto date = value_.AsDate())
        return date;
    throw std::invalid_argument("'" + *value_ + "' is not a valid date");
}
