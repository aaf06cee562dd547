// A connection the server end drops, seen through the OCI driver: the failing
// call gives the server's error, the session is disconnected, and it connects
// again. (The embedded sandbox has no connection to lose.)
#include "Drivers.h"

#include "db/OraError.h"
#include "db/OraSQL.h"
#include "db/SmartQuery.h"

#include <dlfcn.h>

namespace {

// The stand-in's test-only switch that cuts every connection open now.
void dropConnections()
{
    UseStandInClient();
    void* lib = dlopen(TARNEL_OCI_STANDIN, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(lib, nullptr) << "the client library is not loaded";
    auto drop = reinterpret_cast<void (*)()>(dlsym(lib, "TarnelStandInDropConnections"));
    ASSERT_NE(drop, nullptr);
    drop();
    dlclose(lib);
}

int errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const EOraError& e) {
        return e.ErrorCode();
    }
    return 0;
}

TEST(DroppedConnection, TheSessionIsDisconnectedAndConnectsAgain)
{
    auto s = Logon("oci");
    auto reading = Logon("oci");
    TSmartQuery q(reading.get());
    // More rows than one array fetch brings, so that reading goes to the server.
    q.SQL().SetText("select level n from dual connect by level <= 2500");
    q.SetFetchAll(false);
    q.SetFetchRows(5);
    q.Open();
    ASSERT_TRUE(reading->Connected());

    dropConnections();
    TOraSQL sql(s.get());
    sql.SQL().SetText("begin null; end;");
    EXPECT_EQ(errorOf([&] { sql.Execute(); }), 3113);
    EXPECT_FALSE(s->Connected());

    // A session reading rows finds out at its next range.
    int code = 0;
    for (int i = 0; i < 2500 && code == 0; ++i)
        code = errorOf([&] { q.Next(); });
    EXPECT_EQ(code, 3113);
    EXPECT_FALSE(reading->Connected());

    for (TOraSession* session : {s.get(), reading.get()}) {
        session->SetPassword("demo");
        session->Connect();
        EXPECT_TRUE(session->Connected());
        TSmartQuery again(session);
        again.SQL().SetText("select user from dual");
        again.Open();
        EXPECT_EQ(again.Fields(0).AsString(), "DEMO");
    }
}

} // namespace
