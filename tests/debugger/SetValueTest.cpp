// The assignment SET_VALUE is given: the typed text always becomes one
// quoted literal, the name must be a plain variable reference.
#include "debugger/SetValue.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(SetValue, AssignmentStatements)
{
    struct Case {
        const char* name;
        const char* value;
        const char* statement;
    } const cases[] = {
        {"V_SAL", "1000", "V_SAL := '1000';"},
        {"V_NAME", "O'Brien", "V_NAME := 'O''Brien';"},
        // Text that tries to end the literal stays inside it.
        {"V", "x'; v2 := 'y", "V := 'x''; v2 := ''y';"},
        {"V", "'", "V := '''';"},
        {"V", " null ", "V := NULL;"},
        {"FLAG", "true", "FLAG := TRUE;"},
        {"FLAG", "False", "FLAG := FALSE;"},
        {"V", "", "V := '';"},
        {"V", "한글 값", "V := '한글 값';"},
        {"REC.FIELD", "2", "REC.FIELD := '2';"},
        {"T(3)", "5", "T(3) := '5';"},
        {"T(-1).F", "5", "T(-1).F := '5';"},
        {"T('it''s')", "5", "T('it''s') := '5';"},
        {"v_$x#1", "5", "v_$x#1 := '5';"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AssignmentStatement(c.name, c.value), c.statement) << c.name << " / " << c.value;
}

TEST(SetValue, ANumberGoesAsANumericLiteralWhereTheVariableHoldsNumbers)
{
    struct Case {
        const char* value;
        const char* statement;
    } const cases[] = {
        {"1000", "N := 1000;"},
        {" -12.50 ", "N := -12.5;"},
        {"0.5", "N := .5;"},
        {"1e3", "N := 1000;"},
        {"null", "N := NULL;"},
        // Not a number: quoted as any text (the server then answers its status).
        {"12 + 1", "N := '12 + 1';"},
        {"1; x := 2", "N := '1; x := 2';"},
        {"1e999", "N := '1e999';"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AssignmentStatement("N", c.value, true), c.statement) << c.value;

    struct Fit {
        TValueType type;
        const char* current;
        bool number;
    } const fits[] = {
        {TValueType::Number, "NULL", true},
        {TValueType::Other, "42", false},   // a VARCHAR2 holding digits keeps "007"
        {TValueType::Unknown, "42", true},
        {TValueType::Unknown, "SMITH", false},
        {TValueType::Unknown, "NULL", false},
    };
    for (const Fit& f : fits) {
        TVariable variable{"N", f.current, true, f.type};
        EXPECT_EQ(NumberLiteralFits(variable), f.number) << f.current;
    }
}

TEST(SetValue, OnlyVariableReferencesCanBeSet)
{
    for (const char* name : {"", "V; X", "V := 1", "1V", "T(i)", "T('a)", "T('a'')", "V.", "T(3", "T()", "V--",
                             "V X", "_V", "T(3)x", "\"V\""}) {
        EXPECT_THROW(AssignmentStatement(name, "1"), std::invalid_argument) << name;
    }
}

TEST(SetValue, StatusNames)
{
    EXPECT_EQ(DebugStatusName(0), "success");
    EXPECT_EQ(DebugStatusName(5), "error_illegal_value");
    EXPECT_EQ(DebugStatusName(6), "error_illegal_null");
    EXPECT_EQ(DebugStatusName(7), "error_value_malformed");
    EXPECT_EQ(DebugStatusName(11), "error_name_incomplete");
    EXPECT_EQ(DebugStatusName(29), "error_communication");
    EXPECT_EQ(DebugStatusName(99), "status 99");
}

} // namespace
