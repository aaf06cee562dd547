// Which names are in scope at a line of a unit's source (client-side parse).
#include "debugger/Variables.h"

#include <gtest/gtest.h>

namespace {

std::string Joined(const std::vector<std::string>& names)
{
    std::string out;
    for (const auto& n : names)
        out += (out.empty() ? "" : ",") + n;
    return out;
}

const char* const Source =
    "PROCEDURE outer_proc(p_a IN NUMBER, p_b OUT VARCHAR2) IS\n"   // 1
    "  v_x NUMBER := 1;\n"                                          // 2
    "  FUNCTION inner_fn(p_c NUMBER) RETURN NUMBER IS\n"            // 3
    "    v_y NUMBER;\n"                                             // 4
    "  BEGIN\n"                                                     // 5
    "    RETURN p_c + v_x;\n"                                       // 6
    "  END inner_fn;\n"                                             // 7
    "BEGIN\n"                                                       // 8
    "  FOR i IN 1 .. 3 LOOP\n"                                      // 9
    "    DECLARE\n"                                                 // 10
    "      v_z NUMBER := i;\n"                                      // 11
    "    BEGIN\n"                                                   // 12
    "      v_x := v_x + inner_fn(v_z);\n"                           // 13
    "    END;\n"                                                    // 14
    "  END LOOP;\n"                                                 // 15
    "  p_b := TO_CHAR(v_x);\n"                                      // 16
    "END outer_proc;\n";                                            // 17

TEST(VariablesScope, NamesInScopeAtALine)
{
    const struct {
        int line;
        const char* names;
    } cases[] = {
        {2, "P_A,P_B,V_X"},
        {6, "P_C,V_Y,P_A,P_B,V_X"},               // the nested function sees its parent's
        {9, "P_A,P_B,V_X,I"},
        {13, "P_A,P_B,V_X,I,V_Z"},                // the loop index and the inner block's
        {16, "P_A,P_B,V_X"},                       // loop and block are over
        {40, ""},                                  // past the end
    };
    for (const auto& c : cases)
        EXPECT_EQ(Joined(NamesInScope(Source, c.line)), c.names) << "line " << c.line;
    EXPECT_TRUE(NamesInScope("this is not PL/SQL", 1).empty());
}

TEST(VariablesScope, StatusTexts)
{
    EXPECT_EQ(GetValueStatusText(32), "NULL");
    EXPECT_EQ(GetValueStatusText(3), "(not in scope or not a scalar)");
    EXPECT_EQ(GetValueStatusText(18), "(collection)");
    EXPECT_EQ(GetValueStatusText(99), "(status 99)");
}

} // namespace
