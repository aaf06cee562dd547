// autonomous.cpp - savepoints, a pre-update hook recording the rows an
// autonomous transaction changes, and their replay after a caller's rollback.
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include "sandbox/autonomous.h"

#include "sandbox/ora_error.h"
#include "sandbox/sql/translator.h"

#include <sqlite3.h>

#include <algorithm>

namespace sandbox {

AutonomousTransactions::~AutonomousTransactions()
{
    if (!frames_.empty())
        sqlite3_preupdate_hook(db_, nullptr, nullptr);
    clear(pending_, 0);
    clear(committed_, 0);
}

void AutonomousTransactions::clear(std::vector<Change>& v, size_t from)
{
    for (size_t i = from; i < v.size(); ++i)
        for (sqlite3_value* x : v[i].values)
            sqlite3_value_free(x);
    v.resize(from < v.size() ? from : v.size());
}

void AutonomousTransactions::hook(void* self, sqlite3* db, int op, const char* dbName, const char* table,
                                  long long oldKey, long long newKey)
{
    auto& me = *static_cast<AutonomousTransactions*>(self);
    // Rows a trigger changes come back when the replayed statement fires it;
    // the dictionary's own rows are bookkeeping, not the transaction's work.
    if (sqlite3_preupdate_depth(db) > 0 || std::string(table).rfind("SYS.", 0) == 0 ||
        std::string(table).rfind("sqlite_", 0) == 0)
        return;
    Change c{dbName, table, op, oldKey, newKey, {}};
    if (op != SQLITE_DELETE) {
        int n = sqlite3_preupdate_count(db);
        for (int i = 0; i < n; ++i) {
            sqlite3_value* v = nullptr;
            sqlite3_preupdate_new(db, i, &v);
            c.values.push_back(sqlite3_value_dup(v));
        }
    }
    me.pending_.push_back(std::move(c));
}

void AutonomousTransactions::exec(const std::string& sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string text = err ? err : "unknown error";
        sqlite3_free(err);
        throw OraError::make(600, "internal error code, arguments: [sqlite], [" + text + "]");
    }
}

void AutonomousTransactions::begin(bool callerIdle)
{
    if (frames_.empty())
        sqlite3_preupdate_hook(db_, &AutonomousTransactions::hook, this);
    Frame f{"tarnel_autonomous_" + std::to_string(frames_.size()), pending_.size(), committed_.size(),
            callerIdle && frames_.empty()};
    exec("SAVEPOINT " + f.savepoint);
    frames_.push_back(std::move(f));
}

void AutonomousTransactions::restart(Frame& f)
{
    exec("RELEASE " + f.savepoint);
    if (f.realCommit) {
        exec("COMMIT");
        exec("BEGIN IMMEDIATE");
    }
    exec("SAVEPOINT " + f.savepoint);
    f.committedMark = committed_.size();
}

void AutonomousTransactions::commit()
{
    Frame& f = frames_.back();
    if (f.realCommit) {
        clear(pending_, f.pendingFrom);
        clear(committed_, 0);
    } else {
        for (size_t i = f.pendingFrom; i < pending_.size(); ++i)
            committed_.push_back(std::move(pending_[i]));
        pending_.resize(f.pendingFrom);
    }
    restart(f);
}

void AutonomousTransactions::rollback()
{
    Frame& f = frames_.back();
    clear(pending_, f.pendingFrom);
    exec("ROLLBACK TO " + f.savepoint);
    // What inner autonomous transactions committed since the savepoint stays.
    replay(f.committedMark);
    clear(pending_, f.pendingFrom);
}

bool AutonomousTransactions::end()
{
    Frame& f = frames_.back();
    bool clean = pending_.size() == f.pendingFrom;
    if (!clean)
        rollback();
    exec("RELEASE " + f.savepoint);
    bool realCommit = f.realCommit;
    frames_.pop_back();
    if (realCommit)
        exec("COMMIT");
    if (frames_.empty())
        sqlite3_preupdate_hook(db_, nullptr, nullptr);
    return clean;
}

void AutonomousTransactions::savepointSet(const std::string& name)
{
    std::erase_if(savepoints_, [&](const auto& s) { return s.first == name; });
    savepoints_.emplace_back(name, committed_.size());
}

void AutonomousTransactions::rolledBackTo(const std::string& name)
{
    auto it = std::find_if(savepoints_.rbegin(), savepoints_.rend(), [&](const auto& s) { return s.first == name; });
    if (it == savepoints_.rend())
        return;
    size_t mark = it->second;
    savepoints_.erase(it.base(), savepoints_.end());   // later savepoints are gone
    size_t pending = pending_.size();
    replay(mark);
    clear(pending_, pending);
}

void AutonomousTransactions::sessionRolledBack()
{
    savepoints_.clear();
    if (committed_.empty())
        return;
    exec("BEGIN IMMEDIATE");
    try {
        replay(0);
        exec("COMMIT");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        clear(committed_, 0);
        throw;
    }
    clear(committed_, 0);
}

void AutonomousTransactions::replay(size_t from)
{
    for (size_t i = from; i < committed_.size(); ++i) {
        const Change& c = committed_[i];
        std::string table = sql::quoteIdentifier(c.db) + "." + sql::quoteIdentifier(c.table);
        std::vector<std::string> cols;
        if (c.op != SQLITE_DELETE) {
            sqlite3_stmt* info = nullptr;
            std::string q = "PRAGMA " + sql::quoteIdentifier(c.db) + ".table_info(" + sql::quoteIdentifier(c.table) + ")";
            if (sqlite3_prepare_v2(db_, q.c_str(), -1, &info, nullptr) == SQLITE_OK)
                while (sqlite3_step(info) == SQLITE_ROW)
                    cols.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(info, 1)));
            sqlite3_finalize(info);
            if (cols.size() != c.values.size())
                throw OraError::make(600, "internal error code, arguments: [autonomous], [" + c.table + "]");
        }
        std::string sql;
        if (c.op == SQLITE_INSERT) {
            sql = "INSERT INTO " + table + " (rowid";
            for (const auto& n : cols)
                sql += ", " + sql::quoteIdentifier(n);
            sql += ") VALUES (?";
            for (size_t k = 0; k < cols.size(); ++k)
                sql += ", ?";
            sql += ")";
        } else if (c.op == SQLITE_UPDATE) {
            sql = "UPDATE " + table + " SET rowid = ?";
            for (const auto& n : cols)
                sql += ", " + sql::quoteIdentifier(n) + " = ?";
            sql += " WHERE rowid = ?";
        } else {
            sql = "DELETE FROM " + table + " WHERE rowid = ?";
        }
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            std::string text = sqlite3_errmsg(db_);
            sqlite3_finalize(st);
            throw OraError::make(600, "internal error code, arguments: [sqlite], [" + text + "]");
        }
        int k = 1;
        if (c.op == SQLITE_DELETE) {
            sqlite3_bind_int64(st, k++, c.oldRowid);
        } else {
            sqlite3_bind_int64(st, k++, c.newRowid);
            for (sqlite3_value* v : c.values)
                sqlite3_bind_value(st, k++, v);
            if (c.op == SQLITE_UPDATE)
                sqlite3_bind_int64(st, k++, c.oldRowid);
        }
        int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        // A row the caller had made and took back is not there to change.
        if (rc != SQLITE_DONE && (rc & 0xff) != SQLITE_CONSTRAINT) {
            throw OraError::make(600, "internal error code, arguments: [sqlite], [" +
                                          std::string(sqlite3_errstr(rc)) + "]");
        }
    }
}

} // namespace sandbox
