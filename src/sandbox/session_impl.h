// session_impl.h - one logged-on user: its own SQLite connection and
// transaction, its translated-statement cache, its sequence CURRVALs and its
// PL/SQL state; the SessionServices the PL/SQL engine works through.
#pragma once

#include "sandbox/autonomous.h"
#include "sandbox/engine.h"
#include "sandbox/server_impl.h"
#include "sandbox/sql/functions.h"
#include "sandbox/sql/translator.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sandbox {

namespace dict { class SqliteDictionary; }

// A prepared SQLite statement that a cursor may be reading.
struct PreparedSlot {
    sqlite3_stmt* stmt = nullptr;
    bool inUse = false;
    ~PreparedSlot();
};

// Returns a prepared statement to its cache slot when an execution ends.
struct SlotRelease {
    PreparedSlot* s;
    ~SlotRelease();
};

class SessionImpl : public SessionServices, public sql::FunctionHost {
public:
    SessionImpl(std::shared_ptr<ServerShared> server, std::string user);
    ~SessionImpl() override;

    ExecResult execute(const std::string& text, std::vector<BindVar>& binds);
    void cancel();

    // SessionServices
    int sessionId() const override { return id_; }
    const std::string& user() const override { return user_; }
    const std::string& schema() const override { return schema_; }
    std::unique_ptr<Cursor> query(const std::string& sql, std::vector<BindVar>& binds,
                                  const Resolver& resolve) override;
    int64_t exec(const std::string& sql, std::vector<BindVar>& binds, const Resolver& resolve) override;
    void commit() override;
    void rollback() override;
    void beginAutonomous() override;
    bool endAutonomous() override;
    bool cancelRequested() const override { return cancel_.load(); }
    void clearCancel() override { cancel_ = false; }
    Dictionary& dictionary() override;
    std::unique_ptr<SessionExtension>& plsqlState() override { return plsqlState_; }
    uint64_t ddlGeneration() const override { return server_->ddlGeneration.load(); }

    // FunctionHost
    int64_t nextval(const std::string& owner, const std::string& name) override;
    int64_t currval(const std::string& owner, const std::string& name) override;

    sqlite3* db() const { return db_; }
    // Runs DDL work as Oracle does: commit what is pending, then do `work`
    // in a transaction of its own, committed at once (rolled back on error).
    void runDdl(const std::function<void()>& work);
    // Dictionary bookkeeping the session did not ask for (an implicit
    // recompile's status and errors): never commits the session's work.
    // Outside a transaction `work` runs on the side connection and commits at
    // once; inside one it runs under a savepoint of the session's own
    // transaction (SQLite has one writer, and the session already is it).
    // True when `work` was committed at once.
    bool runBookkeeping(const std::function<void(sqlite3*)>& work);
    // Starts the session's transaction if none is open (before DML).
    void beginIfNeeded();
    // Throws the OraError for the connection's last SQLite error.
    [[noreturn]] void raise(int rc, sql::StatementKind kind = sql::StatementKind::Query) const;
    [[noreturn]] void raise(int rc, const std::string& message,
                            sql::StatementKind kind = sql::StatementKind::Query) const;

private:
    struct TriggerPlan;
    struct Cached {
        sql::Translation tr;
        std::vector<std::string> resolvedIds;
        std::vector<std::shared_ptr<PreparedSlot>> slots;   // one per SQLite statement of tr.sql
        // DML: the triggers it fires and how it then runs, as of a DDL generation.
        std::shared_ptr<const TriggerPlan> triggers;
        uint64_t triggersGeneration = ~uint64_t{0};
    };

    ExecResult runSql(const std::string& text, std::vector<BindVar>& binds, const Resolver* resolve,
                      bool wantCursor);
    Cached& prepare(const std::string& text, const Resolver* resolve);
    std::shared_ptr<PreparedSlot> acquire(Cached& c, size_t index);
    void bindAll(sqlite3_stmt* st, const sql::Translation& tr, const std::vector<BindVar>& binds,
                 const Resolver* resolve);
    // RETURNING ... INTO: the first returned row into the out binds, or
    // (`rows` given: asked for as a query) every returned row into `rows`.
    struct ReturnedRows {
        std::vector<Column> columns;
        std::vector<std::vector<Value>> rows;
    };
    void captureReturning(sqlite3_stmt* st, const sql::Translation& tr, std::vector<BindVar>& binds,
                          int64_t rowsSoFar, ReturnedRows* rows);
    ExecResult runDmlSteps(Cached& c, std::vector<BindVar>& binds, const Resolver* resolve);
    // DML on a table with triggers: a row at a time, the triggers around
    // each row and around the statement (triggered_dml.cpp).
    struct TableColumn {
        std::string name, decl, defaultSql;
    };
    // The statement's triggers and row-at-a-time statements; null when no
    // trigger fires for it.
    const TriggerPlan* triggerPlan(Cached& c);
    ExecResult runTriggered(Cached& c, const TriggerPlan& plan, std::vector<BindVar>& binds, const Resolver* resolve,
                            ReturnedRows* returned);
    bool triggerWhen(const TriggerDef& t, const TriggerPlan& plan, const std::vector<Value>& oldRow,
                     const std::vector<Value>& newRow);
    // A statement of the session's own making, prepared once.
    std::shared_ptr<PreparedSlot> ownStatement(const std::string& sqlText);
    ExecResult runDdlStatement(Cached& c, std::vector<BindVar>& binds);
    void execPlain(const char* sql);
    void createTableAs(const sql::Translation& tr);
    // Forgets PL/SQL functions registered for SQL after any DDL since.
    void refreshUserFunctions();

    std::shared_ptr<ServerShared> server_;
    sqlite3* db_ = nullptr;
    sqlite3* side_ = nullptr;   // sequence reservations outside the session's transaction
    int id_;
    std::string user_, schema_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> running_{false};
    std::unordered_map<std::string, Cached> cache_;
    std::unordered_map<std::string, std::shared_ptr<PreparedSlot>> own_;
    int triggerDepth_ = 0;
    std::map<std::string, int64_t> currvals_;
    std::vector<std::string> userFunctions_;   // U$NAME functions registered on db_
    uint64_t functionGeneration_ = 0;
    std::unique_ptr<dict::SqliteDictionary> dictionary_;
    std::unique_ptr<SessionExtension> plsqlState_;
    std::unique_ptr<AutonomousTransactions> autonomous_;
    friend class SqlCursor;
};

} // namespace sandbox
