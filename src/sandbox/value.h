// value.h - the values the sandbox server computes with: Oracle NUMBER as a
// decimal, DATE, character strings, BOOLEAN (PL/SQL only), RAW bytes, NULL,
// and the TIMESTAMP and INTERVAL types of temporal.h.
#pragma once

#include "sandbox/temporal.h"

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace sandbox {

__extension__ typedef __int128 Int128;  // GCC/Clang built-in, 38 decimal digits

// Oracle NUMBER: a decimal coefficient times a power of ten. As Oracle's, it
// holds 20 base-100 digits counted from the decimal point: 40 significant
// decimal digits, or 39 when the leading base-100 digit has only one.
// Arithmetic is exact where the result fits; division and results that do
// not fit are rounded to those digits. Operations that Oracle rejects throw
// OraError (division by zero: ORA-01476).
class Number {
public:
    Number() = default;                     // zero
    static Number fromInt(int64_t v);
    static Number fromDouble(double v);      // shortest decimal that round-trips
    // Parses Oracle's numeric literal forms: "12", "-1.5", ".5", "1e3", " 7 ".
    // Empty or malformed text gives nullopt (callers raise ORA-01722 / ORA-06502).
    static std::optional<Number> parse(std::string_view text);

    // Oracle's text-minimum form: "10", "1.5", ".5", "-.5", "0".
    std::string toString() const;
    double toDouble() const;
    bool isInteger() const;
    // The value when it is an integer that fits; nullopt otherwise.
    std::optional<int64_t> toInt64() const;
    bool isZero() const { return (coef_[0] | coef_[1] | coef_[2]) == 0; }
    bool isNegative() const { return static_cast<int64_t>(coef_[2]) < 0; }

    Number operator-() const;
    friend Number operator+(const Number& a, const Number& b);
    friend Number operator-(const Number& a, const Number& b);
    friend Number operator*(const Number& a, const Number& b);
    friend Number operator/(const Number& a, const Number& b);   // ORA-01476 on zero
    friend bool operator==(const Number& a, const Number& b);
    friend std::strong_ordering operator<=>(const Number& a, const Number& b);

    // The value as coefficient * 10^exponent, the coefficient holding no
    // trailing zeros (zero: 0 * 10^0). fromParts normalizes, rounding to
    // NUMBER's digits.
    static Number fromParts(Int128 coefficient, int exponent);
    // The coefficient when it fits in 128 bits (up to 38 digits always do).
    std::optional<Int128> smallCoefficient() const;
    // The decimal digits of the coefficient's magnitude ("0" for zero).
    std::string coefficientDigits() const;
    int exponent() const { return exp_; }

    Number mod(const Number& d) const;       // Oracle MOD: a - d*TRUNC(a/d); MOD(a,0) = a
    Number round(int places = 0) const;      // half away from zero
    Number trunc(int places = 0) const;
    Number floor() const;
    Number ceil() const;
    Number abs() const;
    int sign() const;

private:
    friend struct NumberOps;

    // value = coef_ * 10^exp_; the coefficient in two's complement, least
    // significant 64 bits first (three words hold 40 digits and keep the
    // value as small as a string).
    uint64_t coef_[3] = {0, 0, 0};
    int exp_ = 0;
};

// Oracle DATE: a calendar date and time to the second, no time zone.
struct DateTime {
    int64_t seconds = 0;  // seconds since 0001-01-01 00:00:00 (proleptic Gregorian)

    static DateTime fromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    void toParts(int& year, int& month, int& day, int& hour, int& minute, int& second) const;
    static DateTime now();  // local time of the machine, as SYSDATE
    // Default NLS form DD-MON-RR ("05-JAN-24").
    std::string toString() const;
    friend auto operator<=>(const DateTime&, const DateTime&) = default;
};

// A value as the server passes it around. The empty string is never stored:
// Oracle treats '' as NULL, and Value::string("") yields NULL.
class Value {
public:
    enum class Kind {
        Null, Number, String, Date, Boolean,
        Raw,
        Timestamp, TimestampTz, IntervalDS, IntervalYM,
    };

    Value() = default;  // NULL
    static Value null() { return Value(); }
    static Value number(const Number& n) { Value v; v.v_ = n; return v; }
    static Value integer(int64_t i) { return number(Number::fromInt(i)); }
    static Value string(std::string s) { Value v; if (!s.empty()) v.v_ = std::move(s); return v; }
    static Value date(DateTime d) { Value v; v.v_ = d; return v; }
    static Value boolean(bool b) { Value v; v.v_ = b; return v; }
    // RAW bytes; as Oracle, a zero-length RAW is NULL.
    static Value raw(std::string bytes) { Value v; if (!bytes.empty()) v.v_ = RawBytes{std::move(bytes)}; return v; }
    static Value timestamp(Timestamp t) { Value v; v.v_ = t; return v; }
    static Value timestampTz(TimestampTz t) { Value v; v.v_ = t; return v; }
    static Value intervalDS(IntervalDS i) { Value v; v.v_ = i; return v; }
    static Value intervalYM(IntervalYM i) { Value v; v.v_ = i; return v; }

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool isNull() const { return kind() == Kind::Null; }

    const Number& asNumber() const { return std::get<Number>(v_); }
    const std::string& asString() const { return std::get<std::string>(v_); }
    DateTime asDate() const { return std::get<DateTime>(v_); }
    bool asBoolean() const { return std::get<bool>(v_); }
    const std::string& asRaw() const { return std::get<RawBytes>(v_).bytes; }
    const Timestamp& asTimestamp() const { return std::get<Timestamp>(v_); }
    const TimestampTz& asTimestampTz() const { return std::get<TimestampTz>(v_); }
    const IntervalDS& asIntervalDS() const { return std::get<IntervalDS>(v_); }
    const IntervalYM& asIntervalYM() const { return std::get<IntervalYM>(v_); }
    bool isTemporal() const { return kind() >= Kind::Timestamp && kind() <= Kind::IntervalYM; }

    // Implicit conversion to text as Oracle does it (NUMBER in text-minimum
    // form, DATE as DD-MON-RR, BOOLEAN as TRUE/FALSE, RAW as upper-case
    // hex); NULL gives "".
    std::string toText() const;
    // Implicit conversion to NUMBER; throws OraError ORA-06502 (character to
    // number conversion error) for text that is not a number. NULL gives nullopt.
    std::optional<Number> toNumber() const;

    friend bool operator==(const Value&, const Value&) = default;

private:
    struct RawBytes {
        std::string bytes;
        friend bool operator==(const RawBytes&, const RawBytes&) = default;
    };
    std::variant<std::monostate, Number, std::string, DateTime, bool,
                 RawBytes,
                 Timestamp, TimestampTz, IntervalDS, IntervalYM> v_;
};

// RAW bytes as Oracle shows them: two upper-case hex digits a byte.
std::string rawToHex(std::string_view bytes);
// Hex text as RAW bytes (HEXTORAW): an odd count of digits reads as if led by
// a 0; nullopt when a character is no hex digit (callers raise ORA-01465).
std::optional<std::string> hexToRaw(std::string_view hex);

} // namespace sandbox
