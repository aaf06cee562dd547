// dictionary_schema.h - the SYS tables behind the data dictionary views and
// the views themselves, created once in a new sandbox database.
#pragma once

#include <string>

namespace sandbox::dict {

// SQL creating the SYS tables (USER$, OBJ$, SOURCE$, ARGUMENT$, ERROR$, SEQ$,
// PROPS$, DUAL) and the ALL_/USER_ views with Oracle's columns.
const std::string& bootstrapSql();

// The views ALL_TAB_COLUMNS and USER_TAB_COLUMNS (part of bootstrapSql()).
// Each connection also creates them as TEMP views, which SQLite finds before
// a file's own: the views show Oracle's types whatever the file's age, and
// the file is left as it is.
const std::string& tabColumnViewsSql();

// ALL_TRIGGERS, USER_TRIGGERS and DBA_TRIGGERS, created by each connection as
// TEMP views only (the file keeps no copy): they read the triggers' heads
// through ORA_TRIGGER(owner, name, column), which the session registers.
const std::string& triggerViewsSql();

// The layout of a sandbox database file, kept in SQLite's user_version.
// 1: users' passwords are salted hashes; NUMBER values are the exact,
//    order-preserving BLOBs of sql/number_codec.h; constraints are recorded
//    (before: plain-text passwords, numbers as SQLite INTEGER/REAL, no version).
// A file of another version is refused, never converted behind the user's back.
constexpr int kFormatVersion = 1;

// The error for opening a file written in another layout (ORA-01130).
std::string formatMismatch(const std::string& path, int found);

// Throws ORA-01130 when the database file at `path` holds a sandbox of
// another layout, or a table whose NUMBER columns an earlier sandbox
// declared with SQLite's numeric affinity; reads it without changing it. A missing or empty file
// passes (it becomes a new sandbox).
void checkFileFormat(const std::string& path);

// NAMESPACE of ALL_OBJECTS for an object type.
int namespaceOf(const std::string& objectType);

} // namespace sandbox::dict
