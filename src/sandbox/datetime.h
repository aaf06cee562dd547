// datetime.h - TIMESTAMP, TIMESTAMP WITH TIME ZONE and INTERVAL values
// (temporal.h) as Oracle computes with them: literals and their checks, the
// default NLS text forms, precision rounding, calendar arithmetic, the
// order-preserving text the SQL storage keeps, and the arithmetic and
// comparison of whole values shared by SQL and PL/SQL.
#pragma once

#include "sandbox/value.h"

#include <optional>
#include <string>
#include <string_view>

namespace sandbox::dt {

constexpr int64_t kNanosPerSecond = 1'000'000'000;

// ---- zones ----------------------------------------------------------------------
// Named regions the sandbox knows: UTC and GMT (offset zero). Other names are
// ORA-01882.
std::string regionName(uint8_t region);
struct Zone {
    int offsetMinutes = 0;
    uint8_t region = 0;
};
// '+05:30', '-8:00', '+0', 'UTC', 'GMT' (any case). ORA-01874 / ORA-01875 for
// an offset out of range, ORA-01882 for an unknown region.
Zone parseZone(std::string_view text);
// '+05:30' or the region's name.
std::string zoneText(int offsetMinutes, uint8_t region);
// The machine's offset from UTC now (the session time zone).
int localOffsetMinutes();

// ---- timestamps -----------------------------------------------------------------
Int128 nanosOf(const Timestamp& t);
Timestamp timestampOf(Int128 nanos, int precision);   // ORA-01841 outside years 1..9999
Int128 utcNanos(const TimestampTz& t);
// The fraction rounded to `precision` digits (a carry may cross into the next day).
Timestamp roundTo(const Timestamp& t, int precision);
Timestamp fromDate(DateTime d, int precision = 6);
DateTime toDate(const Timestamp& t);   // the fraction dropped
TimestampTz inZone(const Timestamp& local, int offsetMinutes, uint8_t region = 0);
// The same instant seen in UTC (the session zone's wall clock for a TIMESTAMP).
Timestamp utcOf(const TimestampTz& t);

// TIMESTAMP 'YYYY-MM-DD[ HH24:MI:SS[.FF]][ zone]': a Timestamp or TimestampTz of
// precision 9. ORA-01861 for text of another shape, ORA-01843 / 01847 / 01839 /
// 01850 / 01851 / 01852 for fields out of range.
Value timestampLiteral(std::string_view text);

// NLS_TIMESTAMP_FORMAT 'DD-MON-RR HH.MI.SSXFF AM' and
// NLS_TIMESTAMP_TZ_FORMAT 'DD-MON-RR HH.MI.SSXFF AM TZR'.
std::string toText(const Timestamp& t);
std::string toText(const TimestampTz& t);

// Adds months as INTERVAL YEAR TO MONTH does: the day is kept, and a day past
// the new month's end is ORA-01839.
Timestamp addMonths(const Timestamp& t, int64_t months);

// ---- intervals ------------------------------------------------------------------
enum class Field { Year, Month, Day, Hour, Minute, Second };
struct Qualifier {
    Field from = Field::Day, to = Field::Second;
    int lead = 2;   // leading field precision
    int frac = 6;   // fractional seconds precision (SECOND only)
};

// INTERVAL 'text' qualifier: ORA-01867 for text that does not fit the
// qualifier, ORA-01873 when the leading field has more digits than `lead`,
// ORA-01850 / 01851 / 01852 / 01843 for a trailing field out of range.
Value intervalLiteral(std::string_view text, const Qualifier& q);

Int128 nanosOf(const IntervalDS& i);
// The interval rounded to `frac` digits and checked against `lead` (ORA-01873).
IntervalDS intervalDS(Int128 nanos, int lead, int frac);
IntervalYM intervalYM(int64_t months, int lead);   // ORA-01873 past `lead` digits

// '+02 03:04:05.500000' and '+01-02', the fields as wide as the precisions.
std::string toText(const IntervalDS& i);
std::string toText(const IntervalYM& i);

// ---- whole values ---------------------------------------------------------------
// "TIMESTAMP", "TIMESTAMP WITH TIME ZONE", "INTERVAL DAY TO SECOND" ... for messages.
std::string kindName(const Value& v);
// A value's DATE/TIMESTAMP/TSTZ instant as a TIMESTAMP WITH TIME ZONE (a DATE
// or TIMESTAMP in the session zone); nullopt for other kinds.
std::optional<TimestampTz> asInstant(const Value& v);

// Arithmetic where one operand is a TIMESTAMP or an INTERVAL ('+', '-', '*',
// '/'); nullopt when neither is (the caller's NUMBER/DATE rules apply).
// NULLs give NULL. Kinds Oracle cannot combine give ORA-30081 (datetime and
// interval) or ORA-00932 (a NUMBER expected).
std::optional<Value> arithmetic(char op, const Value& a, const Value& b);
std::optional<Value> negate(const Value& a);
// -1, 0, 1 for two non-NULL values of which one is a TIMESTAMP or an
// INTERVAL: instants by UTC, text read as the other side's type; nullopt
// when neither is temporal. ORA-00932 for kinds that do not compare.
std::optional<int> compare(const Value& a, const Value& b);

// ---- storage --------------------------------------------------------------------
// Text that sorts as the values do and compares equal for equal values:
// TIMESTAMP '@YYYY-MM-DD HH:MM:SS.fff' (fraction without trailing zeros; the
// '@' keeps text that TO_CHAR made from being read back as a timestamp),
// TSTZ the UTC time then ' ' and the zone, intervals '#DS'/'#YM' with the
// magnitude in fixed width. With `precisions`, an interval's precisions
// follow ('/96'), so that a computed value shows as Oracle shows it; text
// that columns, binds and literals hold has none, so that equal intervals
// compare equal whatever their precisions.
std::string storedText(const Value& v, bool precisions = false);
// The value of stored text; nullopt for text of no temporal form. A
// TIMESTAMP read back gets `precision` digits, an interval without its
// precisions INTERVAL DAY(2) TO SECOND(6) or YEAR(2) TO MONTH.
std::optional<Value> parseStored(std::string_view text, int precision = 9);

} // namespace sandbox::dt
