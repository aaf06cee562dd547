// cast_raw_test.cpp - CAST's targets as the shared conversion reads them, and
// RAW columns: stored bytes that sort and compare as bytes, text written to
// them read as hex, binds from a client as hex text, files from before RAW
// had its own storage.
#include "sandbox/sql/library_cast.h"
#include "sandbox_test_util.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

namespace sandbox::test {

namespace {

int errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const OraError& e) {
        return e.code();
    }
    return 0;
}

} // namespace

TEST(CastTarget, ConstraintsAndNames)
{
    using sql::castTarget;
    using K = sql::CastTarget::Kind;
    struct Case {
        const char* name;
        int p, s;
        int error;       // 0: a target; -1: no CAST target; else the ORA- number
        K kind;
        int precision, scale;
    };
    const int none = sql::kNoCastScale;
    const Case cases[] = {
        {"NUMBER", -1, none, 0, K::Number, -1, none},
        {"NUMBER", 5, none, 0, K::Number, 5, 0},
        {"NUMBER", 5, -2, 0, K::Number, 5, -2},
        {"INTEGER", -1, none, 0, K::Number, 38, 0},
        {"DECIMAL", -1, none, 0, K::Number, 38, 0},
        {"FLOAT", 10, none, 0, K::Number, -1, none},
        {"NUMBER", 39, none, 1727, K::Number, 0, 0},
        {"NUMBER", 5, 128, 1728, K::Number, 0, 0},
        {"VARCHAR2", 10, none, 0, K::Varchar2, 10, none},
        {"CHAR", -1, none, 0, K::Char, 1, none},
        {"CLOB", -1, none, 0, K::Varchar2, -1, none},
        {"VARCHAR2", 40000, none, 910, K::Varchar2, 0, 0},
        {"RAW", 16, none, 0, K::Raw, 16, none},
        {"LONG RAW", -1, none, 0, K::Raw, -1, none},
        {"DATE", -1, none, 0, K::Date, -1, none},
        {"BINARY_DOUBLE", -1, none, 0, K::BinaryDouble, -1, none},
        {"INTERVAL", -1, none, -1, K::Number, 0, 0},
        {"T_LIST", -1, none, -1, K::Number, 0, 0},
    };
    for (const Case& c : cases) {
        std::optional<sql::CastTarget> t;
        int error = errorOf([&] { t = castTarget(c.name, c.p, c.s); });
        if (c.error > 0) {
            EXPECT_EQ(error, c.error) << c.name;
            continue;
        }
        ASSERT_EQ(error, 0) << c.name;
        ASSERT_EQ(t.has_value(), c.error == 0) << c.name;
        if (!t) continue;
        EXPECT_EQ(t->kind, c.kind) << c.name;
        EXPECT_EQ(t->precision, c.precision) << c.name << "(" << c.p << ")";
        EXPECT_EQ(t->scale, c.scale) << c.name << "(" << c.p << ")";
    }
}

// Targets CAST cannot convert to are refused where the statement is compiled.
TEST_F(DemoServer, CastRefusesTargetsItHasNot)
{
    const std::pair<const char*, const char*> cases[] = {
        {"select cast(1 as varchar2) from dual", "ORA-00906"},
        {"select cast('0A' as raw) from dual", "ORA-00906"},
        {"select cast('0A' as blob) from dual", "ORA-03001: unimplemented feature: CAST AS BLOB"},
        {"select cast(1 as interval day to second) from dual",
         "ORA-00932: inconsistent datatypes: expected INTERVAL DAY TO SECOND got NUMBER"},
        {"select cast(1 as no_such_type) from dual", "ORA-00902"},
        {"select cast(1 as number(39)) from dual", "ORA-01727"},
        {"select cast(1 as number(5,) from dual", "ORA-"},
        {"begin dbms_output.put_line(cast(1 as boolean)); end;", "PLS-00999: implementation restriction"},
        {"declare r raw(2); n number; begin n := r; end;", "PLS-00382"},
    };
    for (const auto& [statement, error] : cases) {
        std::string message;
        try {
            exec(*demo, statement);
        } catch (const OraError& e) {
            message = e.what();
        }
        EXPECT_NE(message.find(error), std::string::npos) << statement << " gave: " << message;
    }
}

