// triggered_dml.cpp - INSERT, UPDATE and DELETE on a table with triggers.
// The statement's rows are read first (its WHERE and SET, or its VALUES /
// query, as translated); then each row fires the BEFORE row triggers (which
// may change :NEW), is written by rowid, and fires the AFTER row triggers.
// Statement triggers fire once around it all. Everything runs under a
// savepoint, so an error (RAISE_APPLICATION_ERROR in a trigger) undoes the
// whole statement and leaves the transaction's earlier work alone.
#include "sandbox/ora_error.h"
#include "sandbox/session_impl.h"
#include "sandbox/sql/sqlite_values.h"
#include "sandbox/sql/stmt.h"

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <unordered_set>

namespace sandbox {

using sql::StatementKind;

namespace {

char eventOf(StatementKind k) { return k == StatementKind::Insert ? 'I' : k == StatementKind::Update ? 'U' : 'D'; }

std::string quotedName(const std::string& s) { return "\"" + s + "\""; }

std::string param(size_t n) { return "?" + std::to_string(n); }

// A cell of a row read back: typed by the column's declared type when
// SQLite knows it (a table column), else as SQLite holds it (an expression).
Value cell(sqlite3_stmt* st, int col, const char* decl = nullptr)
{
    sql::ColumnRead read;
    if (!decl) decl = sqlite3_column_decltype(st, col);
    if (sql::readFromDecl(decl, read)) return sql::columnValue(st, col, read);
    return sql::fromSqlite(sqlite3_column_value(st, col));
}


} // namespace


// What a DML statement on a table with triggers needs at each execution,
// worked out once per DDL generation.
struct SessionImpl::TriggerPlan {
    char event = 'I';
    std::vector<TriggerDef> triggers;          // those the statement fires, in firing order
    std::vector<TableColumn> columns;          // the table's
    std::vector<std::string> names;            // their names
    std::vector<size_t> targets;               // INSERT: the columns given; UPDATE: the columns set
    std::string select;                        // the rows, read before anything changes
    std::string write;                         // one row, by rowid; the statement's binds come first
    std::string readBack;                      // a written row as stored
    bool afterRow = false, beforeRow = false;
};

const SessionImpl::TriggerPlan* SessionImpl::triggerPlan(Cached& c)
{
    uint64_t now = server_->ddlGeneration.load();
    if (c.triggersGeneration == now) return c.triggers.get();
    c.triggers.reset();
    c.partPlans.clear();
    c.triggersGeneration = ~uint64_t{0};
    if (c.tr.parts.empty()) {
        c.triggers = buildTriggerPlan(c.tr);
    } else {
        // MERGE, INSERT ALL: a plan per part; one of them with triggers
        // makes the whole statement run a row at a time.
        bool any = false;
        for (const sql::Translation& part : c.tr.parts) {
            c.partPlans.push_back(part.kind == StatementKind::Query ? nullptr : buildTriggerPlan(part));
            any = any || c.partPlans.back();
        }
        if (any) c.triggers = std::make_shared<TriggerPlan>();   // marks the parts' plans as wanted
        else c.partPlans.clear();
    }
    c.triggersGeneration = now;
    return c.triggers.get();
}

std::shared_ptr<const SessionImpl::TriggerPlan> SessionImpl::buildTriggerPlan(const sql::Translation& tr)
{
    PlsqlEngine* engine = server_->engine.get();
    size_t dot = tr.target.find('.');
    if (!engine || dot == std::string::npos) return nullptr;
    auto plan = std::make_shared<TriggerPlan>();
    plan->event = eventOf(tr.kind);
    for (TriggerDef& t : engine->triggersOn(*this, tr.target.substr(0, dot), tr.target.substr(dot + 1)))
        if (t.enabled && t.fires(plan->event, tr.setColumns)) plan->triggers.push_back(std::move(t));
    if (plan->triggers.empty()) return nullptr;
    if (plan->event == 'U' && tr.setColumns.empty())
        throw OraError::make(3001, "unimplemented feature: UPDATE without SET columns on a table with triggers");
    for (const TriggerDef& t : plan->triggers) {
        plan->afterRow = plan->afterRow || (t.rowLevel && !t.before);
        plan->beforeRow = plan->beforeRow || (t.rowLevel && t.before);
    }

    sql::Stmt info(db_, "SELECT name, type, dflt_value FROM pragma_table_xinfo(?1) WHERE hidden = 0 ORDER BY cid");
    info.bind(1, tr.target);
    while (info.step()) {
        plan->columns.push_back({info.text(0), info.text(1), info.isNull(2) ? std::string() : info.text(2)});
        plan->names.push_back(info.text(0));
    }
    const auto& columns = plan->columns;
    auto indexOf = [&](const std::string& name) -> size_t {
        for (size_t k = 0; k < columns.size(); ++k)
            if (columns[k].name == name) return k;
        throw OraError::make(904, quotedName(name) + ": invalid identifier");
    };
    const std::string table = quotedName(tr.target), alias = quotedName(tr.alias);
    const size_t nb = tr.binds.size();
    std::string cols;
    for (size_t k = 0; k < columns.size(); ++k) cols += (k ? ", " : "") + quotedName(columns[k].name);
    if (plan->event == 'I') {
        plan->select = tr.rowSource;
        if (tr.insertColumns.empty())
            for (size_t k = 0; k < columns.size(); ++k) plan->targets.push_back(k);
        for (const std::string& name : tr.insertColumns) plan->targets.push_back(indexOf(name));
        std::string vals;
        for (size_t k = 0; k < columns.size(); ++k) vals += (k ? ", " : "") + param(nb + k + 1);
        plan->write = "INSERT INTO " + table + " (" + cols + ") VALUES (" + vals + ")";
    } else {
        for (const std::string& name : tr.setColumns) plan->targets.push_back(indexOf(name));
        plan->select = "SELECT " + alias + ".rowid";
        for (const TableColumn& col : columns) plan->select += ", " + alias + "." + quotedName(col.name);
        for (const std::string& v : tr.setValues) plan->select += ", " + v;
        plan->select += tr.rowSource;
        std::string key = " WHERE " + alias + ".rowid = " + param(nb + columns.size() + 1);
        if (plan->event == 'U') {
            plan->write = "UPDATE " + table + " AS " + alias + " SET ";
            for (size_t k = 0; k < columns.size(); ++k)
                plan->write += (k ? ", " : "") + quotedName(columns[k].name) + " = " + param(nb + k + 1);
            plan->write += key;
        } else {
            plan->write = "DELETE FROM " + table + " AS " + alias + key;
        }
    }
    if (!tr.returningSql.empty()) plan->write += " RETURNING " + tr.returningSql;
    plan->readBack = "SELECT " + cols + " FROM " + table + " WHERE rowid = ?1";
    return plan;
}

std::shared_ptr<PreparedSlot> SessionImpl::ownStatement(const std::string& sqlText)
{
    auto& slot = own_[sqlText];
    if (slot && !slot->inUse) {
        slot->inUse = true;
        return slot;
    }
    auto fresh = std::make_shared<PreparedSlot>();
    int rc = sqlite3_prepare_v2(db_, sqlText.c_str(), -1, &fresh->stmt, nullptr);
    if (rc != SQLITE_OK) raise(rc);
    fresh->inUse = true;
    if (!slot) slot = fresh;   // a nested use of a busy one keeps its copy private
    return fresh;
}


bool SessionImpl::triggerWhen(const TriggerDef& t, const TriggerPlan& plan, const std::vector<Value>& oldRow,
                              const std::vector<Value>& newRow)
{
    const std::vector<TableColumn>& columns = plan.columns;
    if (t.when.empty()) return true;
    // The condition is SQL over the row: NEW.col and OLD.col are bound as
    // PL/SQL names are.
    Resolver rowValue = [&](const std::string& id) -> std::optional<Value> {
        size_t dot = id.find('.');
        if (dot == std::string::npos) return std::nullopt;
        std::string rec = id.substr(0, dot), col = id.substr(dot + 1);
        const std::vector<Value>* row = rec == t.newName ? &newRow : rec == t.oldName ? &oldRow : nullptr;
        if (!row) return std::nullopt;
        for (size_t k = 0; k < columns.size(); ++k)
            if (columns[k].name == col) return (*row)[k];
        return std::nullopt;
    };
    std::vector<BindVar> none;
    auto cursor = query("SELECT 1 FROM DUAL WHERE " + t.when, none, rowValue);
    std::vector<Value> row;
    return cursor->fetch(row);
}


void SessionImpl::fireStatementTriggers(const sql::Translation& tr, const TriggerPlan& plan, bool before)
{
    TriggerFiring f;
    f.event = plan.event;
    f.columns = &plan.names;
    f.setColumns = &tr.setColumns;
    for (const TriggerDef& t : plan.triggers)
        if (!t.rowLevel && t.before == before) server_->engine->fireTrigger(*this, t, f);
}

void SessionImpl::runTriggeredRows(const sql::Translation& tr, const TriggerPlan& plan, std::vector<BindVar>& binds,
                                   const Resolver* resolve, ReturnedRows* returned, int64_t& rowCount)
{
    const char event = plan.event;
    const std::vector<TableColumn>& columns = plan.columns;
    const size_t nb = tr.binds.size();
    auto bindStatement = [&](sqlite3_stmt* st) {
        if (nb > 0) bindAll(st, tr, binds, resolve);
    };

    // The rows the statement touches, read before any of them changes.
    struct Row {
        int64_t rowid = 0;
        std::vector<Value> oldRow, newRow;
    };
    std::vector<Row> rows;
    {
        auto slot = ownStatement(plan.select);
        SlotRelease release{slot.get()};
        sqlite3_stmt* st = slot->stmt;
        bindStatement(st);
        const auto& targets = plan.targets;
        std::vector<Value> defaults(columns.size());
        if (event == 'I')
            for (size_t k = 0; k < columns.size(); ++k)
                if (!columns[k].defaultSql.empty()) {
                    auto d = ownStatement("SELECT " + columns[k].defaultSql);
                    SlotRelease rd{d.get()};
                    if (sqlite3_step(d->stmt) == SQLITE_ROW) defaults[k] = cell(d->stmt, 0, columns[k].decl.c_str());
                }
        std::unordered_set<int64_t> seen;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            Row r;
            if (event == 'I') {
                r.oldRow.assign(columns.size(), Value());
                r.newRow = defaults;
                for (size_t k = 0; k < targets.size(); ++k) r.newRow[targets[k]] = cell(st, static_cast<int>(k));
            } else {
                r.rowid = sqlite3_column_int64(st, 0);
                // A MERGE whose source matches a target row twice.
                if (!seen.insert(r.rowid).second)
                    throw OraError::make(30926, "unable to get a stable set of rows in the source tables");
                for (size_t k = 0; k < columns.size(); ++k)
                    r.oldRow.push_back(cell(st, static_cast<int>(k + 1), columns[k].decl.c_str()));
                r.newRow = event == 'U' ? r.oldRow : std::vector<Value>(columns.size());
                for (size_t k = 0; k < targets.size(); ++k)
                    r.newRow[targets[k]] = cell(st, static_cast<int>(columns.size() + 1 + k));
            }
            rows.push_back(std::move(r));
        }
        if (rc != SQLITE_DONE) raise(rc, tr.kind);
    }

