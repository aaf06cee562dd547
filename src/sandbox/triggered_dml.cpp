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
    Column::Type t = Column::Type::String;
    if (!decl) decl = sqlite3_column_decltype(st, col);
    if (sql::typeFromDecl(decl, t)) return sql::columnValue(st, col, t);
    return sql::fromSqlite(sqlite3_column_value(st, col));
}

struct Release {
    PreparedSlot* s;
    ~Release()
    {
        sqlite3_reset(s->stmt);
        sqlite3_clear_bindings(s->stmt);
        s->inUse = false;
    }
};

} // namespace

std::vector<TriggerDef> SessionImpl::triggersFor(const sql::Translation& tr)
{
    PlsqlEngine* engine = server_->engine.get();
    size_t dot = tr.target.find('.');
    if (!engine || dot == std::string::npos) return {};
    std::vector<TriggerDef> all = engine->triggersOn(*this, tr.target.substr(0, dot), tr.target.substr(dot + 1));
    std::vector<TriggerDef> firing;
    char event = eventOf(tr.kind);
    for (TriggerDef& t : all)
        if (t.enabled && t.fires(event, tr.setColumns)) firing.push_back(std::move(t));
    return firing;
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

const std::vector<SessionImpl::TableColumn>& SessionImpl::tableColumns(const std::string& storage)
{
    auto& entry = tableColumns_[storage];
    uint64_t now = server_->ddlGeneration.load();
    if (entry.first == now && !entry.second.empty()) return entry.second;
    entry.second.clear();
    sql::Stmt s(db_, "SELECT name, type, dflt_value FROM pragma_table_xinfo(?1) WHERE hidden = 0 ORDER BY cid");
    s.bind(1, storage);
    while (s.step()) entry.second.push_back({s.text(0), s.text(1), s.isNull(2) ? std::string() : s.text(2)});
    entry.first = now;
    return entry.second;
}

bool SessionImpl::triggerWhen(const TriggerDef& t, const std::vector<TableColumn>& columns,
                              const std::vector<Value>& oldRow, const std::vector<Value>& newRow)
{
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

ExecResult SessionImpl::runTriggered(Cached& c, std::vector<BindVar>& binds, const Resolver* resolve,
                                     const std::vector<TriggerDef>& triggers)
{
    const sql::Translation& tr = c.tr;
    const char event = eventOf(tr.kind);
    if (event == 'U' && tr.setColumns.empty())
        throw OraError::make(3001, "unimplemented feature: UPDATE SET (columns) = (subquery) on a table with triggers");
    const std::vector<TableColumn> columns = tableColumns(tr.target);
    std::vector<std::string> names;
    for (const TableColumn& col : columns) names.push_back(col.name);
    const std::string table = quotedName(tr.target);
    const size_t nb = tr.binds.size();
    auto bindStatement = [&](sqlite3_stmt* st) {
        if (nb > 0 && sqlite3_bind_parameter_count(st) > 0) bindAll(st, tr, binds, resolve);
    };
    auto indexOf = [&](const std::string& name) -> size_t {
        for (size_t k = 0; k < columns.size(); ++k)
            if (columns[k].name == name) return k;
        throw OraError::make(904, quotedName(name) + ": invalid identifier");
    };

    // The rows the statement touches, read before anything changes.
    struct Row {
        int64_t rowid = 0;
        std::vector<Value> oldRow, newRow;
    };
    std::vector<Row> rows;
    {
        std::string select;
        if (event == 'I') {
            select = tr.rowSource;
        } else {
            std::string alias = quotedName(tr.alias);
            select = "SELECT " + alias + ".rowid";
            for (const TableColumn& col : columns) select += ", " + alias + "." + quotedName(col.name);
            for (const std::string& v : tr.setValues) select += ", " + v;
            select += tr.rowSource;
        }
        auto slot = ownStatement(select);
        Release release{slot.get()};
        sqlite3_stmt* st = slot->stmt;
        bindStatement(st);
        std::vector<size_t> targets;
        if (event == 'I') {
            if (tr.insertColumns.empty())
                for (size_t k = 0; k < columns.size(); ++k) targets.push_back(k);
            for (const std::string& name : tr.insertColumns) targets.push_back(indexOf(name));
            if (sqlite3_column_count(st) != static_cast<int>(targets.size()))
                throw OraError::make(sqlite3_column_count(st) < static_cast<int>(targets.size()) ? 947 : 913,
                                     sqlite3_column_count(st) < static_cast<int>(targets.size()) ? "not enough values"
                                                                                                 : "too many values");
        } else {
            for (const std::string& name : tr.setColumns) targets.push_back(indexOf(name));
        }
        std::vector<Value> defaults(columns.size());
        if (event == 'I')
            for (size_t k = 0; k < columns.size(); ++k)
                if (!columns[k].defaultSql.empty()) {
                    auto d = ownStatement("SELECT " + columns[k].defaultSql);
                    Release rd{d.get()};
                    if (sqlite3_step(d->stmt) == SQLITE_ROW) defaults[k] = cell(d->stmt, 0, columns[k].decl.c_str());
                }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            Row r;
            if (event == 'I') {
                r.oldRow.assign(columns.size(), Value());
                r.newRow = defaults;
                for (size_t k = 0; k < targets.size(); ++k) r.newRow[targets[k]] = cell(st, static_cast<int>(k));
            } else {
                r.rowid = sqlite3_column_int64(st, 0);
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

    // How each row is written, by rowid; the statement's own binds come first.
    std::string write;
    std::string alias = quotedName(tr.alias);
    if (event == 'I') {
        std::string cols, vals;
        for (size_t k = 0; k < columns.size(); ++k) {
            cols += (k ? ", " : "") + quotedName(columns[k].name);
            vals += (k ? ", " : "") + param(nb + k + 1);
        }
        write = "INSERT INTO " + table + " (" + cols + ") VALUES (" + vals + ")";
    } else if (event == 'U') {
        write = "UPDATE " + table + " AS " + alias + " SET ";
        for (size_t k = 0; k < columns.size(); ++k)
            write += (k ? ", " : "") + quotedName(columns[k].name) + " = " + param(nb + k + 1);
        write += " WHERE " + alias + ".rowid = " + param(nb + columns.size() + 1);
    } else {
        write = "DELETE FROM " + table + " AS " + alias + " WHERE " + alias + ".rowid = " + param(nb + columns.size() + 1);
    }
    if (!tr.returningSql.empty()) write += " RETURNING " + tr.returningSql;

    TriggerFiring statementFiring;
    statementFiring.event = event;
    statementFiring.columns = &names;
    statementFiring.setColumns = &tr.setColumns;
    PlsqlEngine& engine = *server_->engine;
    auto fireStatement = [&](bool before) {
        for (const TriggerDef& t : triggers)
            if (!t.rowLevel && t.before == before) engine.fireTrigger(*this, t, statementFiring);
    };
    bool afterRow = false;
    for (const TriggerDef& t : triggers) afterRow = afterRow || (t.rowLevel && !t.before);

    if (triggerDepth_ >= 32)
        throw OraError::make(36, "maximum number of recursive SQL levels (50) exceeded");
    std::string savepoint = "\"TRG$" + std::to_string(++triggerDepth_) + "\"";
    struct Depth {
        int& d;
        ~Depth() { --d; }
    } depth{triggerDepth_};
    execPlain(("SAVEPOINT " + savepoint).c_str());
    ExecResult result;
    try {
        fireStatement(true);
        for (Row& r : rows) {
            TriggerFiring f = statementFiring;
            f.oldRow = &r.oldRow;
            f.newRow = &r.newRow;
            for (const TriggerDef& t : triggers)
                if (t.rowLevel && t.before && triggerWhen(t, columns, r.oldRow, r.newRow))
                    engine.fireTrigger(*this, t, f);
            auto slot = ownStatement(write);
            Release release{slot.get()};
            sqlite3_stmt* st = slot->stmt;
            bindStatement(st);
            if (event != 'D')
                for (size_t k = 0; k < columns.size(); ++k)
                    sql::bindValue(st, static_cast<int>(nb + k + 1), r.newRow[k]);
            if (event != 'I') sqlite3_bind_int64(st, static_cast<int>(nb + columns.size() + 1), r.rowid);
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                if (result.rowCount == 0) captureReturning(st, tr, binds);
            }
            if (rc != SQLITE_DONE) raise(rc, tr.kind);
            if (event == 'I') r.rowid = sqlite3_last_insert_rowid(db_);
            ++result.rowCount;
            if (!afterRow) continue;
            if (event != 'D') {
                // The row as stored (the column rules convert and round).
                std::string cols;
                for (size_t k = 0; k < columns.size(); ++k) cols += (k ? ", " : "") + quotedName(columns[k].name);
                auto back = ownStatement("SELECT " + cols + " FROM " + table + " WHERE rowid = ?1");
                Release rb{back.get()};
                sqlite3_bind_int64(back->stmt, 1, r.rowid);
                if (sqlite3_step(back->stmt) == SQLITE_ROW)
                    for (size_t k = 0; k < columns.size(); ++k)
                        r.newRow[k] = cell(back->stmt, static_cast<int>(k), columns[k].decl.c_str());
            }
            for (const TriggerDef& t : triggers)
                if (t.rowLevel && !t.before && triggerWhen(t, columns, r.oldRow, r.newRow))
                    engine.fireTrigger(*this, t, f);
        }
        fireStatement(false);
    } catch (...) {
        sqlite3_exec(db_, ("ROLLBACK TO " + savepoint + "; RELEASE " + savepoint).c_str(), nullptr, nullptr, nullptr);
        throw;
    }
    execPlain(("RELEASE " + savepoint).c_str());
    return result;
}

} // namespace sandbox
