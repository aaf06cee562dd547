// mutating_tables.cpp - Oracle's mutating-table rule. While a DML statement
// changes its table's rows, the SQL its row triggers run, and the SQL of the
// PL/SQL functions the statement calls, may neither read nor change that
// table (ORA-04091): they would see it half changed. A single-row INSERT ...
// VALUES leaves its table readable; statement triggers run before and after
// the rows change, when the table is whole.
#include "sandbox/ora_error.h"
#include "sandbox/session_impl.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace sandbox {

namespace {

// SQLite's authorizer names every table a statement reads or writes while
// it is prepared, views and SQLite triggers expanded.
int noteTable(void* out, int action, const char* a, const char*, const char*, const char* trigger)
{
    bool write = false;
    switch (action) {
    case SQLITE_READ: break;
    case SQLITE_INSERT: case SQLITE_UPDATE: case SQLITE_DELETE: write = !trigger; break;
    default: return SQLITE_OK;
    }
    if (!a || std::strncmp(a, "sqlite_", 7) == 0) return SQLITE_OK;
    auto add = [a](std::vector<std::string>& v) {
        if (std::find(v.begin(), v.end(), a) == v.end()) v.emplace_back(a);
    };
    auto& tables = *static_cast<SessionImpl::StatementTables*>(out);
    add(tables.touched);
    if (write) add(tables.written);
    return SQLITE_OK;
}

} // namespace

void SessionImpl::noteTables(StatementTables* into)
{
    if (into) sqlite3_set_authorizer(db_, noteTable, into);
    else sqlite3_set_authorizer(db_, nullptr, nullptr);
}

void SessionImpl::collectTables(Cached& c, size_t from)
{
    noteTables(&c.tables);
    for (size_t k = from; k < c.tr.sql.size(); ++k) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db_, c.tr.sql[k].c_str(), -1, &st, nullptr);
        sqlite3_finalize(st);
    }
    noteTables(nullptr);
}

void SessionImpl::checkMutating(const Cached& c) const
{
    for (const std::string& t : c.tables.touched)
        if (std::find(mutating_.begin(), mutating_.end(), t) != mutating_.end())
            throw OraError::make(4091, "table " + t + " is mutating, trigger/function may not see it");
}

SessionImpl::MutatingMark::MutatingMark(SessionImpl& s, const std::vector<std::string>& tables) : s_(s)
{
    s_.mutating_.insert(s_.mutating_.end(), tables.begin(), tables.end());
    n_ = tables.size();
}

SessionImpl::MutatingMark::MutatingMark(SessionImpl& s, const std::string& table) : s_(s)
{
    s_.mutating_.push_back(table);
    n_ = 1;
}

SessionImpl::MutatingMark::~MutatingMark() { s_.mutating_.resize(s_.mutating_.size() - n_); }

std::vector<Column> SessionImpl::describeQuery(const std::string& sql, std::vector<BindVar>& binds,
                                              const Resolver& resolve)
{
    setMutatingAside();
    struct Restore {
        SessionImpl& s;
        ~Restore() { s.restoreMutating(); }
    } restore{*this};
    return query(sql, binds, resolve)->columns();
}

void SessionImpl::setMutatingAside()
{
    mutatingOutside_.push_back(std::move(mutating_));
    mutating_.clear();
}

void SessionImpl::restoreMutating()
{
    if (mutatingOutside_.empty()) return;
    mutating_ = std::move(mutatingOutside_.back());
    mutatingOutside_.pop_back();
}

} // namespace sandbox
