// GetValue: the GET_VALUE statement and its statuses.
#include "debugger/GetValue.h"

#include "db/OraSQL.h"

namespace {

const char* const GetValueSQL =
    "DECLARE\n"
    "  l_value VARCHAR2(32767);\n"
    "BEGIN\n"
    "  :status := DBMS_DEBUG.GET_VALUE(:name, 0, l_value, NULL);\n"
    "  :value := l_value;\n"
    "END;";

} // namespace

std::string GetValueStatusText(int status)
{
    switch (status) {
    case 1:
        return "(error_bogus_frame)";
    case 2:
        return "(error_no_debug_info)";
    case StatusNoSuchObject:
        return "(not in scope or not a scalar)";
    case 4:
        return "(error_unknown_type)";
    case StatusIndexedTable:
        return "(collection)";
    case StatusNullValue:
        return "NULL";
    default:
        return "(status " + std::to_string(status) + ")";
    }
}

TValueReader::TValueReader(TOraSession& debuggerSession) : statement_(std::make_unique<TOraSQL>(&debuggerSession))
{
    TOraSQL& s = *statement_;
    s.SQL().SetText(GetValueSQL);
    s.Params().Clear();
    s.Params().Add("status", TParamDirection::Out, TOraDataType::Integer);
    s.Params().Add("name", TParamDirection::In, TOraDataType::String, 512);
    s.Params().Add("value", TParamDirection::Out, TOraDataType::String, 32767);
}

TValueReader::~TValueReader() = default;

TValueRead TValueReader::Read(const std::string& name)
{
    TOraSQL& s = *statement_;
    s.ParamByName("name").SetAsString(name);
    s.Execute();
    TValueRead read;
    read.Status = s.ParamByName("status").AsInteger();
    if (read.Status == 0)
        read.Text = s.ParamByName("value").AsString();
    return read;
}
