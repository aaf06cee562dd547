// The data-access contract every driver keeps: logon, binds of every kind and
// direction, NULLs, long strings, exact numbers, many rows, errors and their
// texts, transactions, two sessions on two threads, and cancel.
#include "Drivers.h"

#include "db/OraError.h"
#include "db/OraSQL.h"
#include "db/SmartQuery.h"

#include <vector>

namespace {

using namespace std::chrono_literals;

class Conformance : public DriverTest {};

TEST_P(Conformance, WrongPasswordIsRefusedAndTheSessionConnectsAfterwards)
{
    TOraSession s;
    s.SetConnectPrompt(false);
    s.SetConnectString("demo/not_the_pw@" + ServerFor(GetParam()));
    UseStandInClient();
    try {
        s.Connect();
        FAIL();
    } catch (const EOraError& e) {
        EXPECT_EQ(e.ErrorCode(), 1017);
        EXPECT_EQ(e.Message(), "ORA-01017: invalid username/password; logon denied");
        EXPECT_EQ(e.Message().find("not_the_pw"), std::string::npos);
    }
    EXPECT_FALSE(s.Connected());
    s.SetPassword("demo");
    s.Connect();
    EXPECT_TRUE(s.Connected());
    s.Disconnect();
    EXPECT_EQ(s.Password(), "");   // forgotten at the disconnect
    s.SetPassword("demo");
    s.Connect();
    TSmartQuery q(&s);
    q.SQL().SetText("select user from dual");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsString(), "DEMO");
}

TEST_P(Conformance, QueryBindsOfEveryKindAndNull)
{
    auto s = logon();
    TSmartQuery q(s.get());
    q.SQL().SetText("select :i + 1 i, :n * 2 n, :s || '!' s, nvl(:z, 'null') z, :big big from dual");
    q.ParamByName("I").SetAsInteger(41);
    q.ParamByName("n").SetAsNumber("0.25");
    q.ParamByName("s").SetAsString("hi");
    q.ParamByName("big").SetAsNumber("-1234.5678");
    q.Open();
    ASSERT_EQ(q.FieldCount(), 5);
    EXPECT_EQ(q.FieldByName("i").AsString(), "42");
    EXPECT_EQ(q.FieldByName("I").DataType(), db::DriverColumn::Type::Number);
    EXPECT_EQ(q.FieldByName("n").AsString(), ".5");
    EXPECT_EQ(q.FieldByName("s").AsString(), "hi!");
    EXPECT_EQ(q.FieldByName("S").DataType(), db::DriverColumn::Type::String);
    EXPECT_EQ(q.FieldByName("z").AsString(), "null");
    EXPECT_EQ(q.FieldByName("big").AsString(), "-1234.5678");

    // A DATE reads as DD-MON-RR on both, whatever the client's NLS settings.
    q.Close();
    q.SQL().SetText("select to_date('2024-01-05 13:45:30', 'YYYY-MM-DD HH24:MI:SS') d from dual");
    q.Open();
    EXPECT_EQ(q.Fields(0).DataType(), db::DriverColumn::Type::Date);
    EXPECT_EQ(q.Fields(0).AsString(), "05-JAN-24");
}

