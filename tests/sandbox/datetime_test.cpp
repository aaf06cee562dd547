// datetime_test.cpp - TIMESTAMP, TIMESTAMP WITH TIME ZONE and INTERVAL values:
// literals and their errors, text forms, calendar arithmetic on leap years
// and month ends, precision rounding, zones across midnight, the stored
// text's order, and columns of a file an earlier sandbox wrote.
#include "sandbox/datetime.h"
#include "sandbox/sql/library.h"
#include "sandbox/sql/library_datetime.h"
#include "sandbox_test_util.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace sandbox::test {

namespace {

using K = Value::Kind;

// "TS:text" TIMESTAMP literal, "DS:text" INTERVAL DAY TO SECOND, "YM:text"
// INTERVAL YEAR TO MONTH, "D:YYYY-MM-DD HH:MI:SS" DATE, "N:x" NUMBER.
Value make(const std::string& spec)
{
    std::string kind = spec.substr(0, spec.find(':')), text = spec.substr(spec.find(':') + 1);
    if (kind == "TS") return dt::timestampLiteral(text);
    if (kind == "DS") return dt::intervalLiteral(text, dt::Qualifier{dt::Field::Day, dt::Field::Second, 9, 9});
    if (kind == "YM") return dt::intervalLiteral(text, dt::Qualifier{dt::Field::Year, dt::Field::Month, 9, 0});
    if (kind == "D") return Value::date(*sql::parseStoredDate(text));
    return Value::number(*Number::parse(text));
}

// The value's text; a DATE with its time; an error as "ORA-nnnnn".
template <typename F>
std::string outcome(F f)
{
    try {
        Value v = f();
        return v.kind() == K::Date ? sql::storedDate(v.asDate()) : v.toText();
    } catch (const OraError& e) {
        return oraCode(e.code());
    }
}

struct LiteralCase {
    const char* text;
    dt::Qualifier q;   // from == to == Second with lead 0: a TIMESTAMP literal
    const char* expected;
};

constexpr dt::Qualifier kStamp{dt::Field::Second, dt::Field::Second, 0, 0};
constexpr dt::Qualifier kDayToSecond{dt::Field::Day, dt::Field::Second, 2, 6};
constexpr dt::Qualifier kYearToMonth{dt::Field::Year, dt::Field::Month, 2, 0};

} // namespace

class Literals : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(Literals, ReadAndShowAsOracle)
{
    const LiteralCase& c = GetParam();
    bool stamp = c.q.lead == 0;
    EXPECT_EQ(outcome([&] { return stamp ? dt::timestampLiteral(c.text) : dt::intervalLiteral(c.text, c.q); }),
              c.expected)
        << c.text;
}

