// A call that finds the connection gone leaves the session disconnected, so
// that it offers to connect again; any other error leaves it connected.
#include "FakeDriver.h"

#include "db/OraSQL.h"
#include "db/OraSession.h"
#include "db/SmartQuery.h"

#include <gtest/gtest.h>

namespace {

// Rows until the connection goes, then the error of a dropped connection.
class DroppingCursor : public db::DriverCursor {
public:
    const std::vector<db::DriverColumn>& columns() const override { return columns_; }
    bool fetch(std::vector<db::OraValue>& row) override
    {
        if (rows_-- <= 0)
            throw EOraError::Make(3113, "end-of-file on communication channel");
        row = {db::OraValue::Integer(1)};
        return true;
    }

private:
    std::vector<db::DriverColumn> columns_{{"N", db::DriverColumn::Type::Number}};
    int rows_ = 3;
};

struct Fixture {
    std::shared_ptr<FakeServer> server = std::make_shared<FakeServer>();
    TOraSession session;
    Fixture()
    {
        session.SetDriver(std::make_shared<FakeDriver>(server));
        session.SetConnectPrompt(false);
        session.SetConnectString("DEMO/demo");
        session.ConnectDirect();
    }
    void failWith(int code)
    {
        server->onExecute = [code](const std::string&, std::vector<db::DriverBind>&) -> db::DriverResult {
            throw EOraError::Make(code, "failed");
        };
    }
};

TEST(LostConnection, OnlyTheErrorsOfAGoneConnectionDisconnect)
{
    struct Case { int code; bool gone; };
    const Case cases[] = {
        {3113, true}, {3114, true}, {3135, true}, {28, true}, {1012, true},
        {942, false}, {1013, false}, {1017, false}, {6550, false},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.failWith(c.code);
        TOraSQL sql(&f.session);
        sql.SQL().SetText("begin null; end;");
        EXPECT_THROW(sql.Execute(), EOraError) << c.code;
        EXPECT_EQ(f.session.Connected(), !c.gone) << c.code;
        // Gone, it logs off as Disconnect does: the password is asked again.
        EXPECT_EQ(f.session.Password().empty(), c.gone) << c.code;
        if (c.gone) {
            f.server->onExecute = nullptr;
            f.session.SetPassword("demo");
            EXPECT_NO_THROW(sql.Execute()) << c.code;   // connects again on its own
            EXPECT_TRUE(f.session.Connected()) << c.code;
        }
    }
}

TEST(LostConnection, AFetchThatFindsItGoneDisconnectsToo)
{
    Fixture f;
    f.server->onExecute = [](const std::string&, std::vector<db::DriverBind>&) {
        db::DriverResult r;
        r.cursor = std::make_unique<DroppingCursor>();
        return r;
    };
    TSmartQuery q(&f.session);
    q.SQL().SetText("select n from t");
    q.SetFetchAll(false);
    q.SetFetchRows(2);
    q.Open();
    EXPECT_TRUE(f.session.Connected());
    bool threw = false;
    for (int i = 0; i < 10 && !threw; ++i) {
        try {
            q.Next();
        } catch (const EOraError& e) {
            threw = true;
            EXPECT_EQ(e.ErrorCode(), 3113);
        }
    }
    EXPECT_TRUE(threw);
    EXPECT_FALSE(f.session.Connected());

    // Connecting again replaces the dead connection.
    f.server->onExecute = nullptr;
    f.session.ConnectDirect();   // with the password it held
    EXPECT_TRUE(f.session.Connected());
    TOraSQL sql(&f.session);
    sql.SQL().SetText("begin null; end;");
    EXPECT_NO_THROW(sql.Execute());
}

} // namespace