    TriggerFiring rowFiring;
    rowFiring.event = event;
    rowFiring.columns = &plan.names;
    rowFiring.setColumns = &tr.setColumns;
    PlsqlEngine& engine = *server_->engine;
    auto fire = [&](bool before, TriggerFiring& f, const Row& r) {
        for (const TriggerDef& t : plan.triggers)
            if (t.rowLevel && t.before == before && triggerWhen(t, plan, r.oldRow, r.newRow))
                engine.fireTrigger(*this, t, f);
    };
    for (Row& r : rows) {
        TriggerFiring f = rowFiring;
        f.oldRow = &r.oldRow;
        f.newRow = &r.newRow;
        if (plan.beforeRow) fire(true, f, r);
        auto slot = ownStatement(plan.write);
        SlotRelease release{slot.get()};
        sqlite3_stmt* st = slot->stmt;
        bindStatement(st);
        if (event != 'D')
            for (size_t k = 0; k < columns.size(); ++k)
                sql::bindValue(st, static_cast<int>(nb + k + 1), r.newRow[k]);
        if (event != 'I') sqlite3_bind_int64(st, static_cast<int>(nb + columns.size() + 1), r.rowid);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            captureReturning(st, tr, binds, rowCount, returned);
        if (rc != SQLITE_DONE) raise(rc, tr.kind);
        if (event == 'I') r.rowid = sqlite3_last_insert_rowid(db_);
        ++rowCount;
        if (!plan.afterRow) continue;
        if (event != 'D') {
            // The row as stored (the column rules convert and round).
            auto back = ownStatement(plan.readBack);
            SlotRelease rb{back.get()};
            sqlite3_bind_int64(back->stmt, 1, r.rowid);
            if (sqlite3_step(back->stmt) == SQLITE_ROW)
                for (size_t k = 0; k < columns.size(); ++k)
                    r.newRow[k] = cell(back->stmt, static_cast<int>(k), columns[k].decl.c_str());
        }
        fire(false, f, r);
    }
}

