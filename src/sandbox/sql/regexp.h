// regexp.h - Oracle's REGEXP_LIKE, REGEXP_SUBSTR, REGEXP_INSTR,
// REGEXP_REPLACE and REGEXP_COUNT on PCRE2, for SQL and PL/SQL alike.
//
// Oracle's patterns are POSIX extended regular expressions with Perl's
// class shortcuts (\d \w \s ...), non-greedy quantifiers and back
// references; they differ from PCRE2's in a few places, which
// translateRegexp bridges: a backslash before an ordinary character is
// ignored, a backslash inside brackets is itself, [=a=] and [.a.] name a
// character, '$' matches only at the very end unless 'm' is given, and 'x'
// drops whitespace only (no # comments).
#pragma once

#include "sandbox/value.h"

#include <string>
#include <string_view>
#include <vector>

namespace sandbox::sql {

// Oracle's pattern as a PCRE2 pattern; `dropWhitespace` for the 'x' match
// parameter. Throws OraError ORA-12726 and the like for a malformed pattern.
std::string translateRegexp(std::string_view pattern, bool dropWhitespace);

// The functions, by their Oracle names, with Oracle's arguments, NULL
// handling and errors. REGEXP_LIKE gives a BOOLEAN (NULL when an argument
// is NULL).
Value regexpLike(const std::vector<Value>& args);
Value regexpSubstr(const std::vector<Value>& args);
Value regexpInstr(const std::vector<Value>& args);
Value regexpReplace(const std::vector<Value>& args);
Value regexpCount(const std::vector<Value>& args);

} // namespace sandbox::sql
