// Connect strings through the client library: tnsnames.ora aliases, Easy
// Connect, and ORA-12154 for an alias the library cannot resolve.
#include "Drivers.h"

#include "db/OraError.h"
#include "db/SmartQuery.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

TEST(OciConnect, AliasesOfTnsnamesAndEasyConnectResolveAndOthersAreOra12154)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("tarnel_tns_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "tnsnames.ora") << "# test servers\n"
                                           "TARNEL_TEST, TT2 =\n"
                                           "  (DESCRIPTION = (ADDRESS = (PROTOCOL = TCP)(HOST = localhost)"
                                           "(PORT = 1521))\n    (CONNECT_DATA = (SERVICE_NAME = TARNEL)))\n";
    ::setenv("TNS_ADMIN", dir.c_str(), 1);
    UseStandInClient();
    for (const char* server : {"TARNEL_TEST", "tt2", "localhost/TARNEL", "db.example.com:1522/svc.example.com"}) {
        TOraSession s;
        s.SetConnectPrompt(false);
        s.SetConnectString(std::string("demo/demo@") + server);
        EXPECT_NO_THROW(s.Connect()) << server;
        EXPECT_TRUE(s.Connected()) << server;
    }
    TOraSession s;
    s.SetConnectPrompt(false);
    s.SetConnectString("demo/demo@NO_SUCH_ALIAS");
    try {
        s.Connect();
        ADD_FAILURE();
    } catch (const EOraError& e) {
        EXPECT_EQ(e.ErrorCode(), 12154);
        EXPECT_EQ(e.Message(), "ORA-12154: TNS:could not resolve the connect identifier specified");
    }
    EXPECT_FALSE(s.Connected());
    ::unsetenv("TNS_ADMIN");
    fs::remove_all(dir);
}

} // namespace
