// timestamp_upgrade.cpp - TIMESTAMP columns of a file an earlier sandbox
// wrote: it kept them as DATE text (to the second) with a rule converting
// what was written to a DATE. On open, such a table gets the rules of today's
// TIMESTAMP columns and its values the stored form of a timestamp, so that
// they compute as timestamps in SQL too; nothing is lost (the fraction was
// never kept).
#include "sandbox/dict/timestamp_upgrade.h"

#include "sandbox/ora_error.h"
#include "sandbox/sql/library_datetime.h"
#include "sandbox/sql/stmt.h"
#include "sandbox/sql/translator.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace sandbox::dict {

namespace {

void exec(sqlite3* db, const std::string& sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "";
        sqlite3_free(err);
        throw OraError::make(1130, "database file not compatible: " + msg);
    }
}

} // namespace

void upgradeTimestampColumns(sqlite3* db)
{
    // Tables with a TIMESTAMP column that no rule of today converts.
    std::set<std::string> tables;
    {
        sql::Stmt s(db, "SELECT M.name, P.name FROM sqlite_master M, pragma_table_info(M.name) P "
                        "WHERE M.type = 'table' AND M.name NOT LIKE 'SYS.%' AND upper(P.type) LIKE 'TIMESTAMP%' "
                        "AND NOT EXISTS (SELECT 1 FROM sqlite_master T WHERE T.type = 'trigger' "
                        "AND T.tbl_name = M.name AND instr(T.sql, 'ORA_CAST_TEMPORAL(NEW.\"' || P.name || '\"') > 0)");
        while (s.step()) tables.insert(s.text(0));
    }
    for (const std::string& table : tables) {
        size_t dot = table.find('.');
        if (dot == std::string::npos) continue;
        std::vector<std::pair<std::string, std::string>> columns;
        std::vector<std::string> triggers;
        {
            sql::Stmt c(db, "SELECT name, type FROM pragma_table_info(?1)");
            c.bind(1, table);
            while (c.step()) columns.emplace_back(c.text(0), c.text(1));
            sql::Stmt t(db, "SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ?1 "
                            "AND (name LIKE '%/check/%' OR name LIKE '%/convert/%')");
            t.bind(1, table);
            while (t.step()) triggers.push_back(t.text(0));
        }
        for (const std::string& t : triggers) exec(db, "DROP TRIGGER " + sql::quoteIdentifier(t));
        for (const auto& [name, type] : columns) {
            std::optional<sql::TemporalType> tt = sql::temporalType(type);
            if (!tt) continue;
            std::string column = sql::quoteIdentifier(name);
            exec(db, "UPDATE " + sql::quoteIdentifier(table) + " SET " + column + " = ORA_CAST_TEMPORAL(" + column + ", " +
                         sql::quoteString(sql::storedTemporalType(*tt)) + ") WHERE " + column + " IS NOT NULL");
        }
        for (const std::string& t : sql::columnTriggerSql(table.substr(0, dot), table.substr(dot + 1), columns)) exec(db, t);
    }
}

} // namespace sandbox::dict
