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
struct sqlite3_context;
struct sqlite3_value;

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
    std::vector<Column> describeQuery(const std::string& sql, std::vector<BindVar>& binds,
                                      const Resolver& resolve) override;
    std::unique_ptr<Cursor> queryReturning(const std::string& sql, std::vector<BindVar>& binds,
                                           const Resolver& resolve, int64_t maxRows) override;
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

public:
    // The tables a statement reads or writes, as storage names.
    struct StatementTables {
        std::vector<std::string> touched, written;
    };

private:
    struct Cached {
        sql::Translation tr;
        std::vector<std::string> resolvedIds;
        std::vector<std::shared_ptr<PreparedSlot>> slots;   // one per SQLite statement of tr.sql
        // DML: the triggers it fires and how it then runs, as of a DDL generation.
        std::shared_ptr<const TriggerPlan> triggers;
        std::vector<std::shared_ptr<const TriggerPlan>> partPlans;   // MERGE, INSERT ALL: per part, null without triggers
        uint64_t triggersGeneration = ~uint64_t{0};
        StatementTables tables;
    };
    // Mutating tables (mutating_tables.cpp): a DML statement's table while
    // its rows change, which SQL run by its row triggers and by the PL/SQL
    // functions it calls may not see (ORA-04091).
    class MutatingMark {
    public:
        MutatingMark(SessionImpl& s, const std::string& table);
        MutatingMark(SessionImpl& s, const std::vector<std::string>& tables);
        ~MutatingMark();
        MutatingMark(const MutatingMark&) = delete;
        MutatingMark& operator=(const MutatingMark&) = delete;

    private:
        SessionImpl& s_;
        size_t n_ = 0;
    };
    // An autonomous transaction sees its tables whole.
    void setMutatingAside();
    void restoreMutating();
    // Starts (or, given null, ends) noting the tables of the statements prepared.
    void noteTables(StatementTables* into);
    // Notes the tables of c's statements from `from` on.
    void collectTables(Cached& c, size_t from);
    void checkMutating(const Cached& c) const;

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
    // A client's call of the PL/SQL engine; an anonymous block or CALL that
    // fails undoes what it changed since it began.
    ExecResult runPlsql(const std::string& text, std::vector<BindVar>& binds);
    ExecResult runDmlStatement(Cached& c, std::vector<BindVar>& binds, const Resolver* resolve, bool wantCursor);
    ExecResult runDmlSteps(Cached& c, std::vector<BindVar>& binds, const Resolver* resolve);
    // MERGE: ORA-30926 when a source row set would update a target row twice.
    void checkStableRows(Cached& c, std::vector<BindVar>& binds, const Resolver* resolve);
    ExecResult runDml(Cached& c, std::vector<BindVar>& binds, const Resolver* resolve, ReturnedRows* returned);
    // DML on a table with triggers: a row at a time, the triggers around
    // each row and around the statement (triggered_dml.cpp).
    struct TableColumn {
        std::string name, decl, defaultSql;
    };
    // The statement's triggers and row-at-a-time statements; null when no
    // trigger fires for it.
    // MERGE and INSERT ALL: non-null when a part has triggers (c.partPlans).
    const TriggerPlan* triggerPlan(Cached& c);
    std::shared_ptr<const TriggerPlan> buildTriggerPlan(const sql::Translation& tr);
    ExecResult runTriggered(Cached& c, const TriggerPlan& plan, std::vector<BindVar>& binds, const Resolver* resolve,
                            ReturnedRows* returned);
    ExecResult runTriggeredParts(Cached& c, std::vector<BindVar>& binds, const Resolver* resolve);
    void runTriggeredRows(const sql::Translation& tr, const TriggerPlan& plan, std::vector<BindVar>& binds,
                          const Resolver* resolve, ReturnedRows* returned, int64_t& rowCount);
    void fireStatementTriggers(const sql::Translation& tr, const TriggerPlan& plan, bool before);
    // Runs `work` under a savepoint of its own: an error undoes what it did, and only that.
    void underTriggerSavepoint(const std::function<void()>& work);
    bool triggerWhen(const TriggerDef& t, const TriggerPlan& plan, const std::vector<Value>& oldRow,
                     const std::vector<Value>& newRow);
    // A statement of the session's own making, prepared once.
    std::shared_ptr<PreparedSlot> ownStatement(const std::string& sqlText);
    ExecResult runDdlStatement(Cached& c, std::vector<BindVar>& binds);
    void execPlain(const char* sql);
    void createTableAs(const sql::Translation& tr);
    // ORA_TRIGGER(owner, name, column) for the ALL_TRIGGERS views (trigger_dictionary.cpp).
    void registerTriggerDescription();
    static void describeTriggerColumn(sqlite3_context* ctx, int argc, sqlite3_value** argv);
    struct TriggerDescription {
        std::string owner, name;
        uint64_t generation = 0;
        std::vector<std::pair<std::string, std::string>> columns;
    };
    TriggerDescription lastTrigger_;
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
    int64_t returningLimit_ = -1;   // queryReturning's maxRows for the statement it runs
    int statementDepth_ = 0;         // nested RETURNING statements, for their savepoints' names
    std::vector<std::string> mutating_;
    std::vector<std::vector<std::string>> mutatingOutside_;   // set aside by autonomous transactions
    std::map<std::string, int64_t> currvals_;
    std::vector<std::string> userFunctions_;   // U$NAME functions registered on db_
    uint64_t functionGeneration_ = 0;
    std::unique_ptr<dict::SqliteDictionary> dictionary_;
    std::unique_ptr<SessionExtension> plsqlState_;
    std::unique_ptr<AutonomousTransactions> autonomous_;
    friend class SqlCursor;
};

} // namespace sandbox
