// test_debug_values.cpp - what a debugger reads, assigns and lists in a
// stopped program through DBMS_DEBUG (GET_VALUE in both forms and with a
// format, SET_VALUE in both forms, GET_INDEXES), as tables of calls and the
// status and value each one answers.
#include "debug_session.h"

#include <string>
#include <vector>

namespace {

const char* const kPackageSpec = "CREATE OR REPLACE PACKAGE dv_pkg IS\n"
                                 "  counter NUMBER := 7;\n"
                                 "  label VARCHAR2(10) := 'pkg';\n"
                                 "  limit_c CONSTANT NUMBER := 3;\n"
                                 "  FUNCTION next_val RETURN NUMBER;\n"
                                 "END;";
const char* const kPackageBody = "CREATE OR REPLACE PACKAGE BODY dv_pkg IS\n"
                                 "  hidden NUMBER := 11;\n"
                                 "  FUNCTION next_val RETURN NUMBER IS\n"
                                 "  BEGIN\n"
                                 "    counter := counter + 1;\n"
                                 "    RETURN counter;\n"
                                 "  END;\n"
                                 "END;";
const char* const kIdlePackage = "CREATE OR REPLACE PACKAGE dv_idle IS\n  v NUMBER := 1;\nEND;";

// Stopped on line 26 (the NULL), every variable set.
const char* const kProgram = "DECLARE\n"
                             "  n NUMBER(4,1) := 12.5;\n"
                             "  s VARCHAR2(5) := 'abc';\n"
                             "  d DATE := TO_DATE('2024-03-05 14:30:00', 'YYYY-MM-DD HH24:MI:SS');\n"
                             "  nn NUMBER NOT NULL := 1;\n"
                             "  c CONSTANT NUMBER := 9;\n"
                             "  b BOOLEAN := TRUE;\n"
                             "  TYPE t_tab IS TABLE OF NUMBER INDEX BY PLS_INTEGER;\n"
                             "  tab t_tab;\n"
                             "  TYPE t_names IS TABLE OF VARCHAR2(10) INDEX BY VARCHAR2(10);\n"
                             "  names t_names;\n"
                             "  TYPE t_nt IS TABLE OF NUMBER;\n"
                             "  nt t_nt;\n"
                             "  TYPE t_rec IS RECORD (a NUMBER, b VARCHAR2(3));\n"
                             "  r t_rec;\n"
                             "  x NUMBER;\n"
                             "BEGIN\n"
                             "  tab(1) := 10;\n"
                             "  tab(5) := 50;\n"
                             "  tab(-3) := -30;\n"
                             "  names('k') := 'v';\n"
                             "  r.a := 1;\n"
                             "  x := dv_pkg.next_val;\n"
                             "  x := NULL;\n"
                             "  b := b;\n"
                             "  NULL;\n"
                             "END;";
constexpr int kStopLine = 26;

// DBMS_DEBUG's status codes.
constexpr int kSuccess = 0, kBogusFrame = 1, kNoSuchObject = 3, kIllegalValue = 5, kIllegalNull = 6,
              kValueMalformed = 7, kNameIncomplete = 11, kUnimplemented = 17, kIndexedTable = 18,
              kIllegalIndex = 19, kNullValue = 32, kNullCollection = 40;

class DebugValues : public DebugSessionTest {
protected:
    void SetUp() override
    {
        DebugSessionTest::SetUp();
        run(kPackageSpec);
        run(kPackageBody);
        run(kIdlePackage);
        startTarget(kProgram);
        ASSERT_TRUE(stepTo(kStopLine));
    }

    // "status" or "status:value" of GET_VALUE(name, frame, value, format).
    std::string get(const std::string& name, int frame, const std::string& format = "")
    {
        auto b = outBinds({"status", "value"});
        b.push_back(textBind("name", name));
        b.push_back(textBind("format", format));
        b.push_back(intBind("frame", frame));
        auto v = debuggerCall("DECLARE v VARCHAR2(200); BEGIN "
                              ":status := DBMS_DEBUG.GET_VALUE(:name, :frame, v, :format); :value := v; END;",
                              b);
        return v[0] == "0" ? v[0] + ":" + v[1] : v[0];
    }