INSTANTIATE_TEST_SUITE_P(Cases, Literals, ::testing::Values(
    LiteralCase{"2024-01-05 10:20:30.123", kStamp, "05-JAN-24 10.20.30.123000000 AM"},
    LiteralCase{"2024-02-29 00:00:00", kStamp, "29-FEB-24 12.00.00.000000000 AM"},
    LiteralCase{"2024-01-05", kStamp, "05-JAN-24 12.00.00.000000000 AM"},
    LiteralCase{"1999-12-31 23:59:59.999999999 +05:30", kStamp, "31-DEC-99 11.59.59.999999999 PM +05:30"},
    LiteralCase{"1999-04-15 8:00:00 -8:00", kStamp, "15-APR-99 08.00.00.000000000 AM -08:00"},
    LiteralCase{"2024-01-05 10:20:30 utc", kStamp, "05-JAN-24 10.20.30.000000000 AM UTC"},
    LiteralCase{"2024-13-01 00:00:00", kStamp, "ORA-01843"},
    LiteralCase{"2023-02-29 00:00:00", kStamp, "ORA-01839"},
    LiteralCase{"2024-01-32 00:00:00", kStamp, "ORA-01847"},
    LiteralCase{"2024-01-01 24:00:00", kStamp, "ORA-01850"},
    LiteralCase{"2024-01-01 10:60:00", kStamp, "ORA-01851"},
    LiteralCase{"2024-01-01 10:00:60", kStamp, "ORA-01852"},
    LiteralCase{"2024/01/01", kStamp, "ORA-01861"},
    LiteralCase{"2024-01-01 10:00:00 +15:00", kStamp, "ORA-01874"},
    LiteralCase{"2024-01-01 10:00:00 +01:75", kStamp, "ORA-01875"},
    LiteralCase{"2024-01-01 10:00:00 Mars/Base", kStamp, "ORA-01882"},
    LiteralCase{"1 02:03:04.5", kDayToSecond, "+01 02:03:04.500000"},
    LiteralCase{"-1 02:03:04.5", kDayToSecond, "-01 02:03:04.500000"},
    LiteralCase{"1 02:03:04.1234567", kDayToSecond, "+01 02:03:04.123457"},   // rounded to SECOND(6)
    LiteralCase{"90", dt::Qualifier{dt::Field::Minute, dt::Field::Minute, 2, 6}, "+00 01:30:00"},
    LiteralCase{"5", dt::Qualifier{dt::Field::Day, dt::Field::Day, 2, 6}, "+05 00:00:00"},
    LiteralCase{"100", dt::Qualifier{dt::Field::Day, dt::Field::Day, 3, 6}, "+100 00:00:00"},
    LiteralCase{"100", dt::Qualifier{dt::Field::Day, dt::Field::Day, 2, 6}, "ORA-01873"},
    LiteralCase{"12:30", dt::Qualifier{dt::Field::Hour, dt::Field::Minute, 2, 6}, "+00 12:30:00"},
    LiteralCase{"1 25:00:00", kDayToSecond, "ORA-01850"},
    LiteralCase{"1 02:60:00", kDayToSecond, "ORA-01851"},
    LiteralCase{"1 02:03", kDayToSecond, "ORA-01867"},
    LiteralCase{"abc", kDayToSecond, "ORA-01867"},
    LiteralCase{"1-2", kYearToMonth, "+01-02"},
    LiteralCase{"-1-2", kYearToMonth, "-01-02"},
    LiteralCase{"3", dt::Qualifier{dt::Field::Year, dt::Field::Year, 2, 0}, "+03-00"},
    LiteralCase{"1-12", kYearToMonth, "ORA-01843"},
    LiteralCase{"123-0", kYearToMonth, "ORA-01873"}));

struct ArithCase {
    const char* a;
    char op;
    const char* b;
    const char* expected;
};

class Arithmetic : public ::testing::TestWithParam<ArithCase> {};

TEST_P(Arithmetic, FollowsOraclesCalendar)
{
    const ArithCase& c = GetParam();
    EXPECT_EQ(outcome([&] { return *dt::arithmetic(c.op, make(c.a), make(c.b)); }), c.expected)
        << c.a << " " << c.op << " " << c.b;
}

