// assignment.h - the assignment statement SET_VALUE takes ("x := 5;"),
// split into its target and the literal it assigns.
#pragma once

#include "sandbox/plsql/debug_hook.h"

#include <optional>
#include <string>

namespace sandbox::debug {

struct Assignment {
    std::string target;          // as written: "X", "REC.F", "TAB(3)", "PKG.V"
    plsql::DebugLiteral value;
};

// nullopt when the text is not `target := literal [;]`, the literal being
// NULL, TRUE, FALSE, a (signed) number or a character string.
std::optional<Assignment> parseAssignment(const std::string& text);

} // namespace sandbox::debug
