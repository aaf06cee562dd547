// temporal.h - the plain data of Oracle's TIMESTAMP, TIMESTAMP WITH TIME ZONE
// and INTERVAL values. The arithmetic, text forms and checks are datetime.h's;
// these stay trivially copyable so that values copy as bytes.
#pragma once

#include <cstdint>

namespace sandbox {

// TIMESTAMP[(p)]: a wall-clock time to the nanosecond, no time zone.
// TIMESTAMP WITH LOCAL TIME ZONE is held the same way.
struct Timestamp {
    int64_t seconds = 0;    // as DateTime::seconds: since 0001-01-01 00:00:00
    int32_t nanos = 0;      // 0 .. 999'999'999
    uint8_t precision = 6;  // fractional digits kept and shown, 0 .. 9
    friend bool operator==(const Timestamp&, const Timestamp&) = default;
};

// TIMESTAMP[(p)] WITH TIME ZONE: the wall clock in its zone, and the zone.
struct TimestampTz {
    Timestamp local;
    int16_t offsetMinutes = 0;  // the zone's offset from UTC
    uint8_t region = 0;         // 0: shown as the offset; else a named region (datetime.h)
    friend bool operator==(const TimestampTz&, const TimestampTz&) = default;
};

// INTERVAL DAY[(lead)] TO SECOND[(frac)]: seconds and nanoseconds carry the
// same sign.
struct IntervalDS {
    int64_t seconds = 0;
    int32_t nanos = 0;
    uint8_t lead = 2;  // digits of the day field
    uint8_t frac = 6;  // fractional digits of the second field
    friend bool operator==(const IntervalDS&, const IntervalDS&) = default;
};

// INTERVAL YEAR[(lead)] TO MONTH.
struct IntervalYM {
    int64_t months = 0;
    uint8_t lead = 2;  // digits of the year field
    friend bool operator==(const IntervalYM&, const IntervalYM&) = default;
};

} // namespace sandbox
