// session_dml.cpp - INSERT, UPDATE, DELETE, MERGE and multitable INSERT as
// one statement each: a statement that fails after changing rows undoes what
// it changed and nothing before it (SQLite undoes a single failing
// statement; a RETURNING whose rows cannot be taken, several SQLite
// statements, and an anonymous block or CALL that fails take a savepoint of
// their own). Tables with triggers run a row at a time (triggered_dml.cpp).
#include "sandbox/ora_error.h"
#include "sandbox/session_impl.h"
#include "sandbox/sql/sqlite_values.h"
#include "sandbox/sql_cursor.h"

#include <sqlite3.h>

#include <algorithm>

namespace sandbox {

using sql::StatementKind;

ExecResult SessionImpl::runDmlStatement(Cached& c, std::vector<BindVar>& binds, const Resolver* resolve, bool wantCursor)
{
    const sql::Translation& tr = c.tr;
    ExecResult result;
    beginIfNeeded();
    // Asked for as a query, RETURNING gives its rows as a cursor (BULK
    // COLLECT, a record target).
    std::unique_ptr<ReturnedRows> returned;
    if (wantCursor && !tr.returningInto.empty()) returned = std::make_unique<ReturnedRows>();
    auto withRows = [&](ExecResult r) {
        if (returned) r.cursor = std::make_unique<RowsCursor>(std::move(returned->columns), std::move(returned->rows));
        return r;
    };
    if (tr.returningInto.empty()) return runDml(c, binds, resolve, nullptr);
    // RETURNING: the rows change and their values arrive as one; an error
    // in between (too many rows for single values) undoes the statement.
    int64_t limit = returningLimit_;
    returningLimit_ = -1;
    const std::string savepoint = "\"RET$" + std::to_string(++statementDepth_) + "\"";
    struct Depth {
        int& d;
        ~Depth() { --d; }
    } depthGuard{statementDepth_};
    execPlain(("SAVEPOINT " + savepoint).c_str());
    try {
        result = runDml(c, binds, resolve, returned.get());
        if (returned && limit >= 0 && static_cast<int64_t>(returned->rows.size()) > limit)
            throw OraError::make(1422, "exact fetch returns more than requested number of rows");
    } catch (...) {
        sqlite3_exec(db_, ("ROLLBACK TO " + savepoint + "; RELEASE " + savepoint).c_str(), nullptr, nullptr, nullptr);
        throw;
    }
    execPlain(("RELEASE " + savepoint).c_str());
    return withRows(std::move(result));
}

ExecResult SessionImpl::runDml(Cached& c, std::vector<BindVar>& binds, const Resolver* resolve,
                              ReturnedRows* returned)
{
    const sql::Translation& tr = c.tr;
    if (!tr.target.empty() || !tr.parts.empty())
        if (const TriggerPlan* plan = triggerPlan(c))
            return tr.parts.empty() ? runTriggered(c, *plan, binds, resolve, returned) : runTriggeredParts(c, binds, resolve);
    // A single-row INSERT ... VALUES leaves its table readable to the
    // functions it calls.
    static const std::vector<std::string> none;
    MutatingMark mutating(*this, tr.valuesRow ? none : c.tables.written);
    if (tr.kind == StatementKind::Merge) checkStableRows(c, binds, resolve);
    if (tr.sql.size() > 1) return runDmlSteps(c, binds, resolve);
    auto slot = acquire(c, 0);
    SlotRelease release{slot.get()};
    bindAll(slot->stmt, tr, binds, resolve);
    int rows = 0;
    for (;;) {
        int rc = sqlite3_step(slot->stmt);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) raise(rc, tr.kind);
        captureReturning(slot->stmt, tr, binds, rows++, returned);
    }
    ExecResult result;
    result.rowCount = sqlite3_changes64(db_);
    return result;
}

ExecResult SessionImpl::runDmlSteps(Cached& c, std::vector<BindVar>& binds, const Resolver* resolve)
{
    // MERGE, INSERT ALL: several SQLite statements that succeed or fail as one.
    ExecResult result;
    execPlain("SAVEPOINT \"DML$\"");
    try {
        for (size_t k = 0; k < c.tr.sql.size(); ++k) {
            auto slot = acquire(c, k);
            SlotRelease release{slot.get()};
            bindAll(slot->stmt, c.tr, binds, resolve);
            int rc;
            while ((rc = sqlite3_step(slot->stmt)) == SQLITE_ROW) {}
            if (rc != SQLITE_DONE) raise(rc, c.tr.kind);
            if (std::find(c.tr.uncounted.begin(), c.tr.uncounted.end(), k) == c.tr.uncounted.end())
                result.rowCount += sqlite3_changes64(db_);
        }
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK TO \"DML$\"; RELEASE \"DML$\"", nullptr, nullptr, nullptr);
        throw;
    }
    execPlain("RELEASE \"DML$\"");
    return result;
}

ExecResult SessionImpl::runPlsql(const std::string& text, std::vector<BindVar>& binds)
{
    PlsqlEngine& engine = *server_->engine;
    size_t b = text.find_first_not_of(" \t\r\n");
    std::string head = text.substr(b == std::string::npos ? 0 : b, 8);
    for (char& ch : head) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    bool call = head.rfind("BEGIN", 0) == 0 || head.rfind("DECLARE", 0) == 0 || head.rfind("CALL", 0) == 0 ||
                head.rfind("<<", 0) == 0;
    if (!call) return engine.execute(*this, text, binds);
    // Idle before, the session's transaction holds only the call's work;
    // else a savepoint marks where the call's work begins. (After a COMMIT
    // or ROLLBACK inside the call, the savepoint is gone and what is pending
    // is the call's.) No transaction starts for a call that changes nothing.
    const bool idle = sqlite3_get_autocommit(db_) != 0;
    static const std::string mark = "CALL$";
    if (!idle) {
        execPlain(("SAVEPOINT \"" + mark + "\"").c_str());
        if (!autonomous_) autonomous_ = std::make_unique<AutonomousTransactions>(db_);
        autonomous_->savepointSet(mark);
    }
    try {
        ExecResult r = engine.execute(*this, text, binds);
        if (!idle) sqlite3_exec(db_, ("RELEASE \"" + mark + "\"").c_str(), nullptr, nullptr, nullptr);
        return r;
    } catch (...) {
        if (!sqlite3_get_autocommit(db_)) {
            bool back = !idle && sqlite3_exec(db_, ("ROLLBACK TO \"" + mark + "\"").c_str(), nullptr, nullptr, nullptr) ==
                                     SQLITE_OK;
            if (back) {
                if (autonomous_) autonomous_->rolledBackTo(mark);
                sqlite3_exec(db_, ("RELEASE \"" + mark + "\"").c_str(), nullptr, nullptr, nullptr);
            } else if (!autonomous_ || !autonomous_->active()) {
                rollback();
            }
        }
        throw;
    }
}

} // namespace sandbox
