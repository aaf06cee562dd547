// Cursor leases across both drivers: rows fetched in ranges while the cursor
// stays open, and every way a lease ends without deadlocking its session or
// outliving it.
#include "Drivers.h"

#include "db/OraError.h"
#include "db/OraSQL.h"
#include "db/SmartQuery.h"

#include <functional>
#include <thread>

namespace {

using namespace std::chrono_literals;

class CursorLeases : public DriverTest {
protected:
    void SetUp() override
    {
        s = logon();
        TOraSQL sql(s.get());
        sql.SQL().SetText("create table cl_rows (n number)");
        sql.Execute();
        sql.SQL().SetText("begin for i in 1 .. 2500 loop insert into cl_rows values (i); end loop; commit; end;");
        sql.Execute();
    }
    void TearDown() override
    {
        if (!s->Connected())
            s = logon();
        TOraSQL sql(s.get());
        sql.SQL().SetText("drop table cl_rows");
        sql.Execute();
    }

    // A query that reads its rows 100 at a time.
    void openInRanges(TSmartQuery& q)
    {
        q.SetFetchAll(false);
        q.SetFetchRows(100);
        q.SQL().SetText("select n from cl_rows order by n");
        q.Open();
    }

    std::unique_ptr<TOraSession> s;
};

TEST_P(CursorLeases, RowsAreReadInRangesAsTheyAreWalked)
{
    TSmartQuery q(s.get());
    openInRanges(q);
    EXPECT_EQ(q.RecordCount(), 100);   // one range so far
    int n = 0, bad = 0;
    for (; !q.Eof(); q.Next())
        bad += q.Fields(0).AsInteger() != ++n;
    EXPECT_EQ(n, 2500);
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(q.RecordCount(), 2500);

    // The exhausted lease left the session free.
    TSmartQuery other(s.get());
    other.SQL().SetText("select count(*) from cl_rows");
    other.Open();
    EXPECT_EQ(other.Fields(0).AsInteger(), 2500);
}

TEST_P(CursorLeases, WhateverElseUsesTheSessionClosesTheLeaseFirst)
{
    Watchdog watchdog(120s);
    struct Case { const char* what; std::function<void(TOraSession&)> act; const char* because; };
    const Case cases[] = {
        {"a statement on the same thread",
         [](TOraSession& session) {
             TOraSQL sql(&session);
             sql.SQL().SetText("update cl_rows set n = n where n = 1");
             sql.Execute();
         },
         "another statement ran on the session"},
        {"a statement on another thread",
         [](TOraSession& session) {
             std::thread t([&] {
                 TOraSQL sql(&session);
                 sql.SQL().SetText("begin null; end;");
                 sql.Execute();
             });
             t.join();
         },
         "another statement ran on the session"},
        {"another query",
         [](TOraSession& session) {
             TSmartQuery other(&session);
             other.SQL().SetText("select 1 from dual");
             other.Open();
         },
         "another cursor was opened on the session"},
        {"a disconnect", [](TOraSession& session) { session.Disconnect(); }, "the session disconnected"},
    };
    for (const auto& c : cases) {
        if (!s->Connected())
            s = logon();
        TSmartQuery q(s.get());
        openInRanges(q);
        c.act(*s);
        // The rows already read stay; the next range reports why there is none.
        for (int i = 0; i < 99; ++i)
            q.Next();
        EXPECT_EQ(q.Fields(0).AsInteger(), 100) << c.what;
        try {
            q.Next();
            ADD_FAILURE() << c.what << ": the lease still fetched";
        } catch (const EOraError& e) {
            EXPECT_EQ(e.ErrorCode(), 1001) << c.what;
            EXPECT_NE(e.Message().find(c.because), std::string::npos) << c.what << ": " << e.Message();
        }
    }
}

TEST_P(CursorLeases, ALeaseOutlivingItsSessionHoldsNothing)
{
    std::vector<db::DriverBind> binds;
    db::CursorLease lease = s->OpenCursor("select n from cl_rows", binds);
    ASSERT_TRUE(lease.Open());
    ASSERT_EQ(lease.Columns().size(), 1u);
    std::vector<std::vector<db::OraValue>> rows;
    EXPECT_EQ(lease.Fetch(rows, 10), 10u);
    s.reset();
    EXPECT_FALSE(lease.Open());
    EXPECT_THROW(lease.Fetch(rows, 10), EOraError);
    lease.Close();
    EXPECT_EQ(lease.Fetch(rows, 10), 0u);   // closed by its holder: simply empty
    EXPECT_EQ(rows.size(), 10u);
    s = logon();
}

TEST_P(CursorLeases, AStatementThatIsNoQueryLeasesNothing)
{
    std::vector<db::DriverBind> binds{{"n", TOraDataType::Integer, TParamDirection::In, 0, db::OraValue::Integer(3)}};
    db::CursorLease lease = s->OpenCursor("delete from cl_rows where n <= :n", binds);
    EXPECT_FALSE(lease.Open());
    EXPECT_TRUE(lease.Columns().empty());
    EXPECT_EQ(lease.Result().rowCount, 3);
}

INSTANTIATE_TEST_SUITE_P(Drivers, CursorLeases, ::testing::Values("sandbox", "oci"), DriverName);

} // namespace