void SessionImpl::checkStableRows(Cached& c, std::vector<BindVar>& binds, const Resolver* resolve)
{
    for (const sql::Translation& part : c.tr.parts) {
        if (part.kind != StatementKind::Update) continue;
        // Before the statement runs, every target row is an old one: the
        // limit to rows there before (DELETE WHERE) can go.
        std::string rows = part.rowSource;
        size_t mark = rows.find("ORA_MERGE_MARK()");
        if (mark != std::string::npos) rows = rows.substr(0, rows.rfind(" AND ", mark));
        auto slot = ownStatement("SELECT 1" + rows + " GROUP BY " + quotedName(part.alias) +
                                 ".rowid HAVING COUNT(*) > 1 LIMIT 1");
        SlotRelease release{slot.get()};
        if (!part.binds.empty()) bindAll(slot->stmt, part, binds, resolve);
        int rc = sqlite3_step(slot->stmt);
        if (rc == SQLITE_ROW) throw OraError::make(30926, "unable to get a stable set of rows in the source tables");
        if (rc != SQLITE_DONE) raise(rc, c.tr.kind);
    }
}

void SessionImpl::underTriggerSavepoint(const std::function<void()>& work)
{
    if (triggerDepth_ >= 32) throw OraError::make(36, "maximum number of recursive SQL levels (50) exceeded");
    const std::string savepoint = "\"TRG$" + std::to_string(++triggerDepth_) + "\"";
    struct Depth {
        int& d;
        ~Depth() { --d; }
    } depthGuard{triggerDepth_};
    auto plain = [&](const std::string& text) {
        auto slot = ownStatement(text);
        SlotRelease release{slot.get()};
        int rc = sqlite3_step(slot->stmt);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) raise(rc);
    };
    plain("SAVEPOINT " + savepoint);
    try {
        work();
    } catch (...) {
        sqlite3_exec(db_, ("ROLLBACK TO " + savepoint + "; RELEASE " + savepoint).c_str(), nullptr, nullptr, nullptr);
        throw;
    }
    plain("RELEASE " + savepoint);
}

