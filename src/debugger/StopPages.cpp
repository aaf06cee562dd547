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
    pages.Variables =
        ReadVariables(reader.Source(), NamesInScope(source, stop.Line, DictionaryColumns(session, stop.Owner)));
    if (watches)
        watches->ReadAll(reader.Source());
    return pages;
}