INSTANTIATE_TEST_SUITE_P(Cases, Arithmetic, ::testing::Values(
    // Month ends and leap years: the day is kept, or the month has no such day.
    ArithCase{"TS:2024-01-31 10:00:00", '+', "YM:0-1", "ORA-01839"},
    ArithCase{"TS:2024-01-30 10:00:00", '+', "YM:0-1", "ORA-01839"},
    ArithCase{"TS:2024-01-29 10:00:00", '+', "YM:0-1", "29-FEB-24 10.00.00.000000000 AM"},
    ArithCase{"TS:2024-02-29 00:00:00", '+', "YM:1-0", "ORA-01839"},
    ArithCase{"TS:2024-02-29 00:00:00", '+', "YM:4-0", "29-FEB-28 12.00.00.000000000 AM"},
    ArithCase{"TS:2024-03-31 00:00:00", '-', "YM:0-1", "ORA-01839"},
    ArithCase{"D:2024-01-31 00:00:00", '+', "YM:0-1", "ORA-01839"},
    ArithCase{"D:2024-01-30 00:00:00", '+', "DS:1 12:00:00", "2024-01-31 12:00:00"},
    ArithCase{"D:2024-01-30 00:00:00", '+', "DS:0 00:00:00.9", "2024-01-30 00:00:00"},   // a DATE keeps whole seconds
    ArithCase{"TS:2023-12-31 23:59:59.5", '+', "DS:0 00:00:00.5", "01-JAN-24 12.00.00.000000000 AM"},
    ArithCase{"TS:2024-03-01 00:00:00", '-', "TS:2024-02-28 12:00:00", "+000000001 12:00:00.000000000"},
    ArithCase{"TS:2023-03-01 00:00:00", '-', "TS:2023-02-28 00:00:00", "+000000001 00:00:00.000000000"},
    ArithCase{"TS:2024-01-01 00:00:00", '-', "TS:2024-01-01 00:00:00.25", "-000000000 00:00:00.250000000"},
    ArithCase{"D:2024-01-02 00:00:00", '-', "TS:2024-01-01 12:00:00", "+000000000 12:00:00.000000000"},
    // Zones: instants compared in UTC, arithmetic on the zone's wall clock.
    ArithCase{"TS:2024-01-05 23:30:00 -05:00", '-', "TS:2024-01-06 04:00:00 +00:00", "+000000000 00:30:00.000000000"},
    ArithCase{"TS:2024-01-05 23:30:00 -05:00", '+', "DS:0 01:00:00", "06-JAN-24 12.30.00.000000000 AM -05:00"},
    ArithCase{"TS:2024-01-06 00:30:00 +05:30", '-', "TS:2024-01-05 19:00:00 UTC", "+000000000 00:00:00.000000000"},
    // Intervals with intervals and numbers.
    ArithCase{"DS:1 00:00:00", '-', "DS:2 12:00:00", "-000000001 12:00:00.000000000"},
    ArithCase{"DS:0 01:00:00", '*', "N:1.5", "+000000000 01:30:00.000000000"},
    ArithCase{"N:2", '*', "DS:0 00:00:01.25", "+000000000 00:00:02.500000000"},
    ArithCase{"DS:1 00:00:00", '/', "N:3", "+000000000 08:00:00.000000000"},
    ArithCase{"DS:0 00:00:01", '/', "N:3", "+000000000 00:00:00.333333333"},
    ArithCase{"DS:1 00:00:00", '/', "N:0", "ORA-01476"},
    ArithCase{"YM:1-0", '*', "N:1.5", "+000000001-06"},
    ArithCase{"YM:1-1", '-', "YM:2-0", "-000000000-11"},
    ArithCase{"DS:1 00:00:00", '+', "TS:2024-01-01 00:00:00", "02-JAN-24 12.00.00.000000000 AM"},
    // What Oracle does not combine.
    ArithCase{"TS:2024-01-01 00:00:00", '+', "TS:2024-01-01 00:00:00", "ORA-30081"},
    ArithCase{"DS:1 00:00:00", '+', "YM:1-0", "ORA-30081"},
    ArithCase{"DS:1 00:00:00", '-', "TS:2024-01-01 00:00:00", "ORA-30081"},
    ArithCase{"TS:2024-01-01 00:00:00", '*', "N:2", "ORA-00932"},
    ArithCase{"N:2", '/', "DS:1 00:00:00", "ORA-00932"},
    // A TIMESTAMP plus days is DATE arithmetic.
    ArithCase{"TS:2024-01-01 10:00:00.7", '+', "N:1.5", "2024-01-02 22:00:00"}));

TEST(Datetime, ComparesInstantsInUtcAndIntervalsByLength)
{
    EXPECT_EQ(dt::compare(make("TS:2024-01-05 23:30:00 -05:00"), make("TS:2024-01-06 04:30:00 UTC")), 0);
    EXPECT_EQ(dt::compare(make("TS:2024-01-05 23:30:00 -05:00"), make("TS:2024-01-06 05:30:00 +00:00")), -1);
    EXPECT_EQ(dt::compare(make("TS:2024-01-05 23:30:00 -05:00"), make("TS:2024-01-06 00:30:00 +00:00")), 1);
    EXPECT_EQ(dt::compare(make("DS:-1 00:00:00"), make("DS:0 00:00:00.000000001")), -1);
    EXPECT_EQ(dt::compare(make("YM:1-0"), Value::intervalYM(IntervalYM{12, 9})), 0);
    EXPECT_EQ(outcome([&] { return Value::integer(*dt::compare(make("DS:1 00:00:00"), make("YM:1-0"))); }), "ORA-00932");
    EXPECT_FALSE(dt::compare(make("N:1"), make("N:2")));
}

