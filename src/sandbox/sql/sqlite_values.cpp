// sqlite_values.cpp - Value <-> SQLite storage classes.
#include "sandbox/sql/sqlite_values.h"

#include "sandbox/datetime.h"
#include "sandbox/sql/formats.h"
#include "sandbox/sql/number_codec.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace sandbox::sql {

Number realToNumber(double d)
{
    if (!std::isfinite(d)) return Number();
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", d);
    return Number::parse(buf).value_or(Number());
}

namespace {

// A RAW is kept as a BLOB of its bytes behind this tag, which no encoded
// NUMBER starts with (number_codec.h): RAWs compare and sort by their bytes.
constexpr unsigned char kRawTag = 0x04;

std::string rawBlob(const std::string& bytes) { return static_cast<char>(kRawTag) + bytes; }

std::optional<Number> blobNumber(const void* p, int n)
{
    return decodeNumber(static_cast<const unsigned char*>(p), static_cast<size_t>(n));
}

void bindNumber(sqlite3_stmt* st, int index, const Number& n)
{
    std::string b = encodeNumber(n);
    sqlite3_bind_blob(st, index, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
}

} // namespace

std::optional<Value> rawOf(const void* blob, int size)
{
    auto* p = static_cast<const unsigned char*>(blob);
    if (size < 2 || p[0] != kRawTag) return std::nullopt;
    return Value::raw(std::string(reinterpret_cast<const char*>(p) + 1, static_cast<size_t>(size - 1)));
}

std::optional<Number> numberOf(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return Number::fromInt(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return realToNumber(sqlite3_value_double(v));
    case SQLITE_BLOB: return blobNumber(sqlite3_value_blob(v), sqlite3_value_bytes(v));
    default: return std::nullopt;
    }
}

Value fromSqlite(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return Value::integer(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return Value::number(realToNumber(sqlite3_value_double(v)));
    case SQLITE_NULL: return Value();
    case SQLITE_BLOB:
        if (auto n = blobNumber(sqlite3_value_blob(v), sqlite3_value_bytes(v))) return Value::number(*n);
        if (auto r = rawOf(sqlite3_value_blob(v), sqlite3_value_bytes(v))) return *r;
        return Value::string(std::string(static_cast<const char*>(sqlite3_value_blob(v)),
                                         static_cast<size_t>(sqlite3_value_bytes(v))));
    default: {
        const char* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
        int n = sqlite3_value_bytes(v);
        std::string_view s(t ? t : "", static_cast<size_t>(n));
        if ((n == 19 || n == 10) && s[4] == '-')
            if (auto d = parseStoredDate(s)) return Value::date(*d);
        if (n >= 16 && (s[0] == '@' || s[0] == '#'))
            if (auto d = dt::parseStored(s)) return *d;
        return Value::string(std::string(s));
    }
    }
}

bool typeFromDecl(const char* decl, Column::Type& type)
{
    if (!decl || !*decl) return false;
    char up[64];
    size_t i = 0;
    for (; decl[i] && i < sizeof up - 1; ++i) up[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(decl[i])));
    up[i] = 0;
    if (std::strstr(up, "TIMESTAMP") || std::strstr(up, "INTERVAL")) type = Column::Type::String;
    else if (std::strstr(up, "DATE")) type = Column::Type::Date;
    else if (std::strstr(up, "RAW")) type = Column::Type::Raw;
    else if (std::strstr(up, "CHAR") || std::strstr(up, "CLOB") || std::strstr(up, "TEXT") || std::strstr(up, "RAW"))
        type = Column::Type::String;
    else if (std::strstr(up, "NUM") || std::strstr(up, "INT") || std::strstr(up, "DEC") || std::strstr(up, "REAL") ||
             std::strstr(up, "FLOA") || std::strstr(up, "DOUB"))
        type = Column::Type::Number;
    else return false;
    return true;
}

