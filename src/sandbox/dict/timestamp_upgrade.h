// timestamp_upgrade.h - bringing TIMESTAMP columns of an earlier sandbox's
// file to today's stored form (see timestamp_upgrade.cpp).
#pragma once

#include <sqlite3.h>

namespace sandbox::dict {

// Runs inside the opening transaction; the connection has the column
// functions (sql/functions.h). ORA-01130 when the file cannot be brought up.
void upgradeTimestampColumns(sqlite3* db);

} // namespace sandbox::dict