    // The same through a package handle (namespace 1).
    std::string getInPackage(const std::string& package, const std::string& name)
    {
        auto b = outBinds({"status", "value"});
        b.push_back(textBind("pkg", package));
        b.push_back(textBind("name", name));
        auto v = debuggerCall("DECLARE h DBMS_DEBUG.PROGRAM_INFO; v VARCHAR2(200); BEGIN "
                              "h.namespace := DBMS_DEBUG.namespace_pkgspec_or_toplevel; h.owner := 'DEMO'; "
                              "h.name := :pkg; :status := DBMS_DEBUG.GET_VALUE(:name, h, v); :value := v; END;",
                              b);
        return v[0] == "0" ? v[0] + ":" + v[1] : v[0];
    }

    int set(int frame, const std::string& statement)
    {
        auto b = outBinds({"status"});
        b.push_back(intBind("frame", frame));
        b.push_back(textBind("stmt", statement));
        return std::stoi(debuggerCall("BEGIN :status := DBMS_DEBUG.SET_VALUE(:frame, :stmt); END;", b)[0]);
    }

    int setInPackage(const std::string& package, const std::string& statement)
    {
        auto b = outBinds({"status"});
        b.push_back(textBind("pkg", package));
        b.push_back(textBind("stmt", statement));
        return std::stoi(debuggerCall("DECLARE h DBMS_DEBUG.PROGRAM_INFO; BEGIN h.owner := 'DEMO'; h.name := :pkg; "
                                      "h.namespace := DBMS_DEBUG.namespace_pkgspec_or_toplevel; "
                                      ":status := DBMS_DEBUG.SET_VALUE(h, :stmt); END;",
                                      b)[0]);
    }
};

TEST_F(DebugValues, GetValueAnswersAsOracleDocumentsIt)
{
    struct Case {
        const char* name;
        int frame;
        const char* format;
        std::string expected;   // "status" or "0:value"
    };
    const Case cases[] = {
        {"n", 0, "", "0:12.5"},
        {"N", 1, "", "0:12.5"},                          // frame 1: the oldest, here the block itself
        {"n", 0, "FM990.00", "0:12.50"},                 // a number mask
        {"d", 0, "YYYY-MM-DD HH24:MI", "0:2024-03-05 14:30"},
        {"d", 0, "", "0:05-MAR-24"},                     // no format: the implicit form
        {"s", 0, "YYYY", "0:abc"},                       // a format means nothing for text
        {"b", 0, "", "0:TRUE"},
        {"x", 0, "", std::to_string(kNullValue)},
        {"tab", 0, "", std::to_string(kIndexedTable)},
        {"tab(5)", 0, "", "0:50"},
        {"tab(-3)", 0, "", "0:-30"},
        {"tab(2)", 0, "", std::to_string(kNoSuchObject)},
        {"tab(z)", 0, "", std::to_string(kIllegalIndex)},
        {"names('k')", 0, "", "0:v"},
        {"nt", 0, "", std::to_string(kNullCollection)},
        {"r.a", 0, "", "0:1"},
        {"r", 0, "", std::to_string(kNoSuchObject)},
        {"r.zz", 0, "", std::to_string(kNoSuchObject)},
        {"dv_pkg.counter", 0, "", "0:8"},                // PKG.VAR, instantiated by the call
        {"DEMO.DV_PKG.LABEL", 0, "", "0:pkg"},           // OWNER.PKG.VAR
        {"dv_idle.v", 0, "", std::to_string(kNoSuchObject)},   // never instantiated
        {"nosuch", 0, "", std::to_string(kNoSuchObject)},
        {"n", 2, "", std::to_string(kBogusFrame)},
        {"n", -1, "", std::to_string(kBogusFrame)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(get(c.name, c.frame, c.format), c.expected) << c.name << " frame " << c.frame;
}

TEST_F(DebugValues, GetValueReadsPackageVariablesThroughAHandle)
{
    struct Case {
        const char* package;
        const char* name;
        std::string expected;
    };
    const Case cases[] = {
        {"DV_PKG", "counter", "0:8"},
        {"DV_PKG", "label", "0:pkg"},
        {"DV_PKG", "hidden", "0:11"},                    // a body variable
        {"DV_PKG", "limit_c", "0:3"},
        {"DV_PKG", "nosuch", std::to_string(kNoSuchObject)},
        {"DV_IDLE", "v", std::to_string(kNoSuchObject)},  // not instantiated in the target
        {"NO_SUCH_PKG", "v", std::to_string(kNoSuchObject)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getInPackage(c.package, c.name), c.expected) << c.package << "." << c.name;
}

TEST_F(DebugValues, SetValueAssignsScalarsAndRefusesWhatPlsqlWould)
{
    struct Case {
        const char* statement;
        int status;
        const char* name;        // read back afterwards ("" = nothing to read)
        const char* format;
        std::string expected;
    };
    const Case cases[] = {
        {"n := 3.25;", kSuccess, "n", "", "0:3.3"},                      // NUMBER(4,1) rounds
        {"n := 123456;", kIllegalValue, "n", "", "0:3.3"},               // precision: left as it was
        {"n := -7", kSuccess, "n", "", "0:-7"},                          // the semicolon may be left out
        {"n := 'abc';", kIllegalValue, "", "", ""},
        {"s := 'xy';", kSuccess, "s", "", "0:xy"},
        {"s := 'toolongvalue';", kIllegalValue, "s", "", "0:xy"},
        {"nn := NULL;", kIllegalNull, "nn", "", "0:1"},
        {"x := 42;", kSuccess, "x", "", "0:42"},
        {"x := NULL;", kSuccess, "x", "", std::to_string(kNullValue)},
        {"d := '2024-12-31';", kSuccess, "d", "YYYY-MM-DD", "0:2024-12-31"},
        {"b := FALSE;", kSuccess, "b", "", "0:FALSE"},
        {"b := 1;", kIllegalValue, "b", "", "0:FALSE"},
        {"tab(5) := 55;", kSuccess, "tab(5)", "", "0:55"},
        {"r.b := 'q';", kSuccess, "r.b", "", "0:q"},
        {"dv_pkg.counter := 20;", kSuccess, "dv_pkg.counter", "", "0:20"},
        {"c := 1;", kNameIncomplete, "c", "", "0:9"},                    // a constant is no target
        {"r := 5;", kNameIncomplete, "", "", ""},                         // nor a record
        {"tab := 5;", kNameIncomplete, "", "", ""},                       // nor a collection
        {"tab(2) := 5;", kNoSuchObject, "", "", ""},
        {"nosuch := 1;", kNoSuchObject, "", "", ""},
        {"n := x + 1;", kValueMalformed, "", "", ""},                    // not a scalar value
        {"n = 5;", kValueMalformed, "", "", ""},
        {"", kValueMalformed, "", "", ""},
        {":= 5;", kValueMalformed, "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(set(0, c.statement), c.status) << c.statement;
        if (*c.name) {
            EXPECT_EQ(get(c.name, 0, c.format), c.expected) << c.statement;
        }
    }
    EXPECT_EQ(set(2, "n := 1;"), kBogusFrame);
    EXPECT_EQ(set(1, "n := 1;"), kSuccess);
    EXPECT_EQ(get("n", 0), "0:1");
}

TEST_F(DebugValues, SetValueAssignsPackageVariablesThroughAHandle)
{
    EXPECT_EQ(setInPackage("DV_PKG", "counter := 30;"), kSuccess);
    EXPECT_EQ(getInPackage("DV_PKG", "counter"), "0:30");
    EXPECT_EQ(setInPackage("DV_PKG", "hidden := 12;"), kSuccess);
    EXPECT_EQ(getInPackage("DV_PKG", "hidden"), "0:12");
    EXPECT_EQ(setInPackage("DV_PKG", "limit_c := 1;"), kNameIncomplete);
    EXPECT_EQ(setInPackage("DV_PKG", "nosuch := 1;"), kNoSuchObject);
    EXPECT_EQ(setInPackage("DV_IDLE", "v := 2;"), kNoSuchObject);
    EXPECT_EQ(setInPackage("NO_SUCH_PKG", "v := 2;"), kNoSuchObject);
    // The program goes on with the value the debugger gave it.
    EXPECT_EQ(cont(0), "end");
    EXPECT_EQ(finish(), "");
    std::vector<sandbox::BindVar> b = outBinds({"v"});
    run("BEGIN :v := dv_pkg.counter; END;", b);
    EXPECT_EQ(b[0].value.toText(), "30");
}

TEST_F(DebugValues, GetIndexesListsSparseCollections)
{
    struct Case {
        const char* name;
        int frame;
        int status;
        const char* indexes;     // "i,j,..." in order
    };
    const Case cases[] = {
        {"tab", 0, kSuccess, "-3,1,5"},
        {"TAB", 1, kSuccess, "-3,1,5"},
        {"names", 0, kUnimplemented, ""},    // VARCHAR2 keys do not fit an index table
        {"nt", 0, kNullCollection, ""},
        {"n", 0, kNoSuchObject, ""},         // not a collection
        {"nosuch", 0, kNoSuchObject, ""},
        {"tab", 2, kBogusFrame, ""},
    };
    for (const Case& c : cases) {
        auto b = outBinds({"status", "list"});
        b.push_back(textBind("name", c.name));
        b.push_back(intBind("frame", c.frame));
        auto v = debuggerCall("DECLARE e DBMS_DEBUG.INDEX_TABLE; h DBMS_DEBUG.PROGRAM_INFO; l VARCHAR2(200); "
                              "BEGIN :status := DBMS_DEBUG.GET_INDEXES(:name, :frame, h, e); "
                              "FOR i IN 1 .. e.COUNT LOOP l := l || CASE WHEN i > 1 THEN ',' END || e(i); END LOOP; "
                              ":list := l; END;",
                              b);
        EXPECT_EQ(v[0], std::to_string(c.status)) << c.name;
        EXPECT_EQ(v[1], c.indexes) << c.name;
    }
    // After an assignment the list follows the collection.
    EXPECT_EQ(set(0, "tab(1) := 11;"), kSuccess);
    EXPECT_EQ(get("tab(1)", 0), "0:11");
}

} // namespace

namespace {

// Two loops with the same index name, then a line after both.
const char* const kLoops = "DECLARE\n"
                           "  n NUMBER := 0;\n"
                           "BEGIN\n"
                           "  FOR i IN 1 .. 2 LOOP\n"
                           "    n := n + i;\n"
                           "  END LOOP;\n"
                           "  FOR i IN 10 .. 11 LOOP\n"
                           "    n := n + i;\n"
                           "  END LOOP;\n"
                           "  n := n + 1;\n"
                           "END;";

class DebugLoopScope : public DebugValues {
protected:
    void SetUp() override
    {
        DebugSessionTest::SetUp();
        startTarget(kLoops);
    }
};

// A FOR loop's index exists only while its loop runs; the same name in the
// next loop is that loop's index.
TEST_F(DebugLoopScope, ALoopIndexIsInScopeOnlyInsideItsLoop)
{
    const struct {
        int line;
        const char* index;   // GET_VALUE of I there
        const char* n;
    } stops[] = {
        {5, "0:1", "0:0"},
        {8, "0:10", "0:3"},
        {10, "3", "0:24"},   // error_no_such_object after the loops
    };
    for (const auto& stop : stops) {
        ASSERT_TRUE(stepTo(stop.line)) << stop.line;
        EXPECT_EQ(get("i", 0), stop.index) << "line " << stop.line;
        EXPECT_EQ(get("n", 0), stop.n) << "line " << stop.line;
    }
    EXPECT_EQ(finish(), "");
}

} // namespace
