// logon_test.cpp - users: DEMO/demo, CREATE USER, wrong passwords.
#include "sandbox_test_util.h"

#include "sandbox/dict/passwords.h"

#include <sqlite3.h>

#include <cstdio>
#include <unistd.h>

namespace sandbox::test {

TEST_F(DemoServer, LogonChecksUserAndPassword)
{
    EXPECT_EQ(demo->user(), "DEMO");
    EXPECT_NE(server->logon("demo", "demo"), nullptr);    // user names are not case-sensitive
    struct Bad {
        const char *user, *password;
        int code;
    };
    for (const Bad& b : {Bad{"DEMO", "wrong", 1017}, Bad{"DEMO", "DEMO", 1017}, Bad{"NOBODY", "demo", 1017},
                         Bad{"", "demo", 1017}, Bad{"DEMO", "", 1005}, Bad{"SYS", "", 1005}}) {
        try {
            server->logon(b.user, b.password);
            ADD_FAILURE() << b.user << "/" << b.password << " logged on";
        } catch (const OraError& e) {
            EXPECT_EQ(e.code(), b.code) << b.user << "/" << b.password;
            if (b.code == 1017) {
                EXPECT_STREQ(e.what(), "ORA-01017: invalid username/password; logon denied");
            }
        }
    }
}

TEST_F(DemoServer, CreateUserMakesANewSchema)
{
    exec(*demo, "CREATE USER scott IDENTIFIED BY Tiger");
    EXPECT_EQ(errorOf(*demo, "create user SCOTT identified by x"), 1920);
    EXPECT_THROW(server->logon("SCOTT", "tiger"), OraError);   // passwords keep their case
    auto scott = server->logon("scott", "Tiger");
    EXPECT_EQ(scott->user(), "SCOTT");
    exec(*scott, "create table emp (id number)");
    exec(*scott, "insert into emp values (1)");
    exec(*scott, "commit");
    // Unqualified names resolve to the session's schema, OWNER.NAME to another's.
    EXPECT_EQ(scalar(*scott, "select count(*) from emp"), "1");
    EXPECT_EQ(scalar(*demo, "select count(*) from emp"), "14");
    EXPECT_EQ(scalar(*demo, "select count(*) from scott.emp"), "1");
    EXPECT_EQ(scalar(*scott, "select count(*) from demo.emp"), "14");
    EXPECT_EQ(scalar(*demo, "select count(*) from all_users where username = 'SCOTT'"), "1");
    EXPECT_EQ(errorOf(*demo, "create table nobody.t (x number)"), 1918);
}

TEST_F(DemoServer, DropUserNeedsCascadeWhenItOwnsObjects)
{
    exec(*demo, "create user u1 identified by p");
    auto u1 = server->logon("U1", "p");
    exec(*u1, "create table t (x number)");
    EXPECT_EQ(errorOf(*demo, "drop user u1"), 1922);
    exec(*demo, "drop user u1 cascade");
    EXPECT_EQ(scalar(*demo, "select count(*) from all_objects where owner = 'U1'"), "0");
    EXPECT_THROW(server->logon("U1", "p"), OraError);
}

TEST(Passwords, HashIsSaltedAndChecksOnlyItsOwnPassword)
{
    std::string a = dict::hashPassword("Tiger"), b = dict::hashPassword("Tiger");
    EXPECT_NE(a, b);   // a fresh salt each time
    EXPECT_EQ(a.find("Tiger"), std::string::npos);
    EXPECT_EQ(a.rfind("PBKDF2-SHA256$", 0), 0u);
    std::string tampered = a;
    tampered.back() = tampered.back() == '0' ? '1' : '0';
    struct Case {
        std::string stored, password;
        bool ok;
    };
    for (const Case& c : {Case{a, "Tiger", true}, Case{b, "Tiger", true}, Case{a, "tiger", false},
                          Case{a, "Tiger ", false}, Case{a, "", false}, Case{tampered, "Tiger", false},
                          Case{"Tiger", "Tiger", false}, Case{"", "", false}, Case{"!", "!", false},
                          Case{"PBKDF2-SHA256$x$00$00", "Tiger", false}, Case{"PBKDF2-SHA256$1$$", "", false}})
        EXPECT_EQ(dict::verifyPassword(c.stored, c.password), c.ok) << c.stored << " / " << c.password;
}

TEST_F(DemoServer, DictionaryKeepsNoPasswordAsText)
{
    exec(*demo, "create user scott identified by Tiger");
    for (const char* user : {"DEMO", "SCOTT"}) {
        std::string stored = scalar(*demo, std::string("select password from sys.user$ where name = '") + user + "'");
        EXPECT_EQ(stored.rfind("PBKDF2-SHA256$", 0), 0u) << user;
    }
    // The same answer whether the user exists or not: nothing tells names apart.
    std::string wrong, unknown;
    try { server->logon("SCOTT", "tiger"); } catch (const OraError& e) { wrong = e.what(); }
    try { server->logon("SCOTTY", "Tiger"); } catch (const OraError& e) { unknown = e.what(); }
    EXPECT_EQ(wrong, "ORA-01017: invalid username/password; logon denied");
    EXPECT_EQ(unknown, wrong);
}

TEST(SandboxFile, AFileOfAnotherLayoutIsRefusedAndLeftAsItIs)
{
    std::string path = "/tmp/tarnel-oldformat-" + std::to_string(getpid()) + ".db";
    std::remove(path.c_str());
    {
        // What an older sandbox left: its dictionary, plain-text passwords, no layout version.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        sqlite3_exec(db, "CREATE TABLE \"SYS.USER$\" (NAME TEXT PRIMARY KEY, PASSWORD TEXT);"
                         "INSERT INTO \"SYS.USER$\" VALUES ('DEMO', 'demo');"
                         "CREATE TABLE \"DEMO.T\" (X NUMBER); INSERT INTO \"DEMO.T\" VALUES (0.1);",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    try {
        openSandbox(path);
        ADD_FAILURE() << "an older file was opened";
    } catch (const OraError& e) {
        EXPECT_EQ(e.code(), 1130);
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("older sandbox"), std::string::npos) << e.what();
    }
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT PASSWORD FROM \"SYS.USER$\"", -1, &st, nullptr);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "demo");   // nothing rewritten
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((path + suffix).c_str());
}

TEST(SandboxFile, AFileOfThisLayoutOpensAgain)
{
    std::string path = "/tmp/tarnel-thisformat-" + std::to_string(getpid()) + ".db";
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((path + suffix).c_str());
    {
        auto server = openSandbox(path);
        auto s = server->logon("DEMO", "demo");
        exec(*s, "create user scott identified by Tiger");
        exec(*s, "commit");
    }
    auto server = openSandbox(path);
    EXPECT_NE(server->logon("SCOTT", "Tiger"), nullptr);
    EXPECT_THROW(server->logon("SCOTT", "tiger"), OraError);
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((path + suffix).c_str());
}

} // namespace sandbox::test
