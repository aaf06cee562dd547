// library.h - Oracle built-in functions on the sandbox's values, one
// implementation for SQL (registered as ORA_ functions) and PL/SQL (its
// built-ins delegate here): date TRUNC/ROUND with every format, NEXT_DAY,
// BITAND, SOUNDEX, ASCIISTR, UNISTR. Arguments arrive evaluated; NULL rules
// and errors are Oracle's.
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

Value nextDay(const std::vector<Value>& args);
Value bitand_(const std::vector<Value>& args);
Value soundex(const std::vector<Value>& args);
Value asciistr(const std::vector<Value>& args);
Value unistr(const std::vector<Value>& args);

} // namespace sandbox::sql
