// functions.h - Oracle's SQL functions and operators as SQLite functions
// (ORA_SUBSTR, ORA_DIV, ORA_CONCAT, ORA_TO_CHAR ...), registered on every
// connection of the server.
#pragma once

#include <sqlite3.h>

#include "sandbox/value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sandbox::sql {

// What the session-bound functions (USER, sequences) need from their session.
class FunctionHost {
public:
    virtual ~FunctionHost() = default;
    virtual const std::string& user() const = 0;
    virtual int64_t nextval(const std::string& owner, const std::string& name) = 0;
    virtual int64_t currval(const std::string& owner, const std::string& name) = 0;
};

// Registers every ORA_ function on `db`; `host` must outlive the connection.
void registerFunctions(sqlite3* db, FunctionHost* host);

// The NUMBER aggregates and helpers that answer SQLite's own types
// (number_functions.cpp): ORA_SUM and ORA_AVG (also as window functions),
// ORA_NUM (SQLite's integers as stored numbers), ORA_INT (an INTEGER for
// LIMIT), ORA_TOO_PRECISE (a column's precision check), ORA_CONNECT_LOOP
// (CONNECT BY's ORA-01436). They need no session:
// every connection, the dictionary's first included, has them.
void registerNumberFunctions(sqlite3* db);

// ORA_CAST_TEMPORAL, ORA_DATA_TYPE, ORA_DATA_LENGTH (column_functions.cpp):
// what column rules and dictionary views call, on every connection.
void registerColumnFunctions(sqlite3* db);

// ORA_LISTAGG(value, separator, key1, flags1, ...): LISTAGG ... WITHIN GROUP
// (ORDER BY ...) as an aggregate (listagg.cpp); flags 1 descending, 2 NULLs first.
void registerListagg(sqlite3* db);

// ORA_COLLECTION(text): the rows of a collection's text form
// (collection_text.h), one COLUMN_VALUE each; Oracle's TABLE(collection)
// (collection_table.cpp). Text that is no collection is ORA-22905.
void registerCollectionTable(sqlite3* db);

} // namespace sandbox::sql
