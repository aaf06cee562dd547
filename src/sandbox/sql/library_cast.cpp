// library_cast.cpp - see library_cast.h.
#include "sandbox/sql/library_cast.h"

#include "sandbox/datetime.h"
#include "sandbox/ora_error.h"
#include "sandbox/sql/library_datetime.h"
#include "sandbox/sql/formats.h"
#include "sandbox/sql/library_support.h"

#include <charconv>
#include <map>

namespace sandbox::sql {
namespace {

using K = CastTarget::Kind;

// The name Oracle gives a value's type in ORA-00932.
std::string typeName(const Value& v)
{
    switch (v.kind()) {
    case Value::Kind::Number: return "NUMBER";
    case Value::Kind::Date: return "DATE";
    case Value::Kind::Boolean: return "BOOLEAN";
    case Value::Kind::Raw: return "BINARY";
    case Value::Kind::String:
    case Value::Kind::Null: return "CHAR";
    default: return dt::kindName(v);
    }
}

[[noreturn]] void inconsistent(const CastTarget& t, const Value& v)
{
    throw OraError::make(932, "inconsistent datatypes: expected " + t.name + " got " + typeName(v));
}

[[noreturn]] void outOfRange() { throw OraError::make(25137, "Data value out of range"); }

Number numberOf(const Value& v, const CastTarget& t)
{
    if (v.kind() == Value::Kind::Number) return v.asNumber();
    if (v.kind() == Value::Kind::String) {
        if (auto n = Number::parse(v.asString())) return *n;
        throw OraError::make(1722, "invalid number");
    }
    inconsistent(t, v);
}

Value text(const Value& v, const CastTarget& t)
{
    if (v.kind() == Value::Kind::Boolean) inconsistent(t, v);
    std::string s = v.toText();
    if (t.precision < 0) return Value::string(std::move(s));
    auto starts = charStarts(s);
    size_t chars = starts.size() - 1;
    if (chars > static_cast<size_t>(t.precision)) {
        // Text is cut to the length; a NUMBER, DATE or RAW that does not fit is an error.
        if (v.kind() != Value::Kind::String) outOfRange();
        s.resize(starts[static_cast<size_t>(t.precision)]);
        chars = static_cast<size_t>(t.precision);
    }
    if (t.kind == K::Char) s.append(static_cast<size_t>(t.precision) - chars, ' ');
    return Value::string(std::move(s));
}

Value raw(const Value& v, const CastTarget& t)
{
    std::string bytes;
    if (v.kind() == Value::Kind::Raw) {
        bytes = v.asRaw();
    } else if (v.kind() == Value::Kind::String) {
        auto b = hexToRaw(v.asString());
        if (!b) throw OraError::make(1465, "invalid hex number");
        bytes = std::move(*b);
    } else {
        inconsistent(t, v);
    }
    if (t.precision >= 0 && bytes.size() > static_cast<size_t>(t.precision)) {
        // A RAW is cut to the length as text is; hex text that does not fit is an error.
        if (v.kind() != Value::Kind::Raw) outOfRange();
        bytes.resize(static_cast<size_t>(t.precision));
    }
    return Value::raw(std::move(bytes));
}

Value date(const Value& v, const CastTarget& t)
{
    if (v.kind() == Value::Kind::Date) return v;
    if (isInstant(v)) return Value::date(toDate(v));   // the fraction and zone dropped
    if (v.kind() != Value::Kind::String) inconsistent(t, v);
    if (auto d = parseStoredDate(v.asString())) return Value::date(*d);
    return Value::date(parseDate(v.asString(), "DD-MON-RR"));
}

} // namespace

Number fitNumber(const Number& n, int precision, int scale)
{
    if (precision < 0 && scale == kNoCastScale) return n;
    int places = scale == kNoCastScale ? 0 : scale;
    Number r = n.round(places);
    // NUMBER(p,s) holds magnitudes below 10^(p-s); with s > p that is a
    // fraction (NUMBER(3,5) takes .00123 but not .01).
    if (precision >= 0 && r.abs() >= Number::fromParts(1, precision - places))
        throw OraError::make(1438, "value larger than specified precision allowed for this column");
    return r;
}

std::optional<CastTarget> castTarget(const std::string& name, int precision, int scale)
{
    static const std::map<std::string, K> kinds = {
        {"NUMBER", K::Number},       {"NUMERIC", K::Number},        {"DECIMAL", K::Number},
        {"DEC", K::Number},          {"INTEGER", K::Number},        {"INT", K::Number},
        {"SMALLINT", K::Number},     {"FLOAT", K::Number},          {"REAL", K::Number},
        {"DOUBLE", K::Number},       {"BINARY_DOUBLE", K::BinaryDouble},
        {"BINARY_FLOAT", K::BinaryFloat},
        {"VARCHAR2", K::Varchar2},   {"VARCHAR", K::Varchar2},      {"NVARCHAR2", K::Varchar2},
        {"CLOB", K::Varchar2},       {"NCLOB", K::Varchar2},        {"CHAR", K::Char},
        {"NCHAR", K::Char},          {"CHARACTER", K::Char},        {"DATE", K::Date},
        {"RAW", K::Raw},             {"LONG RAW", K::Raw},
    };
    if (name.rfind("TIMESTAMP", 0) == 0 || name.rfind("INTERVAL", 0) == 0) {
        // The name without its precisions; they come as precision and scale.
        std::optional<TemporalType> tt = temporalType(name);
        if (!tt) return std::nullopt;
        bool interval = tt->kind == Value::Kind::IntervalDS || tt->kind == Value::Kind::IntervalYM;
        auto checked = [](int p) {
            if (p < 0 || p > 9) throw OraError::make(30088, "datetime/interval precision is out of range");
            return p;
        };
        if (interval) {
            if (precision != -1) tt->lead = checked(precision);
            if (tt->kind == Value::Kind::IntervalDS && scale != kNoCastScale) tt->precision = checked(scale);
        } else if (precision != -1) {
            tt->precision = checked(precision);
        }
        return castTargetOf(*tt);
    }
    auto it = kinds.find(name);
    if (it == kinds.end()) return std::nullopt;
    CastTarget t;
    t.kind = it->second;
    switch (t.kind) {
    case K::Number: {
        t.name = "NUMBER";
        bool whole = name == "INTEGER" || name == "INT" || name == "SMALLINT";
        bool decimal = name == "DECIMAL" || name == "DEC" || name == "NUMERIC";
        if (whole) {
            t.precision = 38;   // NUMBER(*,0)
            t.scale = 0;
        } else if (name == "NUMBER" || decimal) {
            if (precision != -1 && (precision < 1 || precision > 38))
                throw OraError::make(1727, "numeric precision specifier is out of range (1 to 38)");
            if (scale != kNoCastScale && (scale < -84 || scale > 127))
                throw OraError::make(1728, "numeric scale specifier is out of range (-84 to 127)");
            t.precision = precision;
            // NUMBER(p) is NUMBER(p,0); DECIMAL without a scale too.
            t.scale = scale != kNoCastScale ? scale : (precision != -1 || decimal ? 0 : kNoCastScale);
            if (decimal && precision == -1) t.precision = 38;
        }
        // FLOAT(b), REAL, DOUBLE PRECISION: binary precision, kept as NUMBER.
        break;
    }
    case K::BinaryDouble: t.name = "BINARY_DOUBLE"; break;
    case K::BinaryFloat: t.name = "BINARY_FLOAT"; break;
    case K::Varchar2:
    case K::Char:
        t.name = "CHAR";
        if (name == "CLOB" || name == "NCLOB") break;
        if (precision == 0 || precision > 32767)
            throw OraError::make(910, "specified length too long for its datatype");
        t.precision = t.kind == K::Char && precision < 0 ? 1 : precision;
        break;
    case K::Date: t.name = "DATE"; break;
    case K::Raw:
        t.name = "BINARY";
        if (precision == 0 || precision > 32767)
            throw OraError::make(910, "specified length too long for its datatype");
        t.precision = precision;
        break;
    default: break;   // the datetime kinds come from castTargetOf
    }
    return t;
}

TemporalType temporalOf(const CastTarget& t)
{
    TemporalType r;
    switch (t.kind) {
    case K::TimestampTz: r.kind = Value::Kind::TimestampTz; break;
    case K::IntervalDS: r.kind = Value::Kind::IntervalDS; break;
    case K::IntervalYM: r.kind = Value::Kind::IntervalYM; break;
    default: r.kind = Value::Kind::Timestamp; break;
    }
    if (t.kind == K::IntervalDS || t.kind == K::IntervalYM) {
        r.lead = t.precision;
        if (t.kind == K::IntervalDS) r.precision = t.scale;
    } else {
        r.precision = t.precision;
    }
    return r;
}

CastTarget castTargetOf(const TemporalType& tt)
{
    CastTarget t;
    switch (tt.kind) {
    case Value::Kind::TimestampTz: t.kind = K::TimestampTz; t.name = "TIMESTAMP WITH TIME ZONE"; break;
    case Value::Kind::IntervalDS: t.kind = K::IntervalDS; t.name = "INTERVAL DAY TO SECOND"; break;
    case Value::Kind::IntervalYM: t.kind = K::IntervalYM; t.name = "INTERVAL YEAR TO MONTH"; break;
    default: t.kind = K::Timestamp; t.name = tt.local ? "TIMESTAMP WITH LOCAL TIME ZONE" : "TIMESTAMP"; break;
    }
    if (tt.kind == Value::Kind::IntervalDS || tt.kind == Value::Kind::IntervalYM) {
        t.precision = tt.lead;
        t.scale = tt.kind == Value::Kind::IntervalDS ? tt.precision : kNoCastScale;
    } else {
        t.precision = tt.precision;
    }
    return t;
}

Value castValue(const Value& v, const CastTarget& t)
{
    if (v.isNull()) return {};
    switch (t.kind) {
    case K::Number: return Value::number(fitNumber(numberOf(v, t), t.precision, t.scale));
    case K::BinaryDouble: return Value::number(Number::fromDouble(numberOf(v, t).toDouble()));
    case K::BinaryFloat: {
        // The shortest decimal that reads back as the same float.
        char buf[32];
        auto end = std::to_chars(buf, buf + sizeof buf, static_cast<float>(numberOf(v, t).toDouble())).ptr;
        return Value::number(Number::parse(std::string_view(buf, static_cast<size_t>(end - buf))).value_or(Number()));
    }
    case K::Varchar2:
    case K::Char: return text(v, t);
    case K::Date: return date(v, t);
    case K::Raw: return raw(v, t);
    case K::Timestamp:
    case K::TimestampTz:
    case K::IntervalDS:
    case K::IntervalYM:
        if (v.kind() == Value::Kind::Number || v.kind() == Value::Kind::Boolean || v.kind() == Value::Kind::Raw)
            inconsistent(t, v);
        return toTemporal(v, temporalOf(t));
    }
    return {};
}

Value fnCast(const Args& a)
{
    need(a, 4, 4);
    std::optional<CastTarget> t = castTarget(a[1].toText(), toInt(a[2]), toInt(a[3]));
    if (!t) throw OraError::make(902, "invalid datatype");
    return castValue(a[0], *t);
}

} // namespace sandbox::sql
