// constraints.h - the tables' constraints in the dictionary (ALL_CONSTRAINTS,
// ALL_CONS_COLUMNS), the triggers that keep foreign keys, and the names
// Oracle's constraint errors carry.
#pragma once

#include "sandbox/ora_error.h"
#include "sandbox/sql/translator.h"

#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace sandbox::dict {

// Records the constraints of a table just created (naming the unnamed ones
// SYS_Cnnnnnn) and makes its foreign keys' triggers. Throws ORA-02264 for a
// name in use, ORA-00942 / ORA-02268 / ORA-02270 for a foreign key without a
// parent key to refer to.
// Returns the names given, in the order of `defs`.
std::vector<std::string> recordConstraints(sqlite3* db, const std::string& owner, const std::string& table,
                                           const std::vector<sql::ConstraintDef>& defs);

// ALTER TABLE ... ADD CONSTRAINT: records each constraint, checks the rows
// the table holds (ORA-01449, 02437, 02299, 02293, 02298 naming it) and
// keeps it from then on: a unique index for a key, triggers for a key's
// NOT NULL and for a check.
void addConstraints(sqlite3* db, const std::string& owner, const std::string& table,
                    std::vector<sql::ConstraintDef> defs);

// Before a table is dropped: ORA-02449 while another table's foreign key
// refers to it, unless `cascadeConstraints` (which drops those keys). The
// table's own constraints go.
void dropTableConstraints(sqlite3* db, const std::string& owner, const std::string& table,
                          bool cascadeConstraints);

// Before TRUNCATE: ORA-02266 while another table's foreign key refers to it.
void checkTruncate(sqlite3* db, const std::string& owner, const std::string& table);

void renameTableConstraints(sqlite3* db, const std::string& owner, const std::string& table,
                            const std::string& newName);

// The Oracle error, naming the constraint, for SQLite's report of a broken
// unique key or check; nullopt for other messages.
std::optional<OraError> constraintError(sqlite3* db, const std::string& sqliteMessage);

} // namespace sandbox::dict