TEST_P(Conformance, PlsqlBindsOfEveryKindAndDirection)
{
    auto s = logon();
    TOraSQL sql(s.get());
    sql.SQL().SetText("begin\n"
                      "  :i_out := :i_in * 2;\n"
                      "  :n_out := :n_in / 4;\n"
                      "  :s_io := :s_io || '!';\n"
                      "  :null_out := :null_in;\n"
                      "  :line# := 7;\n"
                      "  :frac := 2.5;\n"
                      "  :exact := :exact * 10;\n"
                      "end;");
    sql.Params().Clear();
    sql.Params().Add("i_in", TParamDirection::In, TOraDataType::Integer);
    sql.Params().Add("i_out", TParamDirection::Out, TOraDataType::Integer);
    sql.Params().Add("n_in", TParamDirection::In, TOraDataType::Number);
    sql.Params().Add("n_out", TParamDirection::Out, TOraDataType::Number);
    sql.Params().Add("s_io", TParamDirection::InOut, TOraDataType::String, 20);
    sql.Params().Add("null_in", TParamDirection::In, TOraDataType::String);
    sql.Params().Add("null_out", TParamDirection::Out, TOraDataType::String);
    sql.Params().Add("line#", TParamDirection::Out, TOraDataType::Integer);
    sql.Params().Add("frac", TParamDirection::Out, TOraDataType::Integer);
    sql.Params().Add("exact", TParamDirection::InOut, TOraDataType::Number);
    sql.ParamByName("i_in").SetAsInteger(21);
    sql.ParamByName("n_in").SetAsNumber("1");
    sql.ParamByName("s_io").SetAsString("hi");
    sql.ParamByName("null_out").SetAsString("stale");
    sql.ParamByName("exact").SetAsNumber("-123456789012345678901234567890.123456");
    sql.Execute();
    EXPECT_EQ(sql.ParamByName("I_OUT").AsString(), "42");
    EXPECT_EQ(sql.ParamByName("n_out").AsNumber(), ".25");
    EXPECT_EQ(sql.ParamByName("s_io").AsString(), "hi!");
    EXPECT_TRUE(sql.ParamByName("null_out").IsNull());
    EXPECT_EQ(sql.ParamByName("LINE#").AsInteger(), 7);
    EXPECT_EQ(sql.ParamByName("frac").AsString(), "3");   // an integer bind rounds
    EXPECT_EQ(sql.ParamByName("exact").AsString(), "-1234567890123456789012345678901.23456");
}

// DATE binds carry the whole value: the century (1899 and 1999 share their
// DD-MON-RR text), the time, and a year BC.
TEST_P(Conformance, DateBindsKeepCenturyAndTimeInEveryDirection)
{
    auto s = logon();
    struct Case { db::OraDate date; db::OraDate nextDay; const char* text; };
    const Case cases[] = {
        {{1899, 12, 31, 23, 59, 58}, {1900, 1, 1, 23, 59, 58}, "1899-12-31 23:59:58"},
        {{1900, 1, 1, 0, 0, 0}, {1900, 1, 2, 0, 0, 0}, "1900-01-01 00:00:00"},
        {{2024, 2, 28, 13, 45, 30}, {2024, 2, 29, 13, 45, 30}, "2024-02-28 13:45:30"},
        // BC, in PL/SQL only: the sandbox's SQL storage reads such a date back as text.
        {{-44, 3, 15, 12, 0, 0}, {-44, 3, 16, 12, 0, 0}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date.ToIsoString());
        TOraSQL sql(s.get());
        sql.SQL().SetText("begin\n"
                          "  :d_out := :d_in + 1;\n"
                          "  :io := :io + 1;\n"
                          "  :txt := to_char(:d_in, 'YYYY-MM-DD HH24:MI:SS');\n"
                          "  :null_out := :null_in;\n"
                          "end;");
        sql.Params().Clear();
        sql.Params().Add("d_in", TParamDirection::In, TOraDataType::Date);
        sql.Params().Add("d_out", TParamDirection::Out, TOraDataType::Date);
        sql.Params().Add("io", TParamDirection::InOut, TOraDataType::Date);
        sql.Params().Add("txt", TParamDirection::Out, TOraDataType::String, 40);
        sql.Params().Add("null_in", TParamDirection::In, TOraDataType::Date);
        sql.Params().Add("null_out", TParamDirection::Out, TOraDataType::Date);
        sql.ParamByName("d_in").SetAsDate(c.date);
        sql.ParamByName("io").SetAsDate(c.date);
        sql.ParamByName("null_out").SetAsDate(c.date);   // stale: the NULL must replace it
        sql.Execute();
        EXPECT_EQ(sql.ParamByName("d_out").AsDate(), c.nextDay);
        EXPECT_EQ(sql.ParamByName("d_out").Value().kind(), db::OraValue::Kind::Date);
        EXPECT_EQ(sql.ParamByName("io").AsDate(), c.nextDay);
        if (c.text) {
            EXPECT_EQ(sql.ParamByName("txt").AsString(), c.text);
        }
        EXPECT_TRUE(sql.ParamByName("null_out").IsNull());

        if (!c.text)
            continue;
        TSmartQuery q(s.get());
        q.SQL().SetText("select :d d from dual");
        q.ParamByName("d").SetAsDate(c.date);
        q.Open();
        EXPECT_EQ(q.Fields(0).AsDate(), c.date);
    }

    // In SQL: a row written and read back, RETURNING INTO.
    TOraSQL sql(s.get());
    sql.SQL().SetText("create table ct_dates (id number, d date)");
    sql.Execute();
    sql.SQL().SetText("insert into ct_dates values (1, :d) returning d into :back");
    sql.Params().Clear();
    sql.Params().Add("d", TParamDirection::In, TOraDataType::Date);
    sql.Params().Add("back", TParamDirection::Out, TOraDataType::Date);
    sql.ParamByName("d").SetAsDate({1900, 6, 1, 8, 30, 15});
    sql.Execute();
    EXPECT_EQ(sql.ParamByName("back").AsDate(), (db::OraDate{1900, 6, 1, 8, 30, 15}));
    TSmartQuery q(s.get());
    q.SQL().SetText("select d from ct_dates where d = :d");
    // A date held by a string variable travels as a date, not as its text.
    q.Params().Add("d", TParamDirection::In, TOraDataType::String);
    q.ParamByName("d").SetValue(db::OraValue::Date({1900, 6, 1, 8, 30, 15}));
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Fields(0).AsDate(), (db::OraDate{1900, 6, 1, 8, 30, 15}));
    sql.SQL().SetText("drop table ct_dates");
    sql.Params().Clear();
    sql.Execute();
}

