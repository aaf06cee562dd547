// No password in any text the program shows or records: error messages, the
// connect string, the statement records, the error log, and the logon of the
// debug run's target session from the main one.
#include "Drivers.h"

#include "db/OraError.h"
#include "db/OraSQL.h"
#include "db/SmartQuery.h"
#include "db/StatementObserver.h"
#include "debugger/DebugModule.h"

#include <cctype>
#include <vector>

namespace {

const std::string kUser = "PWTRACE";
const std::string kPassword = "zq7unlikelypw";

bool containsPassword(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text.find(kPassword) != std::string::npos;
}

class PasswordTrace : public DriverTest {
protected:
    // Every text the run produced, with where it came from.
    std::vector<std::pair<std::string, std::string>> texts;

    void keep(const std::string& where, const std::string& text) { texts.emplace_back(where, text); }

    // Runs `text` on `session`, expecting a server error, and keeps its message.
    void provoke(TOraSession& session, const std::string& text)
    {
        TOraSQL sql(&session);
        sql.SQL().SetText(text);
        try {
            sql.Execute();
            ADD_FAILURE() << "no error: " << text;
        } catch (const EOraError& e) {
            keep("error of " + text, e.Message());
            db::ShowError(e);   // the log the user sees when no dialog is installed
        }
    }
};

TEST_P(PasswordTrace, NoTextCarriesThePassword)
{
    db::ScopedStatementObserver observer([this](const db::ObservedStatement& s) {
        keep("statement of " + s.session, s.text);
        for (const auto& b : s.binds)
            keep("bind " + b.name, b.value.value_or(""));
    });
    testing::internal::CaptureStderr();
    {
        auto admin = logon();
        TOraSQL create(admin.get());
        create.SQL().SetText("create user " + kUser + " identified by " + kPassword);
        try {
            create.Execute();
        } catch (const EOraError& e) {
            ASSERT_EQ(e.ErrorCode(), 1920) << e.Message();   // made by an earlier run in this process
        }
    }

    TDataModule1 dm;
    dm.OraSession.SetConnectPrompt(false);
    dm.OraSession.SetConnectString(kUser + "/" + kPassword + "x@" + ServerFor(GetParam()));
    try {
        dm.OraSession.ConnectDirect();
        ADD_FAILURE() << "a wrong password logged on";
    } catch (const EOraError& e) {
        EXPECT_EQ(e.ErrorCode(), 1017);
        keep("wrong password", e.Message());
    }
    dm.OraSession.SetPassword(kPassword);
    dm.OraSession.ConnectDirect();
    keep("connect string", dm.OraSession.ConnectString());
    provoke(dm.OraSession, "select * from pwtrace_no_such_table");
    provoke(dm.OraSession, "begin pwtrace_undefined; end;");

    // The debug run's target logs on from the main session, then sets up.
    dm.seTarget.ConnectAs(dm.OraSession);
    keep("target connect string", dm.seTarget.ConnectString());
    dm.sqSetPLSQLDebug.Execute();
    dm.sqInitialize.Execute();
    provoke(dm.seTarget, "select 1 / 0 from dual");

    dm.OraSession.Disconnect();
    TOraSession third;
    third.SetConnectPrompt(false);
    try {
        third.ConnectAs(dm.OraSession);
        ADD_FAILURE() << "logged on after the password was forgotten";
    } catch (const EOraError& e) {
        keep("logon from a disconnected session", e.Message());
    }
    keep("stderr", testing::internal::GetCapturedStderr());

    ASSERT_GE(texts.size(), 8u);
    for (const auto& [where, text] : texts)
        EXPECT_FALSE(containsPassword(text)) << where << ": " << text;
    // The log was really captured: the errors shown are in it.
    bool logged = false;
    for (const auto& [where, text] : texts)
        logged = logged || (where == "stderr" && text.find("ORA-00942") != std::string::npos);
    EXPECT_TRUE(logged);
}

INSTANTIATE_TEST_SUITE_P(Drivers, PasswordTrace, ::testing::Values("sandbox", "oci"), DriverName);

} // namespace
