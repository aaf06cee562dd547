// Typed values across both drivers: NUMBER as exact decimal text, DATE with
// its century and time, integers, strings and NULL, in query columns and in
// the Out values of binds; and a second session logged on from the first.
#include "Drivers.h"

#include "db/OraError.h"
#include "db/OraSQL.h"
#include "db/SmartQuery.h"

namespace {

using Kind = db::OraValue::Kind;

class TypedValues : public DriverTest {};

TEST_P(TypedValues, QueryColumnsCarryTheirTypes)
{
    auto s = logon();
    TSmartQuery q(s.get());
    q.SQL().SetText("select 42 i, :n / 8 n, 'text' s, cast(null as varchar2(5)) z, "
                    "to_date('1899-12-31 23:59:58', 'YYYY-MM-DD HH24:MI:SS') old_d, "
                    "to_date('2024-01-05 13:45:30', 'YYYY-MM-DD HH24:MI:SS') new_d from dual");
    q.ParamByName("n").SetAsNumber("-1234.5");
    q.Open();
    struct Case { const char* field; Kind kind; const char* text; };
    const Case cases[] = {
        {"I", Kind::Number, "42"},
        {"N", Kind::Number, "-154.3125"},
        {"S", Kind::String, "text"},
        {"Z", Kind::Null, ""},
        {"OLD_D", Kind::Date, "31-DEC-99"},
        {"NEW_D", Kind::Date, "05-JAN-24"},
    };
    for (const auto& c : cases) {
        const TOraField& f = q.FieldByName(c.field);
        EXPECT_EQ(f.Value().kind(), c.kind) << c.field;
        EXPECT_EQ(f.AsString(), c.text) << c.field;   // the text view stays as it was
    }
    // The whole date, century and time included, which DD-MON-RR loses.
    EXPECT_EQ(q.FieldByName("OLD_D").AsDate()->ToIsoString(), "1899-12-31 23:59:58");
    EXPECT_EQ(q.FieldByName("NEW_D").AsDate()->ToIsoString(), "2024-01-05 13:45:30");
    EXPECT_FALSE(q.FieldByName("Z").AsDate().has_value());
    EXPECT_THROW(q.FieldByName("S").AsDate(), std::invalid_argument);
    EXPECT_EQ(q.FieldByName("N").AsNumber(), "-154.3125");
    EXPECT_THROW(q.FieldByName("S").AsNumber(), std::invalid_argument);
}

TEST_P(TypedValues, OutBindsComeBackAsTheDeclaredType)
{
    auto s = logon();
    TOraSQL sql(s.get());
    sql.SQL().SetText("begin :i := 7.5; :big := 1e20; :n := 1/8; :s := 'x' || 1; :z := null; "
                      ":exact := 1234567890123456789012345678.901; end;");
    sql.Params().Add("i", TParamDirection::Out, TOraDataType::Integer);
    sql.Params().Add("big", TParamDirection::Out, TOraDataType::Integer);
    sql.Params().Add("n", TParamDirection::Out, TOraDataType::Number);
    sql.Params().Add("s", TParamDirection::Out, TOraDataType::String, 10);
    sql.Params().Add("z", TParamDirection::Out, TOraDataType::Number);
    sql.Params().Add("exact", TParamDirection::Out, TOraDataType::Number);
    sql.Execute();
    struct Case { const char* name; Kind kind; const char* text; };
    const Case cases[] = {
        {"i", Kind::Integer, "8"},                   // rounded half away from zero
        {"big", Kind::Number, "100000000000000000000"},   // past 64 bits: still exact
        {"n", Kind::Number, ".125"},
        {"s", Kind::String, "x1"},
        {"z", Kind::Null, ""},
        {"exact", Kind::Number, "1234567890123456789012345678.901"},
    };
    for (const auto& c : cases) {
        const TOraParam& p = sql.ParamByName(c.name);
        EXPECT_EQ(p.Value().kind(), c.kind) << c.name;
        EXPECT_EQ(p.AsString(), c.text) << c.name;
    }
    EXPECT_EQ(sql.ParamByName("i").Value().AsInt64(), 8);
}

TEST_P(TypedValues, ASecondSessionLogsOnFromTheFirst)
{
    auto first = logon();
    TOraSession second;
    second.SetConnectPrompt(false);
    second.ConnectAs(*first);
    ASSERT_TRUE(second.Connected());
    TSmartQuery q(&second);
    q.SQL().SetText("select user from dual");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsString(), "DEMO");
    EXPECT_EQ(second.Server(), first->Server());

    // Logging off forgets the password: the next logon needs it again.
    first->Disconnect();
    EXPECT_EQ(first->Password(), "");
    EXPECT_EQ(first->ConnectString(), "demo@" + first->Server());
    TOraSession third;
    third.SetConnectPrompt(false);
    try {
        third.ConnectAs(*first);
        ADD_FAILURE() << "logged on without a password";
    } catch (const EOraError& e) {
        EXPECT_EQ(e.ErrorCode(), 1005) << e.Message();
    }
    EXPECT_FALSE(third.Connected());
}

INSTANTIATE_TEST_SUITE_P(Drivers, TypedValues, ::testing::Values("sandbox", "oci"), DriverName);

} // namespace