TEST_P(Conformance, DateBindValuesOracleCannotHoldAreRefused)
{
    auto s = logon();
    struct Case { db::OraValue value; int code; };
    const Case cases[] = {
        {db::OraValue::Date({0, 1, 1}), 1841},
        {db::OraValue::Date({10000, 1, 1}), 1841},
        {db::OraValue::Date({2023, 2, 29}), 1839},
        {db::OraValue::Date({2024, 1, 1, 24, 0, 0}), 1850},
        {db::OraValue::Integer(5), 932},
        {db::OraValue("05-JAN-24"), 1861},
        {db::OraValue("2024-13-01"), 1843},
    };
    for (const auto& c : cases) {
        TOraSQL sql(s.get());
        sql.SQL().SetText("begin :d := :d + 1; end;");
        sql.Params().Clear();
        sql.Params().Add("d", TParamDirection::InOut, TOraDataType::Date);
        sql.ParamByName("d").SetValue(c.value);
        try {
            sql.Execute();
            ADD_FAILURE() << testing::PrintToString(c.value);
        } catch (const EOraError& e) {
            EXPECT_EQ(e.ErrorCode(), c.code) << testing::PrintToString(c.value);
        }
    }
    // Text in the form the layer writes dates is taken.
    TOraSQL sql(s.get());
    sql.SQL().SetText("begin :d := :d + 1/24; end;");
    sql.Params().Clear();
    sql.Params().Add("d", TParamDirection::InOut, TOraDataType::Date);
    sql.ParamByName("d").SetAsString("1999-12-31 23:30:00");
    sql.Execute();
    EXPECT_EQ(sql.ParamByName("d").AsDate(), (db::OraDate{2000, 1, 1, 0, 30, 0}));
}