ExecResult SessionImpl::runTriggered(Cached& c, const TriggerPlan& plan, std::vector<BindVar>& binds,
                                     const Resolver* resolve, ReturnedRows* returned, bool singleRow)
{
    // The statement's cache entry stays put (busy) while its triggers run
    // statements of their own.
    std::shared_ptr<const TriggerPlan> keep = c.triggers;
    auto busy = acquire(c, 0);
    SlotRelease holding{busy.get()};
    const sql::Translation& tr = c.tr;
    if (plan.event == 'I') {
        // A wrong number of values is the statement's own error: no trigger fires.
        auto slot = ownStatement(plan.select);
        SlotRelease release{slot.get()};
        int n = sqlite3_column_count(slot->stmt), want = static_cast<int>(plan.targets.size());
        if (n != want) throw OraError::make(n < want ? 947 : 913, n < want ? "not enough values" : "too many values");
    }
    ExecResult result;
    underTriggerSavepoint([&] {
        fireStatementTriggers(tr, plan, true);
        {
            // A single-row INSERT ... VALUES leaves the table readable to its row triggers.
            std::optional<MutatingMark> mutating;
            if (!singleRow) mutating.emplace(*this, tr.target);
            runTriggeredRows(tr, plan, binds, resolve, returned, result.rowCount);
        }
        fireStatementTriggers(tr, plan, false);
    });
    return result;
}