TEST(Datetime, RoundsFractionsToTheDeclaredPrecision)
{
    sql::TemporalType ts3{K::Timestamp, 3, 2, false};
    EXPECT_EQ(sql::toTemporal(make("TS:2024-01-05 10:20:30.1234"), ts3).toText(), "05-JAN-24 10.20.30.123 AM");
    EXPECT_EQ(sql::toTemporal(make("TS:2024-01-05 10:20:30.1235"), ts3).toText(), "05-JAN-24 10.20.30.124 AM");
    // The carry crosses midnight and the year.
    EXPECT_EQ(sql::toTemporal(make("TS:2023-12-31 23:59:59.9996"), ts3).toText(), "01-JAN-24 12.00.00.000 AM");
    sql::TemporalType ds2{K::IntervalDS, 2, 2, false};
    EXPECT_EQ(sql::toTemporal(make("DS:-0 00:00:01.005"), ds2).toText(), "-00 00:00:01.01");
    EXPECT_EQ(outcome([&] { return sql::toTemporal(make("DS:100 00:00:00"), ds2); }), "ORA-01873");
    sql::TemporalType tz0{K::TimestampTz, 0, 2, false};
    EXPECT_EQ(sql::toTemporal(make("TS:2024-01-05 10:20:30.5 +02:00"), tz0).toText(), "05-JAN-24 10.20.31 AM +02:00");
}

TEST(Datetime, StoredTextSortsAsTheValuesAndReadsBack)
{
    std::vector<std::vector<Value>> ordered = {
        {make("TS:0001-01-01 00:00:00"), make("TS:2024-01-05 10:20:30"), make("TS:2024-01-05 10:20:30.1"),
         make("TS:2024-01-05 10:20:30.12"), make("TS:2024-01-05 10:20:30.2"), make("TS:9999-12-31 23:59:59.999999999")},
        {make("TS:2024-01-05 10:00:00 +05:30"), make("TS:2024-01-05 05:00:00 UTC"), make("TS:2024-01-05 01:00:00 -05:00")},
        {make("DS:-100 00:00:00"), make("DS:-1 00:00:00"), make("DS:-0 00:00:00.5"), make("DS:0 00:00:00"),
         make("DS:0 00:00:00.000000001"), make("DS:99 23:59:59")},
        {make("YM:-100-0"), make("YM:-0-1"), make("YM:0-0"), make("YM:1-11"), make("YM:12-0")},
    };
    for (const auto& values : ordered) {
        for (size_t i = 0; i < values.size(); ++i) {
            std::string text = dt::storedText(values[i]);
            std::optional<Value> back = dt::parseStored(text);
            ASSERT_TRUE(back) << text;
            EXPECT_EQ(dt::compare(*back, values[i]), 0) << text;
            if (i > 0) {
                EXPECT_LT(dt::storedText(values[i - 1]), text);
            }
        }
    }
    EXPECT_FALSE(dt::parseStored("2024-01-05 10:20:30.123"));   // TO_CHAR's text stays text
    EXPECT_FALSE(dt::parseStored("#DSP12"));
}

