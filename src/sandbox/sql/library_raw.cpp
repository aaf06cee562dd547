// library_raw.cpp - RAW of library.h: HEXTORAW, RAWTOHEX, SYS_GUID and the
// functions of Oracle's UTL_RAW package, for SQL and PL/SQL alike.
#include "sandbox/sql/library.h"

#include "sandbox/ora_error.h"
#include "sandbox/sql/library_support.h"

#include <random>

namespace sandbox::sql {

namespace {

// A RAW argument: a RAW as it is, text read as hex (ORA-01465 otherwise).
std::string bytesOf(const Value& v)
{
    if (v.kind() == Value::Kind::Raw) return v.asRaw();
    if (v.kind() == Value::Kind::String) {
        if (auto b = hexToRaw(v.asString())) return *b;
        throw OraError::make(1465, "invalid hex number");
    }
    throw OraError::make(932, std::string("inconsistent datatypes: expected BINARY got ") +
                                  (v.kind() == Value::Kind::Date ? "DATE" : "NUMBER"));
}

} // namespace

std::string rawArgument(const Value& v) { return bytesOf(v); }

Value fnHextoraw(const Args& a)
{
    need(a, 1, 1);
    if (a[0].isNull()) return {};
    return Value::raw(bytesOf(a[0]));
}

Value fnRawtohex(const Args& a)
{
    need(a, 1, 1);
    if (a[0].isNull()) return {};
    // SQL's RAWTOHEX takes other types' bytes as they are: RAWTOHEX('01a') is 303161.
    if (a[0].kind() == Value::Kind::Raw) return str(rawToHex(a[0].asRaw()));
    return str(rawToHex(a[0].toText()));
}

Value fnSysGuid(const Args& a)
{
    need(a, 0, 0);
    thread_local std::mt19937_64 gen{std::random_device{}()};
    std::string bytes(16, '\0');
    for (size_t i = 0; i < 16; i += 8) {
        uint64_t r = gen();
        for (size_t k = 0; k < 8; ++k) bytes[i + k] = static_cast<char>((r >> (8 * k)) & 0xFF);
    }
    return Value::raw(std::move(bytes));
}

Value utlRawCastToRaw(const Args& a)
{
    need(a, 1, 1);
    if (a[0].isNull()) return {};
    return Value::raw(a[0].toText());
}

Value utlRawCastToVarchar2(const Args& a)
{
    need(a, 1, 1);
    if (a[0].isNull()) return {};
    return str(bytesOf(a[0]));
}

Value utlRawLength(const Args& a)
{
    need(a, 1, 1);
    if (a[0].isNull()) return {};
    return Value::integer(static_cast<int64_t>(bytesOf(a[0]).size()));
}

Value utlRawConcat(const Args& a)
{
    need(a, 0, 12);
    std::string r;
    for (const Value& v : a)
        if (!v.isNull()) r += bytesOf(v);
    if (r.size() > 32767) throw OraError::make(6502, "PL/SQL: numeric or value error: raw variable length too long");
    return Value::raw(std::move(r));
}

Value utlRawSubstr(const Args& a)
{
    need(a, 2, 3);
    if (a[0].isNull()) return {};
    std::string b = bytesOf(a[0]);
    long n = static_cast<long>(b.size());
    // A position of 0, or one or a length past the RAW, is VALUE_ERROR.
    long pos = a[1].isNull() ? 0 : toInt(a[1]);
    if (pos < 0) pos = n + pos + 1;
    if (pos < 1 || pos > n) throw OraError::make(6502, "PL/SQL: numeric or value error");
    long len = a.size() < 3 || a[2].isNull() ? n - pos + 1 : toInt(a[2]);
    if (len < 1 || pos - 1 + len > n) throw OraError::make(6502, "PL/SQL: numeric or value error");
    return Value::raw(b.substr(static_cast<size_t>(pos - 1), static_cast<size_t>(len)));
}

} // namespace sandbox::sql
