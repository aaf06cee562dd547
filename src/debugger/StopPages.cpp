// StopPages: one pass of reads at a stop.
#include "debugger/StopPages.h"

#include "debugger/GetValue.h"
#include "debugger/Watches.h"
#include "debugger/uTarnelDebugger.h"

namespace {

constexpr int NamespacePackageBody = 2;   // namespace_pkg_body

// The package-level variables of the package the program stopped in,
// read through GET_VALUE's program_info overload.
std::vector<TVariable> ReadPackageVariables(TOraSession& session, TValueReader& reader, const TPLSQLRunInfo& stop,
                                            const std::string& bodySource, const TColumnSource& columns)
{
    const TValueScope scope{stop.Owner, stop.Name};
    std::map<std::string, TValueType> types;
    const std::vector<std::string> names =
        PackageVariableNames(ReadUnitSource(session, stop.Owner, stop.Name, "PACKAGE"), bodySource, columns, &types);
    std::vector<TVariable> variables =
        ReadVariables(reader.Source(scope), names, reader.IndexSource(scope, MaxElementsShown));
    for (TVariable& variable : variables) {
        if (const auto type = types.find(variable.Name); type != types.end())
            variable.Type = type->second;
        variable.Scope = scope;
        variable.ReadName = variable.Name;
        variable.Name = stop.Name + "." + variable.Name;
    }
    return variables;
}

} // namespace

TStopPages ReadStopPages(TOraSession& session, const TPLSQLRunInfo& stop, TWatchList* watches)
{
    TStopPages pages;
    pages.Frames = ReadBacktrace(session);
    TValueReader reader(session);
    const std::string source = ReadUnitSource(session, stop.Owner, stop.Name);
    const TColumnSource columns = DictionaryColumns(session, stop.Owner);
    std::map<std::string, TValueType> types;
    pages.Variables = ReadVariables(reader.Source(), NamesInScope(source, stop.Line, columns, &types),
                                    reader.IndexSource({}, MaxElementsShown));
    for (TVariable& variable : pages.Variables) {
        variable.ReadName = variable.Name;
        if (const auto type = types.find(variable.Name); type != types.end())
            variable.Type = type->second;
    }
    if (stop.NameSpace == NamespacePackageBody) {
        std::vector<TVariable> package = ReadPackageVariables(session, reader, stop, source, columns);
        pages.Variables.insert(pages.Variables.end(), package.begin(), package.end());
    }
    if (watches)
        watches->ReadAll(reader.Source());
    return pages;
}