TEST(Datetime, ExtractsFieldsAsOracle)
{
    auto extract = [](const char* field, const std::string& v) {
        return outcome([&] { return sql::fnExtract({Value::string(field), make(v)}); });
    };
    EXPECT_EQ(extract("SECOND", "TS:2024-01-05 10:20:30.25"), "30.25");
    EXPECT_EQ(extract("HOUR", "TS:2024-01-05 01:20:30 +02:00"), "23");   // in UTC
    EXPECT_EQ(extract("DAY", "TS:2024-01-05 01:20:30 +02:00"), "4");
    EXPECT_EQ(extract("TIMEZONE_HOUR", "TS:2024-01-05 01:20:30 -05:30"), "-5");
    EXPECT_EQ(extract("TIMEZONE_MINUTE", "TS:2024-01-05 01:20:30 -05:30"), "-30");
    EXPECT_EQ(extract("TIMEZONE_HOUR", "TS:2024-01-05 01:20:30"), "ORA-30076");
    EXPECT_EQ(extract("HOUR", "D:2024-01-05 01:20:30"), "ORA-30076");
    EXPECT_EQ(extract("YEAR", "D:2024-01-05 01:20:30"), "2024");
    EXPECT_EQ(extract("DAY", "DS:-3 04:05:06.5"), "-3");
    EXPECT_EQ(extract("SECOND", "DS:-3 04:05:06.5"), "-6.5");
    EXPECT_EQ(extract("MONTH", "YM:1-11"), "11");
    EXPECT_EQ(extract("YEAR", "DS:1 00:00:00"), "ORA-30076");
}

TEST(Datetime, FormatsAndParsesFractionsAndZones)
{
    auto toChar = [](const std::string& v, const char* fmt) {
        return outcome([&] { return sql::fnToChar({make(v), Value::string(fmt)}); });
    };
    EXPECT_EQ(toChar("TS:2024-01-05 13:20:30.123456", "YYYY-MM-DD HH24:MI:SS.FF3"), "2024-01-05 13:20:30.123");
    EXPECT_EQ(toChar("TS:2024-01-05 13:20:30.123456", "HH:MI:SSXFF AM"), "01:20:30.123456000 PM");
    EXPECT_EQ(toChar("TS:2024-01-05 13:20:30 -03:30", "TZH:TZM TZR"), "-03:30 -03:30");
    EXPECT_EQ(toChar("TS:2024-01-05 13:20:30", "TZH"), "ORA-01821");
    EXPECT_EQ(toChar("DS:1 02:03:04", "whatever"), "+000000001 02:03:04.000000000");
    auto toTs = [](const char* text, const char* fmt) {
        return outcome([&] { return sql::fnToTimestampTz({Value::string(text), Value::string(fmt)}); });
    };
    EXPECT_EQ(toTs("2024-01-05 10:20:30.5 +05:30", "YYYY-MM-DD HH24:MI:SS.FF TZH:TZM"),
              "05-JAN-24 10.20.30.500000000 AM +05:30");
    EXPECT_EQ(toTs("2024-01-05 10:20:30 GMT", "YYYY-MM-DD HH24:MI:SS TZR"), "05-JAN-24 10.20.30.000000000 AM GMT");
    EXPECT_EQ(outcome([&] { return sql::fnToTimestamp({Value::string("05-JAN-24 10.20.30.25 PM")}); }),
              "05-JAN-24 10.20.30.250000000 PM");
    EXPECT_EQ(outcome([&] { return sql::fnToDsInterval({Value::string("P1DT2H30M")}); }), "+000000001 02:30:00.000000000");
    EXPECT_EQ(outcome([&] { return sql::fnNumToYmInterval({make("N:1.5"), Value::string("YEAR")}); }), "+000000001-06");
    EXPECT_EQ(outcome([&] { return sql::fnNumToDsInterval({make("N:1"), Value::string("WEEK")}); }), "ORA-01760");
}

