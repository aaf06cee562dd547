// ProgramCall: call text, bind variables and read-back of a program run.
#include "debugger/ProgramCall.h"

#include "catalog/DBObjects.h"
#include "catalog/PLSQLParameter.h"
#include "catalog/TextRules.h"
#include "db/OraSQL.h"

#include <charconv>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

const char* const NullArgumentMessage = "파라미터 중에 Null이 있습니다.";
const char* const DoneMessage = "완료";
const char* const ExecutionErrorMessage = "실행오류";

namespace {

template <typename Fn>
void ForEachRow(const TProcedureItem& item, Fn fn)
{
    if (!item.ProcedureParams)
        return;
    for (const auto& row : item.ProcedureParams->Items())
        fn(*row);
}

std::optional<std::int32_t> ParseInt32(std::string_view text)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Gives a row's value to its variable: numeric kinds trimmed, with empty
// text as 0; text kinds exactly as typed.
void AssignValue(TOraParam& param, const TParamObject& row)
{
    const std::string value = row.Value();
    if (!IsNumericDataType(row.DataType)) {
        param.SetAsString(value);
        return;
    }
    const std::string_view text = TrimBlanks(value);
    if (text.empty()) {
        param.SetAsInteger(0);
        return;
    }
    if (row.DataType == dtInteger) {
        const auto number = ParseInt32(text);
        if (!number)
            throw ECallValueError("Argument " + row.ArgumentName + ": '" + value +
                                  "' is not a valid 32-bit integer");
        param.SetAsInteger(*number);
        return;
    }
    try {
        param.SetAsNumber(std::string(text));
    } catch (const std::invalid_argument&) {
        throw ECallValueError("Argument " + row.ArgumentName + ": '" + value + "' is not a valid number");
    }
}

TOraDataType BindType(TDBDataType kind)
{
    switch (kind) {
    case dtInteger:
        return TOraDataType::Integer;
    case dtNumber:
        return TOraDataType::Number;
    default:
        return TOraDataType::String;
    }
}

// Oracle writes a NUMBER below one without its leading zero (".05"); the
// grid and the result box show it as a user writes it.
std::string NumberText(std::string text)
{
    if (text.rfind(".", 0) == 0)
        return "0" + text;
    if (text.rfind("-.", 0) == 0)
        return "-0" + text.substr(1);
    return text;
}

} // namespace

int ArgumentRowCount(const TProcedureItem& item)
{
    return item.ProcedureParams ? item.ProcedureParams->GetRowCount() : 0;
}

bool UsesDirectCall(const TProcedureItem& item)
{
    const int rows = ArgumentRowCount(item);
    return (item.ProcedureTypes == ptFunction && rows == 1) || (item.ProcedureTypes == ptProcedure && rows == 0);
}

std::string CallText(const TProcedureItem& item)
{
    if (!UsesDirectCall(item))
        return item.Script;
    return std::string("begin ") + (item.ProcedureTypes == ptFunction ? ":ret := " : "") +
           item.ProcedureFullName() + "; end;";
}

bool ScriptIsBlank(const TProcedureItem& item)
{
    return TrimBlanks(item.Script).empty();
}

std::string CallVariableName(const TParamObject& row)
{
    return row.IsResultRow() ? std::string("ret") : row.ArgumentName;
}

bool CheckArgumentValues(const TProcedureItem& item)
{
    bool ok = true;
    ForEachRow(item, [&](const TParamObject& row) {
        if (ok && row.TakesValue() && row.IsNull())
            ok = false;
    });
    return ok;
}

void ValidateArgumentValues(const TProcedureItem& item)
{
    ForEachRow(item, [](const TParamObject& row) {
        if (!row.TakesValue())
            return;
        TOraParam scratch(CallVariableName(row), TParamDirection::In, BindType(row.DataType));
        AssignValue(scratch, row);
    });
}

void PrepareCall(TOraSQL& statement, const TProcedureItem& item)
{
    ValidateArgumentValues(item);
    statement.SQL().SetText(CallText(item));
    statement.Params().Clear();
    ForEachRow(item, [&](const TParamObject& row) {
        const TOraDataType type = BindType(row.DataType);
        statement.Params().Add(CallVariableName(row),
                               row.ReturnsValue() ? TParamDirection::Out : TParamDirection::In, type,
                               type == TOraDataType::String ? 4000 : 0);
    });
    ForEachRow(item, [&](const TParamObject& row) {
        if (row.TakesValue())
            AssignValue(statement.ParamByName(row.ArgumentName), row);
    });
}

std::string ReadBackCall(TOraSQL& statement, const TProcedureItem& item)
{
    auto text = [&](const std::string& name) {
        const TOraParam& param = statement.ParamByName(name);
        return param.DataType() == TOraDataType::Number ? NumberText(param.AsString()) : param.AsString();
    };
    std::string result;
    if (item.ProcedureTypes == ptFunction)
        result = text("ret");
    // The rows are written only after every variable was read, so a missing
    // variable leaves the grid as it was.
    std::vector<std::pair<TParamObject*, std::string>> values;
    if (item.ProcedureParams)
        for (const auto& row : item.ProcedureParams->Items())
            if (row->ReturnsValue())
                values.emplace_back(row.get(), text(CallVariableName(*row)));
    for (auto& [row, value] : values)
        row->SetValue(std::move(value));
    return result;
}

std::string CompletionMessage(const TProcedureItem& item, const std::string& result)
{
    if (item.ProcedureTypes == ptFunction)
        return "완료 / 결과 : " + result;
    return DoneMessage;
}
