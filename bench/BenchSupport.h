// BenchSupport: what the benchmarks share: a catalogue of many objects
// written straight into the dictionary's storage, timing helpers, and a
// modal interface that connects to a given server and says nothing.
#pragma once

#include "db/OraSession.h"
#include "sandbox/sql/functions.h"
#include "views/ModalUi.h"

#include <sqlite3.h>

#include <QDialog>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double MsSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Fills a sandbox database file's dictionary with `objects` objects of the
// usual types (some of which the catalogue query leaves out); `ownerOf`
// names the owner of object i.
inline void FillCatalogue(const std::string& path, int objects, const std::function<std::string(int)>& ownerOf)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_busy_timeout(db, 5000);
    sandbox::sql::registerNumberFunctions(db);   // the dictionary's tables compute their NUMBER columns
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO \"SYS.OBJ$\" (OWNER, OBJECT_NAME, OBJECT_TYPE, CREATED, LAST_DDL_TIME, STATUS, "
                       "NAMESPACE) VALUES (?1, ?2, ?3, '2024-01-01 00:00:00', '2024-01-01 00:00:00', 'VALID', 1)",
                       -1, &st, nullptr);
    const char* types[] = {"TABLE", "VIEW", "INDEX", "FUNCTION", "PROCEDURE", "PACKAGE", "PACKAGE BODY",
                           "SEQUENCE", "TYPE", "SYNONYM", "TRIGGER", "TABLE"};
    for (int i = 0; i < objects; ++i) {
        const std::string owner = ownerOf(i);
        const std::string name = "OBJECT_" + std::to_string((i * 7919) % objects) + "_" + std::to_string(i);
        sqlite3_bind_text(st, 1, owner.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, types[i % 12], -1, SQLITE_STATIC);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Logs a session on as DEMO/demo to a server, without a dialog: the plain
// data-access path the benches measure against.
inline void LogOnPlain(TOraSession& session, const std::string& server)
{
    session.SetConnectPrompt(false);
    session.SetConnectString("DEMO/demo@" + server);
    session.ConnectDirect();
}

// Connects as DEMO/demo to `Server`, shows nothing, prints errors.
class TQuietUi : public IModalUi {
public:
    std::string Server = "sandbox";
    void ShowMessage(const QString&) override {}
    void ShowPlainMessage(const QString&) override {}
    void ShowError(const QString& t) override { std::fprintf(stderr, "error: %s\n", qPrintable(t)); }
    int ExecDialog(QDialog&) override { return QDialog::Rejected; }
    bool Execute(TConnectDialogModel& model) override
    {
        model.Username = "DEMO";
        model.Password = "demo";
        model.Server = Server;
        return model.Submit() == TConnectDialogModel::Outcome::Connected;
    }
};

} // namespace bench