TEST_F(DemoServer, TimestampColumnsKeepTheirPrecisionAndSortByInstant)
{
    exec(*demo, "create table stamps (id number, ts timestamp(3), tz timestamp with time zone, "
                "ds interval day(3) to second(2), ym interval year to month)");
    exec(*demo, "insert into stamps values (1, timestamp '2024-01-05 10:20:30.12345', "
                "timestamp '2024-01-05 10:20:30 +05:30', interval '100 01:02:03.456' day(3) to second, "
                "interval '1-2' year to month)");
    exec(*demo, "insert into stamps values (2, timestamp '2023-01-05 10:20:30.5', timestamp '2024-01-05 06:00:00 UTC', "
                "interval '-1' hour, interval '-3' month)");
    exec(*demo, "insert into stamps (id, ts) values (3, '05-JAN-24 10.20.30.123 AM')");
    EXPECT_EQ(query(*demo, "select id, ts, ds, ym from stamps where id < 3 order by ts"),
              (Rows{{"2", "05-JAN-23 10.20.30.500 AM", "-000 01:00:00.00", "-00-03"},
                    {"1", "05-JAN-24 10.20.30.123 AM", "+100 01:02:03.46", "+01-02"}}));
    EXPECT_EQ(query(*demo, "select id from stamps where ts = timestamp '2024-01-05 10:20:30.123' order by id"),
              (Rows{{"1"}, {"3"}}));
    EXPECT_EQ(query(*demo, "select id from stamps where tz is not null order by tz desc"), (Rows{{"2"}, {"1"}}));
    EXPECT_EQ(query(*demo, "select id from stamps where ds > interval '0' second"), (Rows{{"1"}}));
    EXPECT_EQ(query(*demo, "select column_name, data_type, data_length from user_tab_columns "
                           "where table_name = 'STAMPS' order by column_id"),
              (Rows{{"ID", "NUMBER", "22"},
                    {"TS", "TIMESTAMP(3)", "11"},
                    {"TZ", "TIMESTAMP(6) WITH TIME ZONE", "13"},
                    {"DS", "INTERVAL DAY(3) TO SECOND(2)", "11"},
                    {"YM", "INTERVAL YEAR(2) TO MONTH", "5"}}));
    EXPECT_EQ(errorOf(*demo, "insert into stamps (id, ds) values (4, interval '1000' day(4))"), 1873);
    EXPECT_EQ(errorOf(*demo, "insert into stamps (id, ts) values (4, interval '1' day)"), 932);
}

TEST(SandboxFile, AnEarlierTimestampColumnReadsAsATimestamp)
{
    std::string path = "/tmp/tarnel-earlierstamps-" + std::to_string(getpid()) + ".db";
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((path + suffix).c_str());
    {
        auto server = openSandbox(path);
        auto s = server->logon("DEMO", "demo");
        exec(*s, "create table old_stamps (ts timestamp)");
        exec(*s, "insert into old_stamps values (timestamp '2024-01-05 10:20:30')");
    }
    // An earlier sandbox kept a TIMESTAMP column as DATE text, with a rule converting to DATE.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    std::vector<std::string> triggers;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'DEMO.OLD_STAMPS'", -1,
                       &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) triggers.push_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    for (const std::string& t : triggers)
        ASSERT_EQ(sqlite3_exec(db, ("DROP TRIGGER \"" + t + "\"").c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER \"DEMO.OLD_STAMPS/convert/INSERT\" AFTER INSERT ON \"DEMO.OLD_STAMPS\" "
                           "FOR EACH ROW WHEN typeof(NEW.\"TS\") = 'text' AND NEW.\"TS\" NOT GLOB "
                           "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]' BEGIN "
                           "UPDATE \"DEMO.OLD_STAMPS\" SET \"TS\" = ORA_TO_DATE(\"TS\") WHERE rowid = NEW.rowid; END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE \"DEMO.OLD_STAMPS\" SET TS = '2024-01-05 10:20:30'", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    {
        auto server = openSandbox(path);
        auto s = server->logon("DEMO", "demo");
        EXPECT_EQ(scalar(*s, "select ts from old_stamps"), "05-JAN-24 10.20.30.000000 AM");
        EXPECT_EQ(scalar(*s, "select to_char(ts + interval '0.5' second, 'HH24:MI:SS.FF2') from old_stamps"),
                  "10:20:30.50");
        exec(*s, "insert into old_stamps values (timestamp '2024-01-05 10:20:30.25')");
        EXPECT_EQ(query(*s, "select to_char(ts, 'FF2') from old_stamps order by ts"), (Rows{{"00"}, {"25"}}));
    }
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((path + suffix).c_str());
}

} // namespace sandbox::test