ExecResult SessionImpl::runTriggeredParts(Cached& c, std::vector<BindVar>& binds, const Resolver* resolve)
{
    // MERGE, INSERT ALL: the BEFORE statement triggers of every part, each
    // part's rows in turn (the parts without triggers as they are), then the
    // AFTER statement triggers.
    std::shared_ptr<const TriggerPlan> keep = c.triggers;
    std::vector<std::shared_ptr<const TriggerPlan>> plans = c.partPlans;
    auto busy = acquire(c, 0);
    SlotRelease holding{busy.get()};
    const sql::Translation& tr = c.tr;
    // A table's statement triggers fire once, however many parts write it.
    auto firstOf = [&](size_t k) {
        for (size_t j = 0; j < k; ++j)
            if (plans[j] && plans[j]->event == plans[k]->event && tr.parts[j].target == tr.parts[k].target) return false;
        return true;
    };
    auto statementTriggers = [&](bool before) {
        // In the order of MERGE's clauses: UPDATE, DELETE, INSERT.
        for (char event : {'U', 'D', 'I'})
            for (size_t k = 0; k < plans.size(); ++k)
                if (plans[k] && plans[k]->event == event && firstOf(k))
                    fireStatementTriggers(tr.parts[k], *plans[k], before);
    };
    ExecResult result;
    underTriggerSavepoint([&] {
        statementTriggers(true);
        {
            MutatingMark mutating(*this, c.tables.written);
            for (size_t k = 0; k < tr.parts.size(); ++k) {
                bool counted = std::find(tr.uncounted.begin(), tr.uncounted.end(), k) == tr.uncounted.end();
                int64_t rows = 0;
                if (plans[k]) {
                    runTriggeredRows(tr.parts[k], *plans[k], binds, resolve, nullptr, rows);
                } else {
                    auto slot = acquire(c, k);
                    SlotRelease release{slot.get()};
                    bindAll(slot->stmt, tr, binds, resolve);
                    int rc;
                    while ((rc = sqlite3_step(slot->stmt)) == SQLITE_ROW) {}
                    if (rc != SQLITE_DONE) raise(rc, tr.kind);
                    rows = tr.parts[k].kind == StatementKind::Query ? 0 : sqlite3_changes64(db_);
                }
                if (counted) result.rowCount += rows;
            }
        }
        statementTriggers(false);
    });
    return result;
}

} // namespace sandbox
