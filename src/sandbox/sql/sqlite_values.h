// sqlite_values.h - moving Values in and out of SQLite: NUMBER as the
// order-preserving BLOB of number_codec.h; RAW as a tagged BLOB of its bytes;
// DATE as 'YYYY-MM-DD HH:MM:SS' text, TIMESTAMP and INTERVAL as datetime.h's
// stored text; '' never. INTEGER and REAL (from SQLite's own functions, or text
// that a NUMBER column's affinity converted) read back as numbers too.
#pragma once

#include "sandbox/server.h"
#include "sandbox/sql/library_datetime.h"
#include "sandbox/value.h"

#include <sqlite3.h>

#include <optional>

namespace sandbox::sql {

// A REAL read back as the decimal it stands for: 15 significant digits, so
// 0.1 + 0.2 reads as .3 and 1234.56 as 1234.56.
Number realToNumber(double d);

// The number an SQLite value holds (encoded BLOB, INTEGER or REAL); nullopt
// for NULL, text and bytes that are no number.
std::optional<Number> numberOf(sqlite3_value* v);

// The RAW a BLOB holds (its tagged form), nullopt for other bytes.
std::optional<Value> rawOf(const void* blob, int size);

// A value inside an SQL function: numbers as Number, stored date text as
// DATE, other text as a string.
Value fromSqlite(sqlite3_value* v);

// Column type from a declared type ("NUMBER(7,2)", "VARCHAR2(10)", "DATE");
// false when the declared type says nothing.
bool typeFromDecl(const char* decl, Column::Type& type);

// A result cell as a Value of the column's type.
Value columnValue(sqlite3_stmt* st, int col, Column::Type type);

// How a declared column type reads back: TIMESTAMP and INTERVAL columns as
// their values (the client sees them as text), the others by Column::Type.
struct ColumnRead {
    Column::Type type = Column::Type::String;
    std::optional<TemporalType> temporal;
};
bool readFromDecl(const char* decl, ColumnRead& read);
Value columnValue(sqlite3_stmt* st, int col, const ColumnRead& read);

void bindValue(sqlite3_stmt* st, int index, const Value& v);
void resultValue(sqlite3_context* ctx, const Value& v);

} // namespace sandbox::sql
