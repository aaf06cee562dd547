// column_functions.cpp - the functions a table's column rules and the
// dictionary views call, on every connection: ORA_CAST_TEMPORAL (a value as a
// TIMESTAMP or INTERVAL column keeps it), ORA_DATA_TYPE and ORA_DATA_LENGTH
// (a stored column type as ALL_TAB_COLUMNS shows it).
#include "sandbox/sql/functions.h"

#include "sandbox/datetime.h"
#include "sandbox/sql/lexer.h"
#include "sandbox/sql/library.h"
#include "sandbox/sql/library_datetime.h"
#include "sandbox/sql/sqlite_values.h"
#include "sandbox/sql/translator.h"

#include <cstdlib>
#include <exception>

namespace sandbox::sql {

namespace {

void castTemporal(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    try {
        std::vector<Value> a;
        for (int i = 0; i < argc; ++i) a.push_back(fromSqlite(argv[i]));
        // The text a column keeps: an interval without its precisions.
        Value v = fnCastTemporal(a);
        if (v.isTemporal()) {
            std::string text = dt::storedText(v);
            sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        } else {
            resultValue(ctx, v);
        }
    } catch (const std::exception& ex) {
        sqlite3_result_error(ctx, ex.what(), -1);
    }
}

std::string storedType(sqlite3_value* v)
{
    const unsigned char* t = sqlite3_value_text(v);
    return t ? reinterpret_cast<const char*>(t) : "";
}

// 'NUMBER BLOB(7,2)' -> NUMBER, 'TIMESTAMP WITH TIME ZONE(6)' -> TIMESTAMP(6) WITH TIME ZONE.
void dataType(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    std::string type = storedType(argv[0]);
    std::string r;
    if (auto t = temporalType(type)) r = temporalTypeName(*t);
    else {
        r = oracleColumnType(type);
        r = r.substr(0, r.find('('));
    }
    while (!r.empty() && r.back() == ' ') r.pop_back();
    sqlite3_result_text(ctx, r.c_str(), -1, SQLITE_TRANSIENT);
}

// Bytes as Oracle reports them: the declared length of character types,
// 22 for numbers, 7 for DATE, the fixed sizes of TIMESTAMP and INTERVAL.
void dataLength(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    std::string type = upper(oracleColumnType(storedType(argv[0])));
    long length = 22;
    if (auto t = temporalType(type)) length = temporalLength(*t);
    else if (type.rfind("DATE", 0) == 0) length = 7;
    else if (type.find("CHAR") != std::string::npos || type.find("RAW") != std::string::npos) {
        size_t open = type.find('(');
        length = open == std::string::npos ? 1 : std::strtol(type.c_str() + open + 1, nullptr, 10);
    } else if (type.find("CLOB") != std::string::npos || type.find("BLOB") != std::string::npos) length = 4000;
    resultValue(ctx, Value::integer(length));
}

} // namespace

void registerColumnFunctions(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(db, "ORA_CAST_TEMPORAL", 2, flags, nullptr, castTemporal, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORA_DATA_TYPE", 1, flags, nullptr, dataType, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORA_DATA_LENGTH", 1, flags, nullptr, dataLength, nullptr, nullptr, nullptr);
}

} // namespace sandbox::sql
