// dictionary_schema.h - the SYS tables behind the data dictionary views and
// the views themselves, created once in a new sandbox database.
#pragma once

#include <string>

namespace sandbox::dict {

// SQL creating the SYS tables (USER$, OBJ$, SOURCE$, ARGUMENT$, ERROR$, SEQ$,
// PROPS$, DUAL) and the ALL_/USER_ views with Oracle's columns.
const std::string& bootstrapSql();

// The layout of a sandbox database file, kept in SQLite's user_version.
// 1: users' passwords are salted hashes; NUMBER values are the exact,
//    order-preserving BLOBs of sql/number_codec.h; constraints are recorded
//    (before: plain-text passwords, numbers as SQLite INTEGER/REAL, no version).
// A file of another version is refused, never converted behind the user's back.
constexpr int kFormatVersion = 1;

// The error for opening a file written in another layout (ORA-01130).
std::string formatMismatch(const std::string& path, int found);

// Throws ORA-01130 when the database file at `path` holds a sandbox of
// another layout; reads it without changing it. A missing or empty file
// passes (it becomes a new sandbox).
void checkFileFormat(const std::string& path);

// NAMESPACE of ALL_OBJECTS for an object type.
int namespaceOf(const std::string& objectType);

} // namespace sandbox::dict
