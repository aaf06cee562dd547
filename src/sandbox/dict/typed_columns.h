// typed_columns.h - table columns of schema-level types, which the sandbox
// does not store: refused rather than kept as columns of an unknown type.
#pragma once

#include <sqlite3.h>

#include <string>

namespace sandbox::dict {

// Throws ORA-03001 when a column of table owner.table (as stored now, inside
// the DDL's transaction) is declared with a type created by CREATE TYPE.
void refuseTypedColumns(sqlite3* db, const std::string& owner, const std::string& table);

} // namespace sandbox::dict