TEST_P(Conformance, LongStringsTravelWholeAndAnOverlongResultIsRefused)
{
    auto s = logon();
    const std::string text(32000, 'x');
    TOraSQL sql(s.get());
    sql.SQL().SetText("begin :out := :in || 'yz'; :len := length(:in); end;");
    sql.Params().Clear();
    sql.Params().Add("in", TParamDirection::In, TOraDataType::String);
    sql.Params().Add("out", TParamDirection::Out, TOraDataType::String, 32767);
    sql.Params().Add("len", TParamDirection::Out, TOraDataType::Integer);
    sql.ParamByName("in").SetAsString(text);
    sql.Execute();
    EXPECT_EQ(sql.ParamByName("out").AsString(), text + "yz");
    EXPECT_EQ(sql.ParamByName("len").AsInteger(), 32000);

    // A result longer than the declared size.
    TOraSQL small(s.get());
    small.SQL().SetText("begin :out := 'more than five'; end;");
    small.Params().Clear();
    small.Params().Add("out", TParamDirection::Out, TOraDataType::String, 5);
    try {
        small.Execute();
        FAIL();
    } catch (const EOraError& e) {
        EXPECT_EQ(e.ErrorCode(), 6502) << e.Message();
    }
}

// i / 4 in Oracle's text-minimum form: "1.25", ".5", "2".
std::string quarter(int i)
{
    static const char* fractions[] = {"", ".25", ".5", ".75"};
    std::string whole = i >= 4 ? std::to_string(i / 4) : "";
    return i % 4 == 0 ? std::to_string(i / 4) : whole + fractions[i % 4];
}

TEST_P(Conformance, ManyRowsWithNullsInOrder)
{
    auto s = logon();
    TOraSQL sql(s.get());
    sql.SQL().SetText("create table ct_rows (n number, label varchar2(40), d date)");
    sql.Execute();
    sql.SQL().SetText("begin for i in 1 .. 5000 loop insert into ct_rows values (i, "
                      "case when mod(i, 7) = 0 then null else 'row ' || i end, sysdate); end loop; commit; end;");
    sql.Execute();
    TSmartQuery q(s.get());
    q.SQL().SetText("select n, label, n / 4 quarter, d from ct_rows order by n");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 5000);
    EXPECT_EQ(q.FieldByName("D").DataType(), db::DriverColumn::Type::Date);
    int bad = 0;
    for (int i = 1; !q.Eof(); q.Next(), ++i) {
        bool ok = q.Fields(0).AsInteger() == i &&
                  (i % 7 == 0 ? q.Fields(1).IsNull() : q.Fields(1).AsString() == "row " + std::to_string(i)) &&
                  q.Fields(2).AsString() == quarter(i) &&
                  !q.Fields(3).IsNull() && q.Fields(3).AsString().size() == 9;   // DD-MON-RR
        if (!ok && ++bad < 5)
            ADD_FAILURE() << "row " << i << ": " << q.Fields(0).AsString() << " " << q.Fields(1).AsString();
    }
    EXPECT_EQ(bad, 0);
    q.Close();
    q.SQL().SetText("select n from ct_rows where n > 5000");
    q.Open();
    EXPECT_TRUE(q.Eof());
    sql.SQL().SetText("drop table ct_rows");
    sql.Execute();
}

TEST_P(Conformance, ServerErrorsAndTheirTexts)
{
    auto s = logon();
    struct Case { const char* text; int code; const char* firstLine; };
    const Case cases[] = {
        {"select * from ct_no_such_table", 942, "ORA-00942: table or view does not exist"},
        {"begin :x := 1 / 0; end;", 1476, "ORA-01476: divisor is equal to zero"},
        {"begin raise_application_error(-20001, 'Custom ' || 'failure'); end;", 20001,
         "ORA-20001: Custom failure"},
        {"begin undefined_thing; end;", 6550, nullptr},
    };
    for (const auto& c : cases) {
        TOraSQL sql(s.get());
        sql.SQL().SetText(c.text);
        try {
            sql.Execute();
            ADD_FAILURE() << c.text;
        } catch (const EOraError& e) {
            EXPECT_EQ(e.ErrorCode(), c.code) << c.text;
            std::string m = e.Message();
            if (c.firstLine) {
                EXPECT_EQ(m.substr(0, m.find('\n')), c.firstLine);
            }
            EXPECT_EQ(m.rfind("ORA-", 0), 0u) << m;
            EXPECT_NE(m.back(), '\n');
        }
    }
    // Stored with errors: the warning comes after the unit was kept.
    TOraSQL sql(s.get());
    sql.SQL().SetText("create or replace procedure ct_bad is\nbegin\n  undefined_thing;\nend;");
    try {
        sql.Execute();
        FAIL() << "no ORA-24344";
    } catch (const EOraError& e) {
        EXPECT_EQ(e.ErrorCode(), 24344);
        EXPECT_EQ(e.Message(), "ORA-24344: success with compilation error");
    }
    TSmartQuery q(s.get());
    q.SQL().SetText("select status from user_objects where object_name = 'CT_BAD'");
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Fields(0).AsString(), "INVALID");
    sql.SQL().SetText("drop procedure ct_bad");
    sql.Execute();
}