TEST(RawValue, HexBothWays)
{
    EXPECT_EQ(rawToHex(std::string("\x0a\xff\x00", 3)), "0AFF00");
    EXPECT_EQ(hexToRaw("0aFf00"), std::string("\x0a\xff\x00", 3));
    EXPECT_EQ(hexToRaw("abc"), std::string("\x0a\xbc", 2));   // an odd count reads as if led by 0
    EXPECT_FALSE(hexToRaw("0g").has_value());
    EXPECT_TRUE(Value::raw("").isNull());
    EXPECT_EQ(Value::raw("\x01\x02").toText(), "0102");
}

TEST_F(DemoServer, RawColumnsHoldBytes)
{
    exec(*demo, "create table rw (id number, r raw(4))");
    exec(*demo, "insert into rw values (1, hextoraw('0A0B'))");
    exec(*demo, "insert into rw values (2, '0a')");            // text is read as hex
    exec(*demo, "insert into rw values (3, hextoraw('ff'))");
    exec(*demo, "insert into rw values (4, '0012')");          // no integer 12
    // A client binds a RAW as hex text.
    exec(*demo, "insert into rw values (5, :r)", {bind("R", Value::string("0A0B0C"))});
    EXPECT_EQ(query(*demo, "select id, r, length(r) from rw order by r"),
              (Rows{{"4", "0012", "2"}, {"2", "0A", "1"}, {"1", "0A0B", "2"}, {"5", "0A0B0C", "3"}, {"3", "FF", "1"}}));
    EXPECT_EQ(scalar(*demo, "select count(*) from rw where r > hextoraw('0A0B')"), "2");
    EXPECT_EQ(scalar(*demo, "select id from rw where r = hextoraw('0a0b')"), "1");
    EXPECT_EQ(errorOf([&] { exec(*demo, "insert into rw values (6, 'xyz')"); }), 1465);
    EXPECT_EQ(errorOf([&] { exec(*demo, "insert into rw values (7, hextoraw('0102030405'))"); }), 12899);
    EXPECT_EQ(query(*demo, "select data_type, data_length from user_tab_columns where table_name = 'RW' "
                           "order by column_id"),
              (Rows{{"NUMBER", "22"}, {"RAW", "4"}}));
    // A RAW fetched keeps its kind.
    std::vector<BindVar> none;
    ExecResult r = demo->execute("select r from rw where id = 1", none);
    std::vector<Value> row;
    ASSERT_TRUE(r.cursor && r.cursor->fetch(row));
    EXPECT_EQ(row[0].kind(), Value::Kind::Raw);
    EXPECT_EQ(row[0].asRaw(), std::string("\x0a\x0b", 2));
}

TEST(SandboxFile, RawColumnsWrittenAsHexTextBeforeStillRead)
{
    std::string path = "/tmp/tarnel-oldraw-" + std::to_string(getpid()) + ".db";
    auto removeFile = [&] {
        for (const char* suffix : {"", "-wal", "-shm"}) std::remove((path + suffix).c_str());
    };
    removeFile();
    {
        auto server = openSandbox(path);
        exec(*server->logon("DEMO", "demo"), "create table old_raw (id number, r raw(8))");
    }
    // Before RAW had its own storage, a RAW column kept the hex text it was given.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db,
                           "DROP TRIGGER \"DEMO.OLD_RAW/convert/INSERT\";"
                           "DROP TRIGGER \"DEMO.OLD_RAW/check/INSERT\";"
                           "INSERT INTO \"DEMO.OLD_RAW\" (R) VALUES ('0A0B');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
    {
        auto server = openSandbox(path);
        auto s = server->logon("DEMO", "demo");
        std::vector<BindVar> none;
        ExecResult r = s->execute("select r from old_raw", none);
        std::vector<Value> row;
        ASSERT_TRUE(r.cursor && r.cursor->fetch(row));
        EXPECT_EQ(row[0].kind(), Value::Kind::Raw);
        EXPECT_EQ(row[0].toText(), "0A0B");
    }
    removeFile();
}

} // namespace sandbox::test
