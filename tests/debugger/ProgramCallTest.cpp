// Tests of how a program is called: the choice of call text, the argument
// check, the variables declared and the values given, and the refusal of
// values that do not convert. No server is involved.
#include "catalog/DBObjects.h"
#include "catalog/MemoryDataSetReader.h"
#include "catalog/PLSQLParameter.h"
#include "db/OraSQL.h"
#include "debugger/ProgramCall.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct ArgRow {
    const char* name;   // nullptr: the result row
    int position;
    const char* type;
    const char* inOut;
};

struct Fixture {
    Fixture(const char* name, TDBObjectType kind, const std::vector<ArgRow>& rows)
        : item(std::make_shared<TProcedureItem>("HR", name, kind))
    {
        std::vector<TMemoryDataSetReader::Row> data;
        int sequence = 1;
        for (const auto& r : rows)
            data.push_back({"77", r.name ? TMemoryDataSetReader::Cell(r.name) : std::nullopt,
                            std::to_string(r.position), std::to_string(sequence++), r.type, r.inOut});
        TMemoryDataSetReader reader({"OBJECT_ID", "ARGUMENT_NAME", "POSITION", "SEQUENCE", "DATA_TYPE", "IN_OUT"},
                                    std::move(data));
        params.LoadArguments(reader, item);
    }
    TParamObject& Row(int i) { return *params.Items().at(static_cast<size_t>(i)); }

    std::shared_ptr<TProcedureItem> item;
    TParamModel params;
};

TEST(ProgramCall, DirectCallTextForFunctionsWithOnlyAResultAndProceduresWithoutRows)
{
    Fixture function("F", ptFunction, {{nullptr, 0, "NUMBER", "OUT"}});
    EXPECT_TRUE(UsesDirectCall(*function.item));
    EXPECT_EQ(CallText(*function.item), "begin :ret := HR.F; end;");

    Fixture procedure("P", ptProcedure, {});
    EXPECT_TRUE(UsesDirectCall(*procedure.item));
    EXPECT_EQ(CallText(*procedure.item), "begin HR.P; end;");

    // Anything else runs the stored block exactly as stored.
    Fixture withArgs("G", ptFunction, {{nullptr, 0, "NUMBER", "OUT"}, {"A", 1, "NUMBER", "IN"}});
    withArgs.item->Script = "  DECLARE x NUMBER; BEGIN :ret := HR.G(:A); END;\r\n";
    EXPECT_FALSE(UsesDirectCall(*withArgs.item));
    EXPECT_EQ(CallText(*withArgs.item), withArgs.item->Script);

    Fixture oneArgProcedure("Q", ptProcedure, {{"A", 1, "VARCHAR2", "IN"}});
    EXPECT_FALSE(UsesDirectCall(*oneArgProcedure.item));
    EXPECT_TRUE(ScriptIsBlank(*oneArgProcedure.item));
    oneArgProcedure.item->Script = " \r\n\t";
    EXPECT_TRUE(ScriptIsBlank(*oneArgProcedure.item));
}

TEST(ProgramCall, CheckArgumentValuesLooksOnlyAtRowsThatTakeAValue)
{
    Fixture f("P", ptFunction,
              {{nullptr, 0, "NUMBER", "OUT"}, {"A", 1, "NUMBER", "IN"}, {"B", 2, "NUMBER", "OUT"},
               {"C", 3, "VARCHAR2", "IN/OUT"}});
    EXPECT_FALSE(CheckArgumentValues(*f.item));   // A and C have no value
    f.Row(1).SetValue("1");
    EXPECT_FALSE(CheckArgumentValues(*f.item));   // C still Null
    f.Row(3).SetValue("");                         // an empty value read back is a value
    EXPECT_TRUE(CheckArgumentValues(*f.item));    // the result row and OUT B do not count
}

