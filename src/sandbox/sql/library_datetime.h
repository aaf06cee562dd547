// library_datetime.h - the TIMESTAMP and INTERVAL types a value converts to
// (CAST, assignment to a PL/SQL variable, storage in a table column) and
// their names in the dictionary. The built-ins themselves are declared in
// library.h.
#pragma once

#include "sandbox/value.h"

#include <optional>
#include <string>
#include <string_view>

namespace sandbox::sql {

struct TemporalType {
    Value::Kind kind = Value::Kind::Timestamp;  // Timestamp, TimestampTz, IntervalDS or IntervalYM
    int precision = 6;                          // fractional seconds digits
    int lead = 2;                               // an interval's leading field digits
    bool local = false;                         // WITH LOCAL TIME ZONE (held as TIMESTAMP)
};

// "TIMESTAMP", "TIMESTAMP(3) WITH TIME ZONE", "INTERVAL DAY(3) TO SECOND(2)",
// "INTERVAL YEAR TO MONTH" and the stored forms of storedTemporalType; nullopt
// for any other type. ORA-30088 for a precision outside 0..9.
std::optional<TemporalType> temporalType(std::string_view typeName);
// As the dictionary shows it: "TIMESTAMP(6) WITH TIME ZONE", "INTERVAL DAY(2) TO SECOND(6)".
std::string temporalTypeName(const TemporalType& t);
// As SQLite takes a column type (its arguments last, no keyword TO):
// "TIMESTAMP WITH TIME ZONE(6)", "INTERVAL DAY SECOND(2,6)".
std::string storedTemporalType(const TemporalType& t);
// DATA_LENGTH: 11 (TIMESTAMP), 13 (WITH TIME ZONE), 11 (DAY TO SECOND), 5 (YEAR TO MONTH).
int temporalLength(const TemporalType& t);

// `v` converted to the type as CAST and assignment convert: fractions rounded
// to the precision, DATE and TIMESTAMP placed in the session zone, text read
// in the NLS formats (or as a literal's text), intervals checked against the
// leading precision (ORA-01873). ORA-00932 for kinds that do not convert.
Value toTemporal(const Value& v, const TemporalType& t);

} // namespace sandbox::sql
