// StopPages: one pass of reads at a stop.
#include "debugger/StopPages.h"

#include "debugger/GetValue.h"
#include "debugger/Watches.h"
#include "debugger/uTarnelDebugger.h"

TStopPages ReadStopPages(TOraSession& session, const TPLSQLRunInfo& stop, TWatchList* watches)
{
    TStopPages pages;
    pages.Frames = ReadBacktrace(session);
    TValueReader reader(session);
    const std::string source = ReadUnitSource(session, stop.Owner, stop.Name);
    std::map<std::string, TValueType> types;
    pages.Variables = ReadVariables(reader.Source(),
                                    NamesInScope(source, stop.Line, DictionaryColumns(session, stop.Owner), &types));
    for (TVariable& variable : pages.Variables)
        if (const auto type = types.find(variable.Name); type != types.end())
            variable.Type = type->second;
    if (watches)
        watches->ReadAll(reader.Source());
    return pages;
}
