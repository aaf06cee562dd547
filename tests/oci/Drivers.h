// Drivers: the conformance suite runs every test once per driver: the
// sandbox driver, and the OCI driver over the stand-in client library.
#pragma once

#include "db/OraSession.h"
#include "db/oci/OciTesting.h"
#include "debugger/SandboxProgram.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The server name that reaches each driver: any name other than "sandbox"
// goes through the client library.
inline std::string ServerFor(const std::string& driver)
{
    return driver == "oci" ? "//localhost:1521/TARNEL" : "sandbox";
}

inline void UseStandInClient()
{
    static bool once = [] {
        db::oci::SetClientLibraryForTests(TARNEL_OCI_STANDIN);
        return true;
    }();
    (void)once;
}

inline std::unique_ptr<TOraSession> Logon(const std::string& driver, const std::string& user = "demo",
                                          const std::string& password = "demo")
{
    UseStandInClient();
    auto s = std::make_unique<TOraSession>();
    s->SetConnectPrompt(false);
    s->SetUsername(user);
    s->SetPassword(password);
    s->SetServer(ServerFor(driver));
    s->Connect();
    return s;
}

class DriverTest : public ::testing::TestWithParam<std::string> {
protected:
    std::unique_ptr<TOraSession> logon() { return Logon(GetParam()); }
};

inline std::string DriverName(const ::testing::TestParamInfo<std::string>& info)
{
    return info.param;
}

// Ends the test program when a test hangs.
using testrun::Watchdog;