TEST_P(Conformance, CommitKeepsAndRollbackUndoesForOtherSessions)
{
    auto a = logon();
    auto b = logon();
    TOraSQL sql(a.get());
    sql.SQL().SetText("create table ct_tx (n number)");
    sql.Execute();
    auto countFromB = [&] {
        TSmartQuery q(b.get());
        q.SQL().SetText("select count(*) from ct_tx");
        q.Open();
        return q.Fields(0).AsInteger();
    };
    sql.SQL().SetText("insert into ct_tx values (1)");
    sql.Execute();
    EXPECT_EQ(sql.RowsAffected(), 1);
    sql.SQL().SetText("rollback");
    sql.Execute();
    EXPECT_EQ(countFromB(), 0);
    sql.SQL().SetText("insert into ct_tx select 1 from dual union all select 2 from dual union all "
                      "select 3 from dual");
    sql.Execute();
    EXPECT_EQ(sql.RowsAffected(), 3);
    sql.SQL().SetText("update ct_tx set n = n + 1");
    sql.Execute();
    EXPECT_EQ(sql.RowsAffected(), 3);
    sql.SQL().SetText("commit");
    sql.Execute();
    EXPECT_EQ(countFromB(), 3);
    sql.SQL().SetText("drop table ct_tx");
    sql.Execute();
}

TEST_P(Conformance, TwoSessionsOnTwoThreads)
{
    Watchdog watchdog(120s);
    auto worker = [&](int base, int& failures) {
        auto s = logon();
        TSmartQuery q(s.get());
        q.SQL().SetText("select :v + 1 n, rpad('x', mod(:v, 50) + 1, 'y') s from dual");
        for (int i = 0; i < 100; ++i) {
            q.ParamByName("v").SetAsInteger(base + i);
            q.Open();
            if (q.Fields(0).AsInteger() != base + i + 1 ||
                q.Fields(1).AsString().size() != static_cast<size_t>((base + i) % 50 + 1))
                ++failures;
        }
    };
    int failuresA = 0, failuresB = 0;
    std::thread a(worker, 0, std::ref(failuresA));
    std::thread b(worker, 1000, std::ref(failuresB));
    a.join();
    b.join();
    EXPECT_EQ(failuresA + failuresB, 0);
}

TEST_P(Conformance, CancelStopsARunningCallAndTheSessionGoesOn)
{
    Watchdog watchdog(120s);
    auto s = logon();
    std::atomic<int> code{0};
    std::thread t([&] {
        TOraSQL sql(s.get());
        sql.SQL().SetText("begin loop null; end loop; end;");
        try {
            sql.Execute();
            code = -1;
        } catch (const EOraError& e) {
            code = e.ErrorCode();
        }
    });
    // Cancel until the block has stopped; a cancel before it starts is lost.
    for (int i = 0; i < 1500 && code == 0; ++i) {
        std::this_thread::sleep_for(20ms);
        s->Cancel();
    }
    t.join();
    EXPECT_EQ(code.load(), 1013);
    TSmartQuery q(s.get());
    q.SQL().SetText("select 1 + 1 from dual");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 2);
}

INSTANTIATE_TEST_SUITE_P(Drivers, Conformance, ::testing::Values("sandbox", "oci"), DriverName);

} // namespace
