// predefined_exceptions.cpp - PL/SQL's predefined exceptions (NO_DATA_FOUND,
// ZERO_DIVIDE ...) by name and by number.
#include "sandbox/plsql/builtins.h"

#include "sandbox/plsql/exec.h"

#include <map>

namespace sandbox::plsql {

namespace {
const std::map<std::string, std::pair<int, const char*>>& exceptions()
{
    static const std::map<std::string, std::pair<int, const char*>> m = {
        {"NO_DATA_FOUND", {1403, "no data found"}},
        {"TOO_MANY_ROWS", {1422, "exact fetch returns more than requested number of rows"}},
        {"ZERO_DIVIDE", {1476, "divisor is equal to zero"}},
        {"VALUE_ERROR", {6502, "PL/SQL: numeric or value error"}},
        {"INVALID_NUMBER", {1722, "invalid number"}},
        {"DUP_VAL_ON_INDEX", {1, "unique constraint violated"}},
        {"INVALID_CURSOR", {1001, "invalid cursor"}},
        {"CURSOR_ALREADY_OPEN", {6511, "PL/SQL: cursor already open"}},
        {"LOGIN_DENIED", {1017, "invalid username/password; logon denied"}},
        {"NOT_LOGGED_ON", {1012, "not logged on"}},
        {"PROGRAM_ERROR", {6501, "PL/SQL: program error"}},
        {"STORAGE_ERROR", {6500, "PL/SQL: storage error"}},
        {"ROWTYPE_MISMATCH", {6504, "PL/SQL: Return types of Result Set variables or query do not match"}},
        {"CASE_NOT_FOUND", {6592, "CASE not found while executing CASE statement"}},
        {"COLLECTION_IS_NULL", {6531, "Reference to uninitialized collection"}},
        {"SUBSCRIPT_BEYOND_COUNT", {6533, "Subscript beyond count"}},
        {"SUBSCRIPT_OUTSIDE_LIMIT", {6532, "Subscript outside of limit"}},
        {"ACCESS_INTO_NULL", {6530, "Reference to uninitialized composite"}},
        {"SELF_IS_NULL", {30625, "method dispatch on NULL SELF argument is disallowed"}},
        {"TIMEOUT_ON_RESOURCE", {51, "timeout occurred while waiting for a resource"}},
        {"SYS_INVALID_ROWID", {1410, "invalid ROWID"}},
    };
    return m;
}
} // namespace

int predefinedException(const std::string& name)
{
    auto it = exceptions().find(name);
    return it == exceptions().end() ? 0 : it->second.first;
}

std::string predefinedExceptionName(int code)
{
    for (const auto& [name, v] : exceptions())
        if (v.first == code)
            return name;
    return {};
}

OraError standardError(int code)
{
    for (const auto& [name, v] : exceptions())
        if (v.first == code)
            return OraError::make(code, v.second);
    return OraError::make(code, "");
}

} // namespace sandbox::plsql
