// library_cast.h - CAST(x AS type), one conversion for SQL (ORA_CAST) and
// PL/SQL (its CAST expression). A target is described once, from the type
// name and its (p, s) as written, and checked when the statement or unit is
// compiled; the value is converted each time it is computed.
#pragma once

#include "sandbox/value.h"

#include <optional>
#include <string>
#include <vector>

namespace sandbox::sql {

constexpr int kNoCastScale = -1000;   // NUMBER, NUMBER(p): no scale written

struct CastTarget {
    // New kinds go at the end; castValue() has a case for each.
    enum class Kind {
        Number,         // NUMBER[(p[,s])], INTEGER (NUMBER(*,0)), DECIMAL, FLOAT ...
        BinaryDouble,   // kept as NUMBER, rounded to a double's digits
        BinaryFloat,
        Varchar2,       // VARCHAR2(n), NVARCHAR2(n), CLOB (no limit)
        Char,           // CHAR(n), NCHAR(n): blank-padded
        Date,           // DATE
        Raw,            // RAW(n), LONG RAW
        Timestamp,      // TIMESTAMP[(p)] [WITH LOCAL TIME ZONE]: precision = fractional digits
        TimestampTz,    // TIMESTAMP[(p)] WITH TIME ZONE
        IntervalDS,     // INTERVAL DAY[(p)] TO SECOND[(s)]: precision = day digits, scale = fraction
        IntervalYM,     // INTERVAL YEAR[(p)] TO MONTH
    };
    Kind kind = Kind::Varchar2;
    int precision = -1;          // NUMBER precision; the length of text and RAW; -1 = none
    int scale = kNoCastScale;    // NUMBER scale
    std::string name;            // as Oracle names it in messages: "NUMBER", "VARCHAR2", "BINARY"
};

// The target for a type name (upper case; "LONG RAW" as one name) with the
// precision or length and scale written after it (-1 and kNoCastScale when
// none). nullopt for a name that is no type CAST converts to here; OraError
// for a constraint out of its range (ORA-01727, ORA-01728, ORA-00910).
std::optional<CastTarget> castTarget(const std::string& name, int precision, int scale);

// CAST(v AS t) as Oracle computes it: NULL stays NULL; NUMBER(p,s) rounds to
// s places (ORA-01438 past p digits); text longer than VARCHAR2(n) or CHAR(n)
// is cut to n characters, a RAW longer than RAW(n) to n bytes, while a NUMBER
// or DATE whose text, or hex text whose bytes, do not fit is ORA-25137; text
// that is no number ORA-01722, no date the date format's error, no hex
// ORA-01465; conversions Oracle has not (DATE to NUMBER ...) ORA-00932.
Value castValue(const Value& v, const CastTarget& t);

// ORA_CAST(v, 'NAME', p, s): castValue with the target castTarget gives.
Value fnCast(const std::vector<Value>& args);

// The TIMESTAMP or INTERVAL type a temporal target converts to (library_datetime.h).
struct TemporalType;
TemporalType temporalOf(const CastTarget& t);
// The target for a TIMESTAMP or INTERVAL type ("TIMESTAMP WITH TIME ZONE", 3).
CastTarget castTargetOf(const TemporalType& t);

// Rounds n to NUMBER(precision, scale); ORA-01438 when it does not fit.
Number fitNumber(const Number& n, int precision, int scale);

} // namespace sandbox::sql
