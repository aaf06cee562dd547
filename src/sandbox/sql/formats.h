// formats.h - Oracle's format models for TO_CHAR and TO_DATE, and the text
// form in which the sandbox stores a DATE in SQLite.
#pragma once

#include "sandbox/value.h"

#include <cstdint>

#include <optional>
#include <string>
#include <string_view>

namespace sandbox::sql {

// DATE as stored: 'YYYY-MM-DD HH:MM:SS' (sorts and compares as text).
std::string storedDate(DateTime d);
std::optional<DateTime> parseStoredDate(std::string_view text);

// TO_CHAR(date, fmt): YYYY YY RRRR RR IYYY IYY IY I IW WW W MM MON MONTH DD
// DDD D DY DAY HH HH12 HH24 MI SS SSSSS AM PM Q J FM FX, the suffixes TH, SP,
// SPTH on number elements, "quoted text" and punctuation.
std::string formatDate(DateTime d, std::string_view fmt);
// TO_DATE(text, fmt); throws OraError on mismatch: ORA-01861 literal,
// ORA-01858 letters for digits, ORA-01840 input too short, ORA-01843 month,
// ORA-01847 / ORA-01839 day of month, ORA-01830 input left over ...
DateTime parseDate(std::string_view text, std::string_view fmt);

// What a TIMESTAMP adds to a DATE for the format elements FF, FF1..FF9, X,
// TZH, TZM, TZR (and TZD, shown as TZR). Without it those elements are
// ORA-01821, as for a DATE.
struct TimeExtra {
    int32_t nanos = 0;
    int precision = 6;       // digits FF shows
    bool zoned = false;      // TZH/TZM/TZR allowed
    int offsetMinutes = 0;
    uint8_t region = 0;      // datetime.h's regions; 0 shows the offset
    bool zoneGiven = false;  // after parsing: the text named a zone
};
std::string formatDate(DateTime d, std::string_view fmt, const TimeExtra* extra);
DateTime parseDate(std::string_view text, std::string_view fmt, TimeExtra* extra);

// TO_CHAR(number, fmt): 9 0 , . G D $ L S (leading or trailing) MI PR B V
// EEEE X (hexadecimal) RN FM; '#' fill when it does not fit.
std::string formatNumber(const Number& n, std::string_view fmt);
// TO_NUMBER(text[, fmt]): group separators and currency signs allowed;
// ORA-01722 when the text is no number.
Number parseNumber(std::string_view text, std::string_view fmt = {});

} // namespace sandbox::sql
