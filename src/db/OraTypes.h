// OraTypes: the direction and data type of a bind variable, and the typed
// value the data-access layer passes between statements and drivers.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

enum class TParamDirection { In, Out, InOut };

// Integer: a whole number; Number: Oracle NUMBER, carried as decimal text so
// no digit is lost; String: character data (VARCHAR2); Date: Oracle DATE,
// sent and returned with its century and time.
enum class TOraDataType { Integer, Number, String, Date };

namespace sandbox {
struct DateTime;
}

namespace db {

// Oracle DATE: a calendar date with its century and the time to the second.
struct OraDate {
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;

    // Oracle's default display form DD-MON-RR ("05-JAN-24").
    std::string ToString() const;
    // "YYYY-MM-DD HH24:MI:SS", the whole value.
    std::string ToIsoString() const;
    // Reads the form ToIsoString writes, the time optional ("2024-01-05",
    // "-0044-03-15 12:00:00"); nullopt for any other text. The fields are
    // not checked against the calendar here (BindDate does).
    static std::optional<OraDate> FromIsoString(const std::string& text);
    friend bool operator==(const OraDate&, const OraDate&) = default;
};

// A value as it crosses the driver boundary: NULL, a string, a NUMBER as
// exact decimal text in Oracle's text-minimum form ("1.5", ".5"), an integer,
// or a DATE. Besides the typed accessors it reads as an optional text, as the
// layer's values always did: NULL has no value, anything else its Oracle text
// (a DATE as DD-MON-RR), so callers that only want text need not care.
class OraValue {
public:
    enum class Kind { Null, String, Number, Integer, Date };

    OraValue() = default;   // NULL
    OraValue(std::nullopt_t) {}
    OraValue(std::string text) : kind_(Kind::String), text_(std::move(text)) {}
    OraValue(const char* text) : OraValue(std::string(text)) {}
    OraValue(const std::optional<std::string>& text);

    // `decimal` must already be a number's text (drivers and TOraParam check it).
    static OraValue Number(std::string decimal);
    static OraValue Integer(int64_t value);
    static OraValue Date(const OraDate& date);

    Kind kind() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::Null; }
    // The integer of an Integer value; nullopt for any other kind.
    std::optional<int64_t> AsInt64() const;
    // The date of a Date value; nullopt for any other kind.
    std::optional<OraDate> AsDate() const;

    // The optional-text view.
    bool has_value() const { return kind_ != Kind::Null; }
    explicit operator bool() const { return has_value(); }
    const std::string& operator*() const { return text_; }
    const std::string* operator->() const { return &text_; }
    // Throws std::bad_optional_access for NULL.
    const std::string& value() const;
    std::string value_or(const std::string& otherwise) const { return has_value() ? text_ : otherwise; }
    void reset() { *this = OraValue(); }
    operator std::optional<std::string>() const;

    // Equal when both are NULL, or both have the same text (and, when both
    // are dates, the same date and time).
    friend bool operator==(const OraValue& a, const OraValue& b);
    friend bool operator==(const OraValue& a, const std::optional<std::string>& b) { return a == OraValue(b); }
    friend bool operator==(const OraValue& a, const std::string& b) { return a.has_value() && a.text_ == b; }
    friend bool operator==(const OraValue& a, const char* b) { return a.has_value() && a.text_ == b; }
    friend bool operator==(const OraValue& a, std::nullopt_t) { return a.IsNull(); }

private:
    static int64_t pack(const OraDate& date);
    static OraDate unpack(int64_t packed);

    Kind kind_ = Kind::Null;
    std::string text_;
    int64_t packed_ = 0;   // an Integer's value, a Date's fields (pack)
};

// Between the layer's dates and the calendar the sandbox server and the OCI
// DATE bytes share.
OraDate DateFromDateTime(const sandbox::DateTime& date);
sandbox::DateTime DateTimeOf(const OraDate& date);

// The value an integer bind receives for the decimal a server returned: a
// fraction is rounded half away from zero, as Oracle converts NUMBER to an
// integer host variable; a whole number past 64 bits stays a NUMBER. Text
// that is no number is kept as text.
OraValue IntegerFromDecimal(const std::string& decimal);

// For test messages: NULL, or the kind and text.
void PrintTo(const OraValue& value, std::ostream* out);

const char* DirectionName(TParamDirection direction);   // "IN", "OUT", "IN/OUT"
const char* DataTypeName(TOraDataType type);            // "INTEGER", "NUMBER", "STRING", "DATE"

} // namespace db