TEST(ProgramCall, OneVariablePerRowWithItsDirectionKindAndValue)
{
    Fixture f("F", ptFunction,
              {{nullptr, 0, "NUMBER", "OUT"},
               {"A", 1, "VARCHAR2", "IN"},
               {"B", 2, "NUMBER", "OUT"},
               {"C", 3, "DATE", "IN/OUT"},
               {"D", 4, "INTEGER", "IN"},
               {"E", 5, "NUMBER", "IN"}});
    f.item->Script = "BEGIN :ret := HR.F(:A, :B, :C, :D, :E); END;";
    f.Row(1).SetValue(" text kept as typed ");
    f.Row(2).SetValue("99");     // typed into an OUT row: never sent
    f.Row(3).SetValue("");
    f.Row(4).SetValue(" -42 ");
    f.Row(5).SetValue("2.5");

    TOraSQL statement;
    PrepareCall(statement, *f.item);
    EXPECT_EQ(statement.SQL().Text(), f.item->Script);
    struct Expected {
        const char* name;
        TParamDirection direction;
        TOraDataType type;
        std::optional<std::string> value;
    };
    const std::vector<Expected> expected = {
        {"ret", TParamDirection::Out, TOraDataType::Number, std::nullopt},
        {"A", TParamDirection::In, TOraDataType::String, " text kept as typed "},
        {"B", TParamDirection::Out, TOraDataType::Number, std::nullopt},
        {"C", TParamDirection::In, TOraDataType::String, ""},
        {"D", TParamDirection::In, TOraDataType::Integer, "-42"},
        {"E", TParamDirection::In, TOraDataType::Number, "2.5"},
    };
    ASSERT_EQ(statement.Params().Count(), static_cast<int>(expected.size()));
    for (int i = 0; i < statement.Params().Count(); ++i) {
        const TOraParam& p = statement.Params()[i];
        const Expected& e = expected[static_cast<size_t>(i)];
        EXPECT_EQ(p.Name(), e.name);
        EXPECT_EQ(p.Direction(), e.direction) << e.name;
        EXPECT_EQ(p.DataType(), e.type) << e.name;
        EXPECT_EQ(p.Value(), e.value) << e.name;
    }
}

TEST(ProgramCall, NumericValuesAreCheckedBeforeAnythingIsBound)
{
    struct Case {
        const char* type;
        const char* value;
        const char* bound;   // nullptr: refused
    };
    const Case cases[] = {
        {"NUMBER", "2.5", "2.5"},
        {"NUMBER", "-0.125", "-.125"},
        {"NUMBER", " 12 ", "12"},
        {"NUMBER", "", "0"},
        {"NUMBER", "1e3", "1000"},
        {"NUMBER", "abc", nullptr},
        {"NUMBER", "1,5", nullptr},
        {"NUMBER", "12abc", nullptr},
        {"INTEGER", "2147483647", "2147483647"},
        {"INTEGER", "-2147483648", "-2147483648"},
        {"INTEGER", "+7", "7"},
        {"INTEGER", "", "0"},
        {"INTEGER", "2147483648", nullptr},
        {"INTEGER", "2.5", nullptr},
        {"INTEGER", "seven", nullptr},
        {"VARCHAR2", "anything", "anything"},
    };
    for (const Case& c : cases) {
        Fixture f("P", ptProcedure, {{"P_AMOUNT", 1, c.type, "IN"}});
        f.Row(0).SetValue(c.value);
        TOraSQL statement;
        if (c.bound) {
            EXPECT_NO_THROW(ValidateArgumentValues(*f.item)) << c.type << " '" << c.value << "'";
            PrepareCall(statement, *f.item);
            EXPECT_EQ(statement.ParamByName("P_AMOUNT").Value(), std::optional<std::string>(c.bound))
                << c.type << " '" << c.value << "'";
            continue;
        }
        try {
            PrepareCall(statement, *f.item);
            ADD_FAILURE() << c.type << " '" << c.value << "' was accepted";
        } catch (const ECallValueError& e) {
            EXPECT_NE(std::string(e.what()).find("P_AMOUNT"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.value), std::string::npos) << e.what();
        }
        EXPECT_EQ(statement.Params().Count(), 0) << "variables declared before the refusal";
    }
}

TEST(ProgramCall, ReadBackFillsEveryRowThatReturnsAValue)
{
    Fixture f("F", ptFunction,
              {{nullptr, 0, "NUMBER", "OUT"}, {"A", 1, "NUMBER", "IN/OUT"}, {"B", 2, "VARCHAR2", "OUT"},
               {"C", 3, "NUMBER", "OUT"}});
    f.item->Script = "x";
    f.Row(1).SetValue("5");
    TOraSQL statement;
    PrepareCall(statement, *f.item);
    statement.ParamByName("ret").SetValue(".05");   // as the server writes it
    statement.ParamByName("A").SetValue("6");
    statement.ParamByName("B").SetValue(std::nullopt);
    statement.ParamByName("C").SetValue("-.5");

    EXPECT_EQ(ReadBackCall(statement, *f.item), "0.05");
    EXPECT_EQ(f.Row(0).Value(), "0.05");
    EXPECT_EQ(f.Row(1).Value(), "5");    // IN/OUT is not read back
    EXPECT_EQ(f.Row(2).Value(), "");      // a null reads as the empty text ...
    EXPECT_FALSE(f.Row(2).IsNull());      // ... and is a value
    EXPECT_EQ(f.Row(3).Value(), "-0.5");
    EXPECT_EQ(CompletionMessage(*f.item, "0.05"), "완료 / 결과 : 0.05");

    Fixture p("P", ptProcedure, {});
    EXPECT_EQ(CompletionMessage(*p.item, ""), "완료");
}

} // namespace