Value columnValue(sqlite3_stmt* st, int col, Column::Type type)
{
    int t = sqlite3_column_type(st, col);
    if (t == SQLITE_NULL) return Value();
    if (t == SQLITE_BLOB) {
        if (auto n = blobNumber(sqlite3_column_blob(st, col), sqlite3_column_bytes(st, col)))
            return type == Column::Type::String ? Value::string(n->toString()) : Value::number(*n);
        if (auto r = rawOf(sqlite3_column_blob(st, col), sqlite3_column_bytes(st, col)))
            return type == Column::Type::String ? Value::string(r->toText()) : *r;
    }
    if (type == Column::Type::Raw) {
        // RAW columns written before RAW had its own storage hold hex text.
        const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
        std::string hex(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(st, col)));
        if (auto bytes = hexToRaw(hex)) return Value::raw(std::move(*bytes));
        return Value::string(std::move(hex));
    }
    if (type == Column::Type::String) {
        if (t == SQLITE_FLOAT) return Value::string(realToNumber(sqlite3_column_double(st, col)).toString());
        if (t == SQLITE_INTEGER) return Value::string(std::to_string(sqlite3_column_int64(st, col)));
        const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
        return Value::string(std::string(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(st, col))));
    }
    if (t == SQLITE_INTEGER) return Value::integer(sqlite3_column_int64(st, col));
    if (t == SQLITE_FLOAT) return Value::number(realToNumber(sqlite3_column_double(st, col)));
    const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    std::string_view s(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(st, col)));
    if (type == Column::Type::Date)
        if (auto d = parseStoredDate(s)) return Value::date(*d);
    if (type == Column::Type::Number)
        if (auto n = Number::parse(s)) return Value::number(*n);
    return Value::string(std::string(s));
}

bool readFromDecl(const char* decl, ColumnRead& read)
{
    if (!typeFromDecl(decl, read.type)) return false;
    read.temporal.reset();
    if (read.type == Column::Type::String) read.temporal = temporalType(decl);
    return true;
}

Value columnValue(sqlite3_stmt* st, int col, const ColumnRead& read)
{
    if (!read.temporal) return columnValue(st, col, read.type);
    int t = sqlite3_column_type(st, col);
    if (t == SQLITE_NULL) return Value();
    const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    std::string_view s(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(st, col)));
    const TemporalType& type = *read.temporal;
    // DATE-form text: a TIMESTAMP column of an earlier sandbox, which kept timestamps to the second.
    if (auto d = parseStoredDate(s)) return toTemporal(Value::date(*d), type);
    if (auto v = dt::parseStored(s, type.precision)) {
        if (v->kind() == Value::Kind::IntervalDS) {
            IntervalDS i = v->asIntervalDS();
            i.lead = static_cast<uint8_t>(type.lead);
            i.frac = static_cast<uint8_t>(type.precision);
            return Value::intervalDS(i);
        }
        if (v->kind() == Value::Kind::IntervalYM) {
            IntervalYM i = v->asIntervalYM();
            i.lead = static_cast<uint8_t>(type.lead);
            return Value::intervalYM(i);
        }
        return *v;
    }
    return Value::string(std::string(s));
}

void bindValue(sqlite3_stmt* st, int index, const Value& v)
{
    switch (v.kind()) {
    case Value::Kind::Null: sqlite3_bind_null(st, index); break;
    case Value::Kind::Number: bindNumber(st, index, v.asNumber()); break;
    case Value::Kind::String:
        sqlite3_bind_text(st, index, v.asString().data(), static_cast<int>(v.asString().size()), SQLITE_TRANSIENT);
        break;
    case Value::Kind::Date: {
        std::string s = storedDate(v.asDate());
        sqlite3_bind_text(st, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        break;
    }
    case Value::Kind::Boolean: sqlite3_bind_int(st, index, v.asBoolean() ? 1 : 0); break;
    case Value::Kind::Raw: {
        std::string b = rawBlob(v.asRaw());
        sqlite3_bind_blob(st, index, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        break;
    }
    case Value::Kind::Timestamp:
    case Value::Kind::TimestampTz:
    case Value::Kind::IntervalDS:
    case Value::Kind::IntervalYM: {
        std::string s = dt::storedText(v);
        sqlite3_bind_text(st, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

void resultValue(sqlite3_context* ctx, const Value& v)
{
    switch (v.kind()) {
    case Value::Kind::Null: sqlite3_result_null(ctx); break;
    case Value::Kind::Number: {
        std::string b = encodeNumber(v.asNumber());
        sqlite3_result_blob(ctx, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        break;
    }
    case Value::Kind::String:
        sqlite3_result_text(ctx, v.asString().data(), static_cast<int>(v.asString().size()), SQLITE_TRANSIENT);
        break;
    case Value::Kind::Date: {
        std::string s = storedDate(v.asDate());
        sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        break;
    }
    case Value::Kind::Boolean: sqlite3_result_int(ctx, v.asBoolean() ? 1 : 0); break;
    case Value::Kind::Raw: {
        std::string b = rawBlob(v.asRaw());
        sqlite3_result_blob(ctx, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        break;
    }
    case Value::Kind::Timestamp:
    case Value::Kind::TimestampTz:
    case Value::Kind::IntervalDS:
    case Value::Kind::IntervalYM: {
        std::string s = dt::storedText(v, true);
        sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

} // namespace sandbox::sql
