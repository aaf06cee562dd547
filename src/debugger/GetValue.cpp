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

const char* const GetPackageValueSQL =
    "DECLARE\n"
    "  l_handle DBMS_DEBUG.PROGRAM_INFO;\n"
    "  l_value VARCHAR2(32767);\n"
    "BEGIN\n"
    "  l_handle.Namespace := DBMS_DEBUG.namespace_pkgspec_or_toplevel;\n"
    "  l_handle.Owner := :owner;\n"
    "  l_handle.Name := :package;\n"
    "  :status := DBMS_DEBUG.GET_VALUE(:name, l_handle, l_value, NULL);\n"
    "  :value := l_value;\n"
    "END;";

// The indexes come back as one text of decimal numbers, each followed by a
// comma; a NULL handle names the current frame's variable.
const char* const GetIndexesSQL =
    "DECLARE\n"
    "  l_entries DBMS_DEBUG.INDEX_TABLE;\n"
    "  l_handle DBMS_DEBUG.PROGRAM_INFO;\n"
    "  l_list VARCHAR2(32767);\n"
    "  l_at BINARY_INTEGER;\n"
    "  l_count PLS_INTEGER := 0;\n"
    "BEGIN\n"
    "  l_handle.Name := :package;\n"
    "  IF l_handle.Name IS NOT NULL THEN\n"
    "    l_handle.Namespace := DBMS_DEBUG.namespace_pkgspec_or_toplevel;\n"
    "    l_handle.Owner := :owner;\n"
    "  END IF;\n"
    "  :status := DBMS_DEBUG.GET_INDEXES(:name, 0, l_handle, l_entries);\n"
    "  l_at := l_entries.FIRST;\n"
    "  WHILE l_at IS NOT NULL AND l_count < :limit LOOP\n"
    "    l_list := l_list || TO_CHAR(l_entries(l_at)) || ',';\n"
    "    l_count := l_count + 1;\n"
    "    l_at := l_entries.NEXT(l_at);\n"
    "  END LOOP;\n"
    "  :indexes := l_list;\n"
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

TValueReader::TValueReader(TOraSession& debuggerSession)
    : session_(debuggerSession), statement_(std::make_unique<TOraSQL>(&debuggerSession))
{
    TOraSQL& s = *statement_;
    s.SQL().SetText(GetValueSQL);
    s.Params().Clear();
    s.Params().Add("status", TParamDirection::Out, TOraDataType::Integer);
    s.Params().Add("name", TParamDirection::In, TOraDataType::String, 512);
    s.Params().Add("value", TParamDirection::Out, TOraDataType::String, 32767);
}

TValueReader::~TValueReader() = default;

TValueRead TValueReader::Read(const std::string& name, const TValueScope& scope)
{
    if (!scope.Package.empty() && !packageStatement_) {
        packageStatement_ = std::make_unique<TOraSQL>(&session_);
        TOraSQL& p = *packageStatement_;
        p.SQL().SetText(GetPackageValueSQL);
        p.Params().Clear();
        p.Params().Add("owner", TParamDirection::In, TOraDataType::String, 128);
        p.Params().Add("package", TParamDirection::In, TOraDataType::String, 128);
        p.Params().Add("status", TParamDirection::Out, TOraDataType::Integer);
        p.Params().Add("name", TParamDirection::In, TOraDataType::String, 512);
        p.Params().Add("value", TParamDirection::Out, TOraDataType::String, 32767);
    }
    TOraSQL& s = scope.Package.empty() ? *statement_ : *packageStatement_;
    if (!scope.Package.empty()) {
        s.ParamByName("owner").SetAsString(scope.Owner);
        s.ParamByName("package").SetAsString(scope.Package);
    }
    s.ParamByName("name").SetAsString(name);
    s.Execute();
    TValueRead read;
    read.Status = s.ParamByName("status").AsInteger();
    if (read.Status == 0)
        read.Text = s.ParamByName("value").AsString();
    return read;
}

std::optional<std::vector<long long>> TValueReader::Indexes(const std::string& name, const TValueScope& scope,
                                                             int limit)
{
    if (!indexStatement_) {
        indexStatement_ = std::make_unique<TOraSQL>(&session_);
        TOraSQL& p = *indexStatement_;
        p.SQL().SetText(GetIndexesSQL);
        p.Params().Clear();
        p.Params().Add("package", TParamDirection::In, TOraDataType::String, 128);
        p.Params().Add("owner", TParamDirection::In, TOraDataType::String, 128);
        p.Params().Add("status", TParamDirection::Out, TOraDataType::Integer);
        p.Params().Add("name", TParamDirection::In, TOraDataType::String, 512);
        p.Params().Add("limit", TParamDirection::In, TOraDataType::Integer);
        p.Params().Add("indexes", TParamDirection::Out, TOraDataType::String, 32767);
    }
    TOraSQL& s = *indexStatement_;
    s.ParamByName("package").SetAsString(scope.Package);
    s.ParamByName("owner").SetAsString(scope.Owner);
    s.ParamByName("name").SetAsString(name);
    s.ParamByName("limit").SetAsInteger(limit);
    s.Execute();
    if (s.ParamByName("status").AsInteger() != 0)
        return std::nullopt;
    std::vector<long long> indexes;
    const std::string list = s.ParamByName("indexes").AsString();
    std::size_t start = 0;
    for (std::size_t comma = list.find(','); comma != std::string::npos; comma = list.find(',', start)) {
        try {
            indexes.push_back(std::stoll(list.substr(start, comma - start)));
        } catch (const std::exception&) {
            return std::nullopt;   // not the list this statement writes
        }
        start = comma + 1;
    }
    return indexes;
}
