// library.h - Oracle built-in functions on the sandbox's values, one
// implementation for SQL (registered as ORA_ functions) and PL/SQL (its
// built-ins delegate here). Arguments arrive evaluated; NULL rules, implicit
// conversions and errors are Oracle's, integer arguments are converted
// checked (library_support.h). By family: library_text.cpp,
// library_number.cpp, library_convert.cpp, and here dates and the rest.
#pragma once

#include "sandbox/value.h"

#include <string>
#include <vector>

namespace sandbox::sql {

// TRUNC(date, fmt) and ROUND(date, fmt): CC, SCC, SYYYY, YYYY, YEAR, YYY, YY,
// Y, IYYY, IYY, IY, I, Q, MONTH, MON, MM, RM, WW, IW, W, DDD, DD, J, DAY, DY,
// D, HH, HH12, HH24, MI. Other formats: ORA-01821.
DateTime truncDateTo(DateTime d, const std::string& fmt);
DateTime roundDateTo(DateTime d, const std::string& fmt);

// Characters.
Value fnSubstr(const std::vector<Value>& args);
Value fnInstr(const std::vector<Value>& args);
Value fnLength(const std::vector<Value>& args);
Value fnUpper(const std::vector<Value>& args);
Value fnLower(const std::vector<Value>& args);
Value fnInitcap(const std::vector<Value>& args);
Value fnLtrim(const std::vector<Value>& args);
Value fnRtrim(const std::vector<Value>& args);
Value fnTrim(const std::vector<Value>& args);   // (s) or, as SQL's TRIM, ('L'|'T'|'B', char, s)
Value fnLpad(const std::vector<Value>& args);
Value fnRpad(const std::vector<Value>& args);
Value fnReplace(const std::vector<Value>& args);
Value fnTranslate(const std::vector<Value>& args);
Value fnConcat(const std::vector<Value>& args);
Value fnChr(const std::vector<Value>& args);
Value fnAscii(const std::vector<Value>& args);

// Numbers (ROUND and TRUNC take dates as well).
Value fnRound(const std::vector<Value>& args);
Value fnTrunc(const std::vector<Value>& args);
Value fnMod(const std::vector<Value>& args);
Value fnRemainder(const std::vector<Value>& args);
Value fnAbs(const std::vector<Value>& args);
Value fnCeil(const std::vector<Value>& args);
Value fnFloor(const std::vector<Value>& args);
Value fnSign(const std::vector<Value>& args);
Value fnPower(const std::vector<Value>& args);
Value fnSqrt(const std::vector<Value>& args);
Value fnExp(const std::vector<Value>& args);
Value fnLn(const std::vector<Value>& args);
Value fnGreatest(const std::vector<Value>& args);
Value fnLeast(const std::vector<Value>& args);

// Conversions and months.
Value fnToChar(const std::vector<Value>& args);
Value fnToNumber(const std::vector<Value>& args);
Value fnToDate(const std::vector<Value>& args);
Value fnAddMonths(const std::vector<Value>& args);
Value fnLastDay(const std::vector<Value>& args);
Value fnMonthsBetween(const std::vector<Value>& args);

// TIMESTAMP and INTERVAL (library_datetime.cpp). EXTRACT takes the field's
// name first; CAST_TEMPORAL takes the target type's name second.
Value fnToTimestamp(const std::vector<Value>& args);
Value fnToTimestampTz(const std::vector<Value>& args);
Value fnToDsInterval(const std::vector<Value>& args);
Value fnToYmInterval(const std::vector<Value>& args);
Value fnNumToDsInterval(const std::vector<Value>& args);
Value fnNumToYmInterval(const std::vector<Value>& args);
Value fnExtract(const std::vector<Value>& args);
Value fnSystimestamp(const std::vector<Value>& args);
Value fnLocaltimestamp(const std::vector<Value>& args);
Value fnCastTemporal(const std::vector<Value>& args);
// TO_CHAR of a TIMESTAMP or INTERVAL value (fmt empty: the NLS default form).
std::string formatTemporal(const Value& v, const std::string& fmt);

Value nextDay(const std::vector<Value>& args);
Value bitand_(const std::vector<Value>& args);
Value soundex(const std::vector<Value>& args);
Value asciistr(const std::vector<Value>& args);
Value unistr(const std::vector<Value>& args);

// RAW (library_raw.cpp). A RAW argument may be given as hex text.
std::string rawArgument(const Value& v);   // its bytes; ORA-01465 for text that is no hex
Value fnHextoraw(const std::vector<Value>& args);
Value fnRawtohex(const std::vector<Value>& args);
Value fnSysGuid(const std::vector<Value>& args);
Value utlRawCastToRaw(const std::vector<Value>& args);
Value utlRawCastToVarchar2(const std::vector<Value>& args);
Value utlRawLength(const std::vector<Value>& args);
Value utlRawConcat(const std::vector<Value>& args);
Value utlRawSubstr(const std::vector<Value>& args);

} // namespace sandbox::sql
