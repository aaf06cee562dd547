// StopPages: the reads at a stop, page by page.
#include "debugger/StopPages.h"

#include "debugger/GetValue.h"
#include "debugger/Watches.h"
#include "debugger/uTarnelDebugger.h"

namespace {

constexpr int NamespacePackageBody = 2;   // namespace_pkg_body

} // namespace

TStopPageReader::TStopPageReader(TOraSession& debuggerSession)
    : session_(debuggerSession), values_(std::make_unique<TValueReader>(debuggerSession))
{
}

TStopPageReader::~TStopPageReader() = default;

void TStopPageReader::Forget()
{
    sources_.clear();
    columns_.clear();
}

const std::string& TStopPageReader::Source(const std::string& owner, const std::string& name, const char* type)
{
    const std::string key = owner + "\n" + name + "\n" + (type ? type : "");
    if (const auto known = sources_.find(key); known != sources_.end())
        return known->second;
    return sources_[key] = ReadUnitSource(session_, owner, name, type);
}

const TColumnSource& TStopPageReader::Columns(const std::string& owner)
{
    // The source keeps what it read for the tables it was asked about.
    auto known = columns_.find(owner);
    if (known == columns_.end())
        known = columns_.emplace(owner, DictionaryColumns(session_, owner)).first;
    return known->second;
}

std::vector<TStackFrame> TStopPageReader::Frames()
{
    return ReadBacktrace(session_, &tableBacktrace_);
}

// The package-level variables of the package the program stopped in,
// read through GET_VALUE's program_info overload.
std::vector<TVariable> TStopPageReader::PackageVariables(const TPLSQLRunInfo& stop, const std::string& bodySource)
{
    const TValueScope scope{stop.Owner, stop.Name};
    std::map<std::string, TValueType> types;
    const std::vector<std::string> names = PackageVariableNames(Source(stop.Owner, stop.Name, "PACKAGE"), bodySource,
                                                                Columns(stop.Owner), &types);
    std::vector<TVariable> variables =
        ReadVariables(values_->Source(scope), names, values_->IndexSource(scope, MaxElementsShown));
    for (TVariable& variable : variables) {
        if (const auto type = types.find(variable.Name); type != types.end())
            variable.Type = type->second;
        variable.Scope = scope;
        variable.ReadName = variable.Name;
        variable.Name = stop.Name + "." + variable.Name;
    }
    return variables;
}

std::vector<TVariable> TStopPageReader::Variables(const TPLSQLRunInfo& stop)
{
    const std::string& source = Source(stop.Owner, stop.Name, nullptr);
    std::map<std::string, TValueType> types;
    std::vector<TVariable> variables =
        ReadVariables(values_->Source(), NamesInScope(source, stop.Line, Columns(stop.Owner), &types),
                      values_->IndexSource({}, MaxElementsShown));
    for (TVariable& variable : variables) {
        variable.ReadName = variable.Name;
        if (const auto type = types.find(variable.Name); type != types.end())
            variable.Type = type->second;
    }
    if (stop.NameSpace == NamespacePackageBody) {
        std::vector<TVariable> package = PackageVariables(stop, source);
        variables.insert(variables.end(), package.begin(), package.end());
    }
    return variables;
}

void TStopPageReader::Watches(TWatchList& watches)
{
    watches.ReadAll(values_->Source());
}

TStopPages ReadStopPages(TOraSession& session, const TPLSQLRunInfo& stop, TWatchList* watches)
{
    TStopPageReader reader(session);
    TStopPages pages;
    pages.Frames = reader.Frames();
    pages.Variables = reader.Variables(stop);
    if (watches)
        reader.Watches(*watches);
    return pages;
}
