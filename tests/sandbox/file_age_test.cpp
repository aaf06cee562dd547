// file_age_test.cpp - a sandbox file written before exact numbers were
// declared without SQLite's affinity: the dictionary names Oracle's types,
// and a table of the earlier layout refuses the file instead of losing digits.
#include "sandbox_test_util.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>

namespace sandbox::test {

namespace {

void runSql(const std::string& path, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

void removeFile(const std::string& path)
{
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((path + suffix).c_str());
}

// The dictionary view of the earlier layout, which showed the declared type as it is.
const char* const kEarlierViews =
    "DROP VIEW \"SYS.USER_TAB_COLUMNS\"; DROP VIEW \"SYS.ALL_TAB_COLUMNS\";"
    "CREATE VIEW \"SYS.ALL_TAB_COLUMNS\" AS SELECT O.OWNER AS OWNER, O.OBJECT_NAME AS TABLE_NAME, "
    "P.name AS COLUMN_NAME, CASE WHEN instr(P.type, '(') > 0 THEN substr(P.type, 1, instr(P.type, '(') - 1) "
    "ELSE P.type END AS DATA_TYPE, CASE WHEN P.\"notnull\" THEN 'N' ELSE 'Y' END AS NULLABLE, "
    "ORA_NUM(P.cid + 1) AS COLUMN_ID FROM \"SYS.OBJ$\" O, pragma_table_info(O.OWNER || '.' || O.OBJECT_NAME) P "
    "WHERE O.OBJECT_TYPE IN ('TABLE', 'VIEW');"
    "CREATE VIEW \"SYS.USER_TAB_COLUMNS\" AS SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE, NULLABLE, COLUMN_ID "
    "FROM \"SYS.ALL_TAB_COLUMNS\" WHERE OWNER = ORA_USER();";

} // namespace

TEST(SandboxFile, AnEarlierDictionaryViewStillShowsOraclesTypes)
{
    std::string path = "/tmp/tarnel-earlierviews-" + std::to_string(getpid()) + ".db";
    removeFile(path);
    openSandbox(path).reset();
    runSql(path, kEarlierViews);
    auto server = openSandbox(path);
    auto s = server->logon("DEMO", "demo");
    exec(*s, "create table fresh (n number(7,2), i integer, d decimal, v varchar2(5), t date)");
    EXPECT_EQ(query(*s, "select column_name, data_type from user_tab_columns where table_name = 'FRESH' "
                        "order by column_id"),
              (Rows{{"N", "NUMBER"}, {"I", "NUMBER"}, {"D", "DECIMAL"}, {"V", "VARCHAR2"}, {"T", "DATE"}}));
    EXPECT_EQ(scalar(*s, "select count(*) from all_tab_columns where owner = 'DEMO' and table_name = 'FRESH' "
                         "and data_type like '%BLOB%'"),
              "0");
    s.reset();
    server.reset();
    removeFile(path);
}

TEST(SandboxFile, ATableOfTheEarlierNumberLayoutRefusesTheFile)
{
    std::string path = "/tmp/tarnel-earliernumbers-" + std::to_string(getpid()) + ".db";
    removeFile(path);
    openSandbox(path).reset();
    // An earlier sandbox declared NUMBER columns as written: numeric affinity.
    runSql(path, "CREATE TABLE \"DEMO.OLD\" (ID NUMBER(10), NAME VARCHAR2(10));"
                 "INSERT INTO \"DEMO.OLD\" VALUES (x'00', 'kept');");
    try {
        openSandbox(path);
        ADD_FAILURE() << "a table of the earlier layout was opened";
    } catch (const OraError& e) {
        EXPECT_EQ(e.code(), 1130);
        std::string m = e.what();
        EXPECT_NE(m.find(path), std::string::npos) << m;
        EXPECT_NE(m.find("\"DEMO\".\"OLD\".\"ID\""), std::string::npos) << m;
        EXPECT_NE(m.find("older sandbox"), std::string::npos) << m;
    }
    // The file is left as it was.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT type FROM pragma_table_info('DEMO.OLD') WHERE name = 'ID'", -1, &st,
                                 nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "NUMBER(10)");
    sqlite3_finalize(st);
    sqlite3_close(db);
    removeFile(path);
}

} // namespace sandbox::test
