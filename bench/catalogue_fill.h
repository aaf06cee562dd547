// catalogue_fill.h - a Connect-sized catalogue for the benches (100,000
// objects in ALL_OBJECTS, written straight into the dictionary's storage)
// and the catalogue query that reads it.
#pragma once

#include <sqlite3.h>

#include <string>

namespace {

// The system's catalogue query, as Connect reads it.
const char* kCatalogueQuery =
    "SELECT owner,object_type,object_name  FROM sys.all_objects WHERE object_type IN ('VIEW','TABLE','TYPE',"
    "'SEQUENCE','PACKAGE', 'PACKAGE BODY','FUNCTION','PROCEDURE') ORDER BY 1,2,3";

constexpr int kObjects = 100000;

// Fills the dictionary with kObjects objects spread over 20 owners and the
// usual object types (some of which the query leaves out).
void fillCatalogue(const std::string& path)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO \"SYS.OBJ$\" (OWNER, OBJECT_NAME, OBJECT_TYPE, CREATED, LAST_DDL_TIME, STATUS, "
                       "NAMESPACE) VALUES (?1, ?2, ?3, '2024-01-01 00:00:00', '2024-01-01 00:00:00', 'VALID', 1)",
                       -1, &st, nullptr);
    const char* types[] = {"TABLE", "VIEW", "INDEX", "FUNCTION", "PROCEDURE", "PACKAGE", "PACKAGE BODY",
                           "SEQUENCE", "TYPE", "SYNONYM", "TRIGGER", "TABLE"};
    for (int i = 0; i < kObjects; ++i) {
        std::string owner = "APP_OWNER_" + std::to_string(i % 20);
        std::string name = "OBJECT_" + std::to_string((i * 7919) % kObjects) + "_" + std::to_string(i);
        sqlite3_bind_text(st, 1, owner.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, types[i % 12], -1, SQLITE_STATIC);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

} // namespace
