// SetValue: the assignment text, the SET_VALUE statement and status names.
#include "debugger/SetValue.h"

#include "catalog/TextRules.h"
#include "db/OraSQL.h"
#include "sandbox/value.h"

#include <optional>
#include <stdexcept>

namespace {

const char* const SetValueSQL =
    "BEGIN\n"
    "  :status := DBMS_DEBUG.SET_VALUE(0, :assignment);\n"
    "END;";

const char* const SetPackageValueSQL =
    "DECLARE\n"
    "  l_handle DBMS_DEBUG.PROGRAM_INFO;\n"
    "BEGIN\n"
    "  l_handle.Namespace := DBMS_DEBUG.namespace_pkgspec_or_toplevel;\n"
    "  l_handle.Owner := :owner;\n"
    "  l_handle.Name := :package;\n"
    "  :status := DBMS_DEBUG.SET_VALUE(l_handle, :assignment);\n"
    "END;";

bool IdentifierStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IdentifierPart(char c)
{
    return IdentifierStart(c) || (c >= '0' && c <= '9') || c == '_' || c == '$' || c == '#';
}

// name ( "." name | "(" integer ")" | "(" quoted text ")" )*
bool IsReference(const std::string& s)
{
    std::size_t i = 0;
    auto identifier = [&] {
        if (i >= s.size() || !IdentifierStart(s[i]))
            return false;
        while (i < s.size() && IdentifierPart(s[i]))
            ++i;
        return true;
    };
    if (!identifier())
        return false;
    while (i < s.size()) {
        if (s[i] == '.') {
            ++i;
            if (!identifier())
                return false;
        } else if (s[i] == '(') {
            ++i;
            if (i < s.size() && s[i] == '\'') {
                for (++i;; ++i) {
                    if (i >= s.size())
                        return false;
                    if (s[i] == '\'') {
                        if (i + 1 < s.size() && s[i + 1] == '\'')
                            ++i;
                        else
                            break;
                    }
                }
                ++i;
            } else {
                if (i < s.size() && s[i] == '-')
                    ++i;
                const std::size_t digits = i;
                while (i < s.size() && s[i] >= '0' && s[i] <= '9')
                    ++i;
                if (i == digits)
                    return false;
            }
            if (i >= s.size() || s[i] != ')')
                return false;
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

std::optional<sandbox::Number> ParseNumber(const std::string& text)
{
    try {
        return sandbox::Number::parse(text);
    } catch (const std::exception&) {
        return std::nullopt;   // out of NUMBER's range: not a number here
    }
}

} // namespace

std::string AssignmentStatement(const std::string& name, const std::string& value, bool asNumber)
{
    if (!IsReference(name))
        throw std::invalid_argument("\"" + name + "\" is not a variable that can be set.");
    const std::string word = UpperAscii(TrimBlanks(value));
    if (word == "NULL" || word == "TRUE" || word == "FALSE")
        return name + " := " + word + ";";
    // The number's own text: digits, a point, a sign and nothing else.
    if (const auto number = ParseNumber(value); asNumber && number)
        return name + " := " + number->toString() + ";";
    std::string literal = "'";
    for (char c : value) {
        literal += c;
        if (c == '\'')
            literal += '\'';
    }
    return name + " := " + literal + "';";
}

bool NumberLiteralFits(const TVariable& variable)
{
    if (variable.Type != TValueType::Unknown)
        return variable.Type == TValueType::Number;
    return ParseNumber(variable.Value).has_value();
}

int SetValue(TOraSession& session, const std::string& assignment, const TValueScope& scope)
{
    TOraSQL statement(&session);
    const bool package = !scope.Package.empty();
    statement.SQL().SetText(package ? SetPackageValueSQL : SetValueSQL);
    statement.Params().Clear();
    if (package) {
        statement.Params().Add("owner", TParamDirection::In, TOraDataType::String, 128);
        statement.Params().Add("package", TParamDirection::In, TOraDataType::String, 128);
        statement.ParamByName("owner").SetAsString(scope.Owner);
        statement.ParamByName("package").SetAsString(scope.Package);
    }
    statement.Params().Add("status", TParamDirection::Out, TOraDataType::Integer);
    statement.Params().Add("assignment", TParamDirection::In, TOraDataType::String, 32767);
    statement.ParamByName("assignment").SetAsString(assignment);
    statement.Execute();
    return statement.ParamByName("status").AsInteger();
}

std::string DebugStatusName(int status)
{
    static const char* const names[] = {
        "success", "error_bogus_frame", "error_no_debug_info", "error_no_such_object", "error_unknown_type",
        "error_illegal_value", "error_illegal_null", "error_value_malformed", "error_other",
        "error_pbrun_mismatch", "error_no_rph", "error_name_incomplete", "error_illegal_line",
        "error_no_such_breakpt", "error_idle_breakpt", "error_stale_breakpt", "error_bad_handle",
        "error_unimplemented", "error_indexed_table", "error_illegal_index"};
    if (status >= 0 && status < static_cast<int>(std::size(names)))
        return names[status];
    switch (status) {
    case 28: return "error_exception";
    case 29: return "error_communication";
    case 31: return "error_timeout";
    case 32: return "error_nullvalue";
    case 40: return "error_nullcollection";
    default: return "status " + std::to_string(status);
    }
}
