// constraints.cpp - SYS.CON$ / SYS.CCOL$ and the foreign keys' triggers.
//
// A foreign key is kept by triggers rather than SQLite's own foreign keys,
// whose errors name no constraint and which cannot be dropped from a table:
// AFTER INSERT/UPDATE on the child check the parent key (ORA-02291); AFTER
// DELETE on the parent refuses (ORA-02292), cascades or sets NULL; AFTER
// UPDATE of the parent key refuses while children refer to the old value.
// Their names start "con/OWNER.NAME/", so they go with their constraint.
#include "sandbox/dict/constraints.h"

#include "sandbox/sql/formats.h"
#include "sandbox/sql/stmt.h"

#include <sqlite3.h>

#include <algorithm>

namespace sandbox::dict {

namespace {

// s between quote characters q, a q inside doubled.
std::string quote(const std::string& s, char q)
{
    // Example: quote("O'Brien", '\'') gives 'O''Brien', and quote("A\"B", '"') gives "A""B".
    std::string r(1, q);
    for (char c : s) {
        if (c == q) r += q;
        r += c;
    }
    return r + q;
}

std::string ident(const std::string& s) { return quote(s, '"'); }
std::string literal(const std::string& s) { return quote(s, '\''); }

// The text may hold several statements. On failure the message SQLite returned is used when there
// is one, otherwise the connection's last message, and either is turned into an Oracle error and
// thrown.
void exec(sqlite3* db, const std::string& sqlText)
{
    char* err = nullptr;
    int rc = sqlite3_exec(db, sqlText.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string m = err ? err : sqlite3_errmsg(db);
        sqlite3_free(err);
        throw sql::oraErrorFor(rc, m);
    }
}

// The counter starts at 7001 when SYS.PROPS$ has no row for it. It is stored as n+1 on every call,
// before the caller checks whether the name is already taken.
std::string nextSystemName(sqlite3* db)
{
    int64_t n = 7001;
    {
        sql::Stmt s(db, "SELECT VALUE FROM \"SYS.PROPS$\" WHERE NAME = 'NEXT_CONSTRAINT'");
        if (s.step()) n = std::stoll(s.text(0));
    }
    sql::Stmt u(db, "INSERT OR REPLACE INTO \"SYS.PROPS$\" (NAME, VALUE) VALUES ('NEXT_CONSTRAINT', ?1)");
    u.bind(1, std::to_string(n + 1)).run();
    return "SYS_C00" + std::to_string(n);   // Oracle's form: SYS_C007001, SYS_C0012345
}

// Ordered by POSITION and then by name; check constraints have NULL positions, so their columns
// come back in name order.
std::vector<std::string> columnsOf(sqlite3* db, const std::string& owner, const std::string& name)
{
    sql::Stmt s(db, "SELECT COLUMN_NAME FROM \"SYS.CCOL$\" WHERE OWNER = ?1 AND CONSTRAINT_NAME = ?2 ORDER BY POSITION, COLUMN_NAME");
    s.bind(1, owner).bind(2, name);
    std::vector<std::string> cols;
    while (s.step()) cols.push_back(s.text(0));
    return cols;
}

// Both lists are taken by value and sorted, so order does not matter but repeats do: {B, A} equals
// {A, B}, while {A, A} does not equal {A}.
bool sameSet(std::vector<std::string> a, std::vector<std::string> b)
{
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

bool tableExists(sqlite3* db, const std::string& storage)
{
    sql::Stmt s(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
    s.bind(1, storage);
    return s.step();
}

bool hasColumn(sqlite3* db, const std::string& storage, const std::string& column)
{
    sql::Stmt s(db, "SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2");
    s.bind(1, storage).bind(2, column);
    return s.step();
}

// The parent key a foreign key refers to: its constraint name and columns.
std::pair<std::string, std::vector<std::string>> parentKey(sqlite3* db, const sql::ConstraintDef& c)
{
    // The missing parent table is ORA-00942. Ordering by type puts 'P' ahead of 'U'. With no
    // listed columns, only the primary key matches, and its columns come back in POSITION order.
    // With a list, any key on the same set matches and the list comes back as written, so child
    // column k pairs with the k-th listed parent column: FK (A, B) REFERENCES T (Y, X) against a
    // key on (X, Y) pairs A with Y.
    std::string parent = sql::storageName(c.refOwner, c.refTable);
    if (!tableExists(db, parent)) throw OraError::make(942, "table or view does not exist");
    sql::Stmt s(db, "SELECT CONSTRAINT_NAME, CONSTRAINT_TYPE FROM \"SYS.CON$\" WHERE OWNER = ?1 AND TABLE_NAME = ?2 "
                    "AND CONSTRAINT_TYPE IN ('P', 'U') ORDER BY CONSTRAINT_TYPE");
    s.bind(1, c.refOwner).bind(2, c.refTable);
    while (s.step()) {
        std::string name = s.text(0);
        std::vector<std::string> cols = columnsOf(db, c.refOwner, name);
        if (c.refColumns.empty() ? s.text(1) == "P" : sameSet(cols, c.refColumns)) {
            if (c.refColumns.empty()) return {name, cols};
            return {name, c.refColumns};
        }
    }
    if (c.refColumns.empty()) throw OraError::make(2268, "referenced table does not have a primary key");
    throw OraError::make(2270, "no matching unique or primary key for this column-list");
}

// Creates four triggers under the constraint's prefix: insert and update on the child, delete and
// rekey on the parent. parentCols must line up with c.columns by position.
void foreignKeyTriggers(sqlite3* db, const std::string& owner, const std::string& name, const std::string& table,
                        const sql::ConstraintDef& c, const std::vector<std::string>& parentCols)
{
    const std::string child = ident(sql::storageName(owner, table));
    const std::string parent = ident(sql::storageName(c.refOwner, c.refTable));
    const std::string prefix = "con/" + owner + "." + name + "/";
    const std::string qualified = owner + "." + name;
    auto trigger = [&](const std::string& what) { return "CREATE TRIGGER " + ident(prefix + what) + " "; };
    // Yields only the SELECT RAISE part; each caller appends the WHERE clause that decides whether
    // it fires.
    auto raise = [&](int code) {
        return "SELECT RAISE(ABORT, " +
               literal(oraCode(code) + ": integrity constraint (" + qualified + ") violated - " +
                       (code == 2291 ? "parent key not found" : "child record found")) +
               ")";
    };
    // child column = parent column, with the row names given
    auto match = [&](const char* childRow, const char* parentRow) {
        // An empty row name leaves a column unqualified, so that side resolves against the table
        // of the surrounding subquery. With columns (A, B) and parent columns (X, Y), match("NEW",
        // "") gives NEW."A" = "X" AND NEW."B" = "Y".
        std::string r;
        for (size_t k = 0; k < c.columns.size(); ++k) {
            std::string lhs = childRow[0] ? std::string(childRow) + "." + ident(c.columns[k]) : ident(c.columns[k]);
            std::string rhs = parentRow[0] ? std::string(parentRow) + "." + ident(parentCols[k]) : ident(parentCols[k]);
            r += (k ? " AND " : "") + lhs + " = " + rhs;
        }
        return r;
    };
    // `changed` uses IS NOT, SQLite's NULL-aware comparison, so a key moving from or to NULL also
    // counts as changed.
    std::string allSet, childCols, parentColList, changed, setNull;
    for (size_t k = 0; k < c.columns.size(); ++k) {
        allSet += (k ? " AND " : "") + ("NEW." + ident(c.columns[k]) + " IS NOT NULL");
        childCols += (k ? ", " : "") + ident(c.columns[k]);
        parentColList += (k ? ", " : "") + ident(parentCols[k]);
        changed += (k ? " OR " : "") + ("OLD." + ident(parentCols[k]) + " IS NOT NEW." + ident(parentCols[k]));
        setNull += (k ? ", " : "") + ident(c.columns[k]) + " = NULL";
    }
    // A key with a NULL column refers to nothing (Oracle's partial match rule).
    std::string parentHas = " WHERE NOT EXISTS (SELECT 1 FROM " + parent + " WHERE " + match("NEW", "") + "); END";
    exec(db, trigger("insert") + "AFTER INSERT ON " + child + " FOR EACH ROW WHEN " + allSet + " BEGIN " + raise(2291) +
                 parentHas);
    // Fires only when one of the key columns is in the UPDATE's column list, and only for rows
    // whose key is fully set.
    exec(db, trigger("update") + "AFTER UPDATE OF " + childCols + " ON " + child + " FOR EACH ROW WHEN " + allSet +
                 " BEGIN " + raise(2291) + parentHas);
    // The child rows that point at the deleted or updated parent row's old key.
    std::string children = " FROM " + child + " WHERE " + match("", "OLD");
    // CASCADE deletes those children and SET NULL clears their key columns. Any other rule,
    // including none, refuses the delete with ORA-02292 while children exist.
    if (c.deleteRule == "CASCADE")
        exec(db, trigger("delete") + "AFTER DELETE ON " + parent + " FOR EACH ROW BEGIN DELETE" + children + "; END");
    else if (c.deleteRule == "SET NULL")
        exec(db, trigger("delete") + "AFTER DELETE ON " + parent + " FOR EACH ROW BEGIN UPDATE " + child + " SET " +
                     setNull + " WHERE " + match("", "OLD") + "; END");
    else
        exec(db, trigger("delete") + "AFTER DELETE ON " + parent + " FOR EACH ROW BEGIN " + raise(2292) +
                     " WHERE EXISTS (SELECT 1" + children + "); END");
    // A parent key that children still use cannot change; no cascade on update exists.
    exec(db, trigger("rekey") + "AFTER UPDATE OF " + parentColList + " ON " + parent + " FOR EACH ROW WHEN " +
                 changed + " BEGIN " + raise(2292) + " WHERE EXISTS (SELECT 1" + children + "); END");
}

// The prefix is compared with substr rather than LIKE, so '_' and '%' in a name are not treated as
// wildcards. The names are gathered and the reading statement is closed before any DROP runs.
void dropConstraint(sqlite3* db, const std::string& owner, const std::string& name)
{
    std::vector<std::string> triggers;
    {
        std::string prefix = "con/" + owner + "." + name + "/";
        // Triggers, and the index of a key added to an existing table.
        sql::Stmt s(db, "SELECT type, name FROM sqlite_master WHERE type IN ('trigger', 'index') "
                        "AND substr(name, 1, length(?1)) = ?1");
        s.bind(1, prefix);
        while (s.step()) triggers.push_back((s.text(0) == "index" ? "DROP INDEX " : "DROP TRIGGER ") + ident(s.text(1)));
    }
    for (const std::string& t : triggers) exec(db, t);
    sql::Stmt c(db, "DELETE FROM \"SYS.CON$\" WHERE OWNER = ?1 AND CONSTRAINT_NAME = ?2");
    c.bind(1, owner).bind(2, name).run();
    sql::Stmt cc(db, "DELETE FROM \"SYS.CCOL$\" WHERE OWNER = ?1 AND CONSTRAINT_NAME = ?2");
    cc.bind(1, owner).bind(2, name).run();
}

} // namespace

// Returns the final names in the order of `defs`, although keys are processed before foreign keys.
std::vector<std::string> recordConstraints(sqlite3* db, const std::string& owner, const std::string& table,
                                           const std::vector<sql::ConstraintDef>& defs)
{
    std::vector<std::string> names(defs.size());
    const std::string now = sql::storedDate(DateTime::now());
    const std::string storage = sql::storageName(owner, table);
    // Keys first: a foreign key may refer to a key of its own table.
    std::vector<const sql::ConstraintDef*> order;
    for (const auto& c : defs) if (c.type != 'R') order.push_back(&c);
    for (const auto& c : defs) if (c.type == 'R') order.push_back(&c);
    for (const sql::ConstraintDef* c : order) {
        // Every column of a constraint must exist in the stored table; otherwise ORA-00904 is
        // raised before anything is recorded for that constraint.
        for (const std::string& col : c->columns)
            if (!hasColumn(db, storage, col)) throw OraError::make(904, "\"" + col + "\": invalid identifier");
        std::string name = c->name.empty() ? nextSystemName(db) : c->name;
        // The pointer's offset into defs recovers the definition's index, so the name goes back to
        // its original slot.
        names[static_cast<size_t>(c - defs.data())] = name;
        {
            // Names are unique per owner across all tables. A generated name is checked here too.
            sql::Stmt s(db, "SELECT 1 FROM \"SYS.CON$\" WHERE OWNER = ?1 AND CONSTRAINT_NAME = ?2");
            s.bind(1, owner).bind(2, name);
            if (s.step()) throw OraError::make(2264, "name already used by an existing constraint");
        }
        std::string rOwner, rName;
        std::vector<std::string> parentCols;
        if (c->type == 'R') {
            auto [key, cols] = parentKey(db, *c);
            // Example: FK (A) REFERENCES T (X, Y) fails here with ORA-02256.
            if (cols.size() != c->columns.size())
                throw OraError::make(2256, "number of referencing columns must match referenced columns");
            rOwner = c->refOwner;
            rName = key;
            parentCols = cols;
        }
        sql::Stmt s(db, "INSERT INTO \"SYS.CON$\" (OWNER, CONSTRAINT_NAME, CONSTRAINT_TYPE, TABLE_NAME, "
                        "SEARCH_CONDITION, R_OWNER, R_CONSTRAINT_NAME, DELETE_RULE, GENERATED, CHECK_KEY, LAST_CHANGE) "
                        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
        s.bind(1, owner).bind(2, name).bind(3, std::string(1, c->type)).bind(4, table).bindOrNull(5, c->condition);
        s.bindOrNull(6, rOwner).bindOrNull(7, rName).bindOrNull(8, c->deleteRule);
        s.bind(9, std::string(c->name.empty() ? "GENERATED NAME" : "USER NAME")).bindOrNull(10, c->checkKey);
        s.bind(11, now).run();
        sql::Stmt cc(db, "INSERT INTO \"SYS.CCOL$\" (OWNER, CONSTRAINT_NAME, TABLE_NAME, COLUMN_NAME, POSITION) "
                         "VALUES (?1, ?2, ?3, ?4, ?5)");
        // A single prepared insert serves every column, with a reset between rows. Key columns get
        // positions 1, 2, ... in the order they were written.
        for (size_t k = 0; k < c->columns.size(); ++k) {
            cc.bind(1, owner).bind(2, name).bind(3, table).bind(4, c->columns[k]);
            // A check has no column order (Oracle's POSITION is NULL there).
            cc.bind(5, c->type == 'C' ? std::optional<int>() : std::optional<int>(static_cast<int>(k + 1)));
            cc.run();
            cc.reset();
        }
        // Triggers are created only after both dictionary rows exist.
        if (c->type == 'R') foreignKeyTriggers(db, owner, name, table, *c, parentCols);
    }
    return names;
}

// Takes `defs` by value, since each definition is read through a non-const reference below.
void addConstraints(sqlite3* db, const std::string& owner, const std::string& table,
                    std::vector<sql::ConstraintDef> defs)
{
    const std::string storage = sql::storageName(owner, table);
    const std::string t = ident(storage);
    for (const sql::ConstraintDef& c : defs) {
        // Only an existing primary key on the table is checked here: one key being added against
        // one already recorded gives ORA-02260.
        if (c.type != 'P') continue;
        sql::Stmt s(db, "SELECT 1 FROM \"SYS.CON$\" WHERE OWNER = ?1 AND TABLE_NAME = ?2 AND CONSTRAINT_TYPE = 'P'");
        s.bind(1, owner).bind(2, table);
        if (s.step()) throw OraError::make(2260, "table can have only one primary key");
    }
    // Recorded before validation, so names (including generated ones) are known for the messages
    // and the foreign keys' parent mapping is already in SYS.CON$.
    std::vector<std::string> names = recordConstraints(db, owner, table, defs);
    // True when the query returns at least one row.
    auto any = [&](const std::string& query) {
        sql::Stmt s(db, query.c_str());
        return s.step();
    };
    for (size_t k = 0; k < defs.size(); ++k) {
        sql::ConstraintDef& c = defs[k];
        const std::string qualified = owner + "." + names[k];
        const std::string prefix = "con/" + qualified + "/";
        auto cannot = [&](int code, const char* what) {
            return OraError::make(code, "cannot validate (" + qualified + ") - " + what);
        };
        std::string cols, allSet, anyNull;
        for (size_t j = 0; j < c.columns.size(); ++j) {
            cols += (j ? ", " : "") + ident(c.columns[j]);
            allSet += (j ? " AND " : "") + ident(c.columns[j]) + " IS NOT NULL";
            anyNull += (j ? " OR " : "") + ident(c.columns[j]) + " IS NULL";
        }
        if (c.type == 'P' || c.type == 'U') {
            if (c.type == 'P' && any("SELECT 1 FROM " + t + " WHERE " + anyNull))
                throw OraError::make(1449, "column contains NULL values; cannot alter to NOT NULL");
            // Rows with a NULL in any key column are left out of the duplicate check, so two rows
            // (1, NULL) do not clash under a unique key.
            if (any("SELECT 1 FROM " + t + " WHERE " + allSet + " GROUP BY " + cols + " HAVING count(*) > 1"))
                throw c.type == 'P' ? cannot(2437, "primary key violated") : cannot(2299, "duplicate keys found");
            // The index name carries the constraint's prefix, which is how dropConstraint finds it
            // and removes it.
            exec(db, "CREATE UNIQUE INDEX " + ident(prefix + "key") + " ON " + t + " (" + cols + ")");
            if (c.type == 'P') {
                // SQLite's own message for a NULL, which names the column.
                std::string checks;
                for (const std::string& col : c.columns)
                    checks += "SELECT RAISE(ABORT, " + literal("NOT NULL constraint failed: " + storage + "." + col) +
                              ") WHERE NEW." + ident(col) + " IS NULL; ";
                // BEFORE triggers, so a row with a NULL key is refused before it is written.
                for (const char* event : {"INSERT", "UPDATE"})
                    exec(db, "CREATE TRIGGER " + ident(prefix + "notnull-" + event) + " BEFORE " + event + " ON " + t +
                                 " FOR EACH ROW BEGIN " + checks + "END");
            }
        } else if (c.type == 'C') {
            // NOT over a NULL result is NULL, so rows where the condition is unknown pass, as
            // check constraints require.
            if (any("SELECT 1 FROM " + t + " WHERE NOT (" + c.checkSql + ")"))
                throw cannot(2293, "check constraint violated");
            // The row as stored, so the condition reads its columns by name.
            std::string key = storage + "#" + names[k];
            sql::Stmt u(db, "UPDATE \"SYS.CON$\" SET CHECK_KEY = ?3 WHERE OWNER = ?1 AND CONSTRAINT_NAME = ?2");
            u.bind(1, owner).bind(2, names[k]).bind(3, key).run();
            // AFTER triggers re-read the new row by rowid, so the condition's unqualified column
            // names resolve against the stored row.
            for (const char* event : {"INSERT", "UPDATE"})
                exec(db, "CREATE TRIGGER " + ident(prefix + "verify-" + event) + " AFTER " + event + " ON " + t +
                             " FOR EACH ROW BEGIN SELECT RAISE(ABORT, " + literal("CHECK constraint failed: " + key) +
                             ") FROM " + t + " WHERE rowid = NEW.rowid AND NOT (" + c.checkSql + "); END");
        } else if (c.type == 'R') {
            // Finds the parent table and key through the row recordConstraints just wrote; with no
            // such row nothing is validated.
            sql::Stmt r(db, "SELECT K.OWNER, K.TABLE_NAME, K.CONSTRAINT_NAME FROM \"SYS.CON$\" F JOIN \"SYS.CON$\" K "
                            "ON K.OWNER = F.R_OWNER AND K.CONSTRAINT_NAME = F.R_CONSTRAINT_NAME "
                            "WHERE F.OWNER = ?1 AND F.CONSTRAINT_NAME = ?2");
            r.bind(1, owner).bind(2, names[k]);
            if (!r.step()) continue;
            std::vector<std::string> parentCols = c.refColumns.empty() ? columnsOf(db, r.text(0), r.text(2))
                                                                       : c.refColumns;
            std::string match;
            // The pairing stops at the shorter of the two lists.
            for (size_t j = 0; j < c.columns.size() && j < parentCols.size(); ++j)
                match += (j ? " AND " : "") + ("P." + ident(parentCols[j])) + " = C." + ident(c.columns[j]);
            // A child row whose key is fully set and has no parent row fails with ORA-02298; rows
            // with a NULL key column are not checked.
            std::string query = "SELECT 1 FROM " + t + " C WHERE ";
            for (size_t j = 0; j < c.columns.size(); ++j)
                query += (j ? " AND " : "") + ("C." + ident(c.columns[j])) + " IS NOT NULL";
            query += " AND NOT EXISTS (SELECT 1 FROM " + ident(sql::storageName(r.text(0), r.text(1))) + " P WHERE " +
                     match + ")";
            if (any(query)) throw cannot(2298, "parent keys not found");
        }
    }
}

namespace {

// The foreign keys of other tables that refer to a key of this one.
std::vector<std::pair<std::string, std::string>> referringKeys(sqlite3* db, const std::string& owner,
                                                               const std::string& table)
{
    // Self-references are left out, so a table's foreign key to its own key does not count as
    // referring.
    std::vector<std::pair<std::string, std::string>> referring;
    sql::Stmt s(db, "SELECT F.OWNER, F.CONSTRAINT_NAME FROM \"SYS.CON$\" F JOIN \"SYS.CON$\" K "
                    "ON K.OWNER = F.R_OWNER AND K.CONSTRAINT_NAME = F.R_CONSTRAINT_NAME "
                    "WHERE F.CONSTRAINT_TYPE = 'R' AND K.OWNER = ?1 AND K.TABLE_NAME = ?2 "
                    "AND NOT (F.OWNER = ?1 AND F.TABLE_NAME = ?2)");
    s.bind(1, owner).bind(2, table);
    while (s.step()) referring.emplace_back(s.text(0), s.text(1));
    return referring;
}

} // namespace

void checkTruncate(sqlite3* db, const std::string& owner, const std::string& table)
{
    // Refused whenever such a foreign key exists, whether or not any child row refers to this
    // table.
    if (!referringKeys(db, owner, table).empty())
        throw OraError::make(2266, "unique/primary keys in table referenced by enabled foreign keys");
}

void dropTableConstraints(sqlite3* db, const std::string& owner, const std::string& table, bool cascadeConstraints)
{
    // Without CASCADE CONSTRAINTS a referring key blocks the drop with ORA-02449. With it, the
    // referring foreign keys are dropped first, then all of the table's own constraints. The own
    // list is read before any drop.
    std::vector<std::pair<std::string, std::string>> referring = referringKeys(db, owner, table), own;
    if (!referring.empty() && !cascadeConstraints)
        throw OraError::make(2449, "unique/primary keys in table referenced by foreign keys");
    {
        sql::Stmt s(db, "SELECT OWNER, CONSTRAINT_NAME FROM \"SYS.CON$\" WHERE OWNER = ?1 AND TABLE_NAME = ?2");
        s.bind(1, owner).bind(2, table);
        while (s.step()) own.emplace_back(s.text(0), s.text(1));
    }
    for (const auto& [o, n] : referring) dropConstraint(db, o, n);
    for (const auto& [o, n] : own) dropConstraint(db, o, n);
}

void renameTableConstraints(sqlite3* db, const std::string& owner, const std::string& table, const std::string& newName)
{
    // Only the TABLE_NAME columns of the two dictionaries change; constraint names, and therefore
    // R_CONSTRAINT_NAME links, stay as they are.
    for (const char* t : {"\"SYS.CON$\"", "\"SYS.CCOL$\""}) {
        sql::Stmt s(db, (std::string("UPDATE ") + t + " SET TABLE_NAME = ?3 WHERE OWNER = ?1 AND TABLE_NAME = ?2").c_str());
        s.bind(1, owner).bind(2, table).bind(3, newName).run();
    }
}

// Maps SQLite's CHECK and UNIQUE failure messages to ORA-02290 and ORA-00001 with the constraint's
// name; nullopt when the message has another form or no constraint or index matches.
std::optional<OraError> constraintError(sqlite3* db, const std::string& m)
{
    auto named = [](int code, const std::string& owner, const std::string& name, const char* what) {
        return OraError::make(code, std::string(code == 1 ? "unique" : "check") + " constraint (" + owner + "." +
                                        name + ") " + what);
    };
    static const std::string check = "CHECK constraint failed: ";
    // rfind at position 0 checks only for the prefix.
    if (m.rfind(check, 0) == 0) {
        sql::Stmt s(db, "SELECT OWNER, CONSTRAINT_NAME FROM \"SYS.CON$\" WHERE CHECK_KEY = ?1");
        s.bind(1, m.substr(check.size()));
        if (s.step()) return named(2290, s.text(0), s.text(1), "violated");
        return std::nullopt;
    }
    static const std::string unique = "UNIQUE constraint failed: ";
    if (m.rfind(unique, 0) != 0) return std::nullopt;
    // "OWNER.TABLE.COL, OWNER.TABLE.COL2": storage names hold one dot.
    std::string owner, table;
    std::vector<std::string> cols;
    size_t pos = unique.size();
    // Example: "UNIQUE constraint failed: S.EMP.ID, S.EMP.CODE" gives owner S, table EMP and
    // columns ID and CODE; each item sets owner and table again, so the last one wins.
    while (pos < m.size()) {
        size_t end = m.find(", ", pos);
        std::string item = m.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        size_t d1 = item.find('.'), d2 = d1 == std::string::npos ? d1 : item.find('.', d1 + 1);
        // An item with fewer than two dots cannot be split into owner, table and column.
        if (d2 == std::string::npos) return std::nullopt;
        owner = item.substr(0, d1);
        table = item.substr(d1 + 1, d2 - d1 - 1);
        cols.push_back(item.substr(d2 + 1));
        pos = end == std::string::npos ? m.size() : end + 2;
    }
    {
        // The first primary or unique key whose column set equals the failed columns gives the
        // name.
        sql::Stmt s(db, "SELECT CONSTRAINT_NAME FROM \"SYS.CON$\" WHERE OWNER = ?1 AND TABLE_NAME = ?2 "
                        "AND CONSTRAINT_TYPE IN ('P', 'U')");
        s.bind(1, owner).bind(2, table);
        while (s.step())
            if (sameSet(columnsOf(db, owner, s.text(0)), cols)) return named(1, owner, s.text(0), "violated");
    }
    // A unique index: Oracle names the index.
    sql::Stmt ix(db, "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 AND sql IS NOT NULL");
    ix.bind(1, sql::storageName(owner, table));
    while (ix.step()) {
        std::string index = ix.text(0);
        std::vector<std::string> icols;
        sql::Stmt ic(db, "SELECT name FROM pragma_index_info(?1)");
        ic.bind(1, index);
        while (ic.step()) icols.push_back(ic.text(0));
        // The index name is split at its first dot into owner and name; a name without a dot is
        // skipped.
        size_t dot = index.find('.');
        if (dot != std::string::npos && sameSet(icols, cols))
            return named(1, index.substr(0, dot), index.substr(dot + 1), "violated");
    }
    return std::nullopt;
}

} // namespace sandbox::dict
