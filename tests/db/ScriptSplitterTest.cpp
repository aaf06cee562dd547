// Tests for ScriptSplitter and TOraScript: statement ends, PL/SQL units,
// "/" lines, and reporting rejected statements while going on.
#include "FakeDriver.h"

#include "db/OraScript.h"
#include "db/OraSession.h"
#include "db/ScriptSplitter.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> texts(std::string_view script)
{
    std::vector<std::string> out;
    for (const auto& s : db::SplitScript(script))
        out.push_back(s.text);
    return out;
}

TEST(ScriptSplitter, CutsWhereSqlPlusWould)
{
    struct Case { const char* name; const char* script; std::vector<std::string> statements; };
    const Case cases[] = {
        {"two on one line", "select 1 from dual; select 2 from dual;",
         {"select 1 from dual", "select 2 from dual"}},
        {"semicolon in literal and comment",
         "insert into t values ('a;b'); -- c;d\nselect 1 /* ; */ from dual;",
         {"insert into t values ('a;b')", "select 1 /* ; */ from dual"}},
        {"leading comments dropped", "-- header;\n\n/* block; */\nselect 1 from dual;",
         {"select 1 from dual"}},
        {"unit keeps its semicolons up to the slash",
         "create or replace procedure p is\nbegin\n  null;\nend;\n/\nselect 1 from dual;",
         {"create or replace procedure p is\nbegin\n  null;\nend;", "select 1 from dual"}},
        {"unit without slash runs to the end",
         "CREATE OR REPLACE\nFUNCTION f RETURN NUMBER IS\nBEGIN\n  RETURN 1;\nEND;",
         {"CREATE OR REPLACE\nFUNCTION f RETURN NUMBER IS\nBEGIN\n  RETURN 1;\nEND;"}},
        {"package body and anonymous blocks",
         "create package body k as end;\n/\ndeclare x int; begin x := 1; end;\n  /  \nbegin null; end;\n/",
         {"create package body k as end;", "declare x int; begin x := 1; end;", "begin null; end;"}},
        {"slash ends a SQL statement", "select 1\nfrom dual\n/\n", {"select 1\nfrom dual"}},
        {"slash inside a literal is text", "begin x := '\n/\n'; end;\n/",
         {"begin x := '\n/\n'; end;"}},
        {"trailing text without semicolon", "select 1 from dual", {"select 1 from dual"}},
        {"create table is plain SQL", "create table t (a int);create trigger g before insert on t begin :new.a := 1; end;\n/",
         {"create table t (a int)", "create trigger g before insert on t begin :new.a := 1; end;"}},
        {"only comments", "-- nothing\n/* here */\n", {}},
        {"empty statements skipped", ";;\n;", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(texts(c.script), c.statements) << c.name;
}

TEST(ScriptSplitter, ReportsStartLinesAndKinds)
{
    auto all = db::SplitScript("-- one\nselect 1\n  from dual;\n\ncreate or replace procedure p is\nbegin null; end;\n/\n");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].line, 2);
    EXPECT_FALSE(all[0].plsql);
    EXPECT_EQ(all[1].line, 5);
    EXPECT_TRUE(all[1].plsql);
}

TEST(ScriptSplitter, LongUnitsAndLongLinesSplitWhole)
{
    // A unit whose semicolons all stay in it, with a comment before its kind.
    std::string unit = "CREATE OR REPLACE /* a; */ PROCEDURE big IS\nBEGIN\n";
    for (int i = 0; i < 20000; ++i)
        unit += "  x := x + " + std::to_string(i) + "; -- ;\n";
    unit += "END;";
    auto all = db::SplitScript(unit + "\n/\nselect 1 from dual;");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].text, unit);
    EXPECT_TRUE(all[0].plsql);
    EXPECT_EQ(all[1].line, 20005);

    // Many statements on one line, one of them a block that keeps the rest.
    std::string line;
    for (int i = 0; i < 5000; ++i)
        line += "select " + std::to_string(i) + " from dual; ";
    all = db::SplitScript(line + "begin null; end; select 1 from dual;");
    ASSERT_EQ(all.size(), 5001u);
    EXPECT_EQ(all[4999].text, "select 4999 from dual");
    EXPECT_EQ(all[5000].text, "begin null; end; select 1 from dual;");
    EXPECT_TRUE(all[5000].plsql);
}

TEST(ScriptSplitter, PendingKindFollowsTheWordsAsLinesArrive)
{
    db::ScriptSplitter splitter;
    const struct {
        const char* line;
        bool idle, plsql;
    } lines[] = {
        {"-- a comment", true, false},
        {"create", false, false},
        {"or /* x */ replace", false, false},
        {"  function", false, true},
        {"f return number is begin return 1; end;", false, true},
    };
    for (const auto& l : lines) {
        EXPECT_TRUE(splitter.AddLine(l.line).empty()) << l.line;
        EXPECT_EQ(splitter.Idle(), l.idle) << l.line;
        EXPECT_EQ(splitter.PendingIsPlsql(), l.plsql) << l.line;
    }
    EXPECT_EQ(splitter.AddLine("/").size(), 1u);
    EXPECT_TRUE(splitter.Idle());
    EXPECT_FALSE(splitter.PendingIsPlsql());
}

class OraScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        session.SetDriver(std::make_shared<FakeDriver>(server));
        session.SetConnectPrompt(false);
        session.SetConnectString("DEMO/demo@fake");
    }
    std::shared_ptr<FakeServer> server = std::make_shared<FakeServer>();
    TOraSession session;
};

TEST_F(OraScriptTest, ReportsEveryRejectedStatementAndGoesOn)
{
    server->onExecute = [](const std::string& text, std::vector<db::DriverBind>&) {
        if (text.find("nosuch") != std::string::npos)
            throw EOraError::Make(942, "table or view does not exist");
        db::DriverResult r;
        if (text.find("bad") != std::string::npos) {
            r.warningCode = 24344;
            r.warningText = "ORA-24344: success with compilation error";
        }
        return r;
    };
    TOraScript script(&session);
    std::vector<std::string> shown;
    script.OnError = [&](const EOraError& e) { shown.push_back(e.Message()); };
    script.SQL().SetText("select * from nosuch;\ncreate or replace procedure bad is begin x; end;\n/\n"
                         "select * from nosuch;\ninsert into t values (1);");
    script.Execute();   // returns normally
    EXPECT_EQ(shown, (std::vector<std::string>{"ORA-00942: table or view does not exist",
                                               "ORA-24344: success with compilation error",
                                               "ORA-00942: table or view does not exist"}));
    ASSERT_EQ(server->executed.size(), 4u);
    EXPECT_EQ(server->executed[3], "insert into t values (1)");
}

TEST_F(OraScriptTest, DefaultErrorDisplayIsTheApplications)
{
    server->onExecute = [](const std::string&, std::vector<db::DriverBind>&) -> db::DriverResult {
        throw EOraError::Make(900, "invalid SQL statement");
    };
    std::vector<std::string> shown;
    db::SetErrorDisplay([&](const std::exception& e) { shown.push_back(e.what()); });
    TOraScript script(&session);
    script.SQL().Add("bogus");
    script.Execute();
    db::SetErrorDisplay({});
    EXPECT_EQ(shown, std::vector<std::string>{"ORA-00900: invalid SQL statement"});
}

} // namespace
