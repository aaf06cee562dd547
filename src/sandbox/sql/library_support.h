// library_support.h - argument handling shared by the built-in functions of
// library.h and the SQL operators (functions.cpp): Oracle's implicit
// conversions, NULL rules and argument counts.
#pragma once

#include "sandbox/value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sandbox::sql {

using Args = std::vector<Value>;

[[noreturn]] void argCount();                        // ORA-00909
void need(const Args& a, size_t lo, size_t hi);      // ORA-00909 outside lo..hi
bool anyNull(const Args& a);

Number toNum(const Value& v);     // ORA-01722 for text that is no number, ORA-00932 for a DATE
// A position, length or count argument: truncated, and held to +-1e9 (past
// any string) where Oracle's value lies beyond, so that no argument can
// overflow the arithmetic that follows.
int toInt(const Value& v);
DateTime toDate(const Value& v);  // text read as DD-MON-RR, a TIMESTAMP's wall clock; ORA-00932 for a NUMBER
// A DATE, TIMESTAMP or TIMESTAMP WITH TIME ZONE.
inline bool isInstant(const Value& v)
{
    return v.kind() == Value::Kind::Date || v.kind() == Value::Kind::Timestamp || v.kind() == Value::Kind::TimestampTz;
}
// Text converted to the TIMESTAMP or INTERVAL type of `like` (as Oracle
// converts the other side of a comparison); other values as they are.
Value convertLike(const Value& v, const Value& like);
inline std::string text(const Value& v) { return v.toText(); }
inline Value str(std::string s) { return Value::string(std::move(s)); }
inline Value num(const Number& n) { return Value::number(n); }

// UTF-8 code point boundaries of s (size()+1 entries, the last is s.size()).
std::vector<size_t> charStarts(const std::string& s);

void appendUtf8(std::string& out, uint32_t codePoint);

int daysIn(int year, int month);

} // namespace sandbox::sql
