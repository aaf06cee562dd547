// StopPages: what the pages beside the log show at a stop: the call stack,
// the variables in scope with their values and the debugged tab's watches,
// all read on the debugger session while the target waits. Each page is
// read on its own, so that a window reads only the pages it shows.
//
// Thread use: any thread, one at a time for one reader; the session
// serialises the statements. The watch list must not change meanwhile.
#pragma once

#include "debugger/CallStack.h"
#include "debugger/RecordFields.h"
#include "debugger/Variables.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class TOraSession;
class TPLSQLRunInfo;
class TWatchList;

struct TStopPages {
    std::vector<TStackFrame> Frames;
    std::vector<TVariable> Variables;
};

// The reads of one debug run's stops. The units' stored sources and the
// tables' columns are read once and kept (they do not change while the
// program waits); Forget drops them when a unit may have been compiled.
class TStopPageReader {
public:
    explicit TStopPageReader(TOraSession& debuggerSession);
    ~TStopPageReader();
    TStopPageReader(const TStopPageReader&) = delete;
    TStopPageReader& operator=(const TStopPageReader&) = delete;

    // Each throws EOraError.
    std::vector<TStackFrame> Frames();
    std::vector<TVariable> Variables(const TPLSQLRunInfo& stop);
    void Watches(TWatchList& watches);

    // Drops the kept sources and columns.
    void Forget();

private:
    const std::string& Source(const std::string& owner, const std::string& name, const char* type);
    const TColumnSource& Columns(const std::string& owner);
    std::vector<TVariable> PackageVariables(const TPLSQLRunInfo& stop, const std::string& bodySource);

    TOraSession& session_;
    std::unique_ptr<TValueReader> values_;
    bool tableBacktrace_ = true;
    std::map<std::string, std::string> sources_;
    std::map<std::string, TColumnSource> columns_;
};

// Reads every page for the stop in `stop` with a reader of its own; the
// watches' values go into `watches` (may be null). Throws EOraError.
TStopPages ReadStopPages(TOraSession& debuggerSession, const TPLSQLRunInfo& stop, TWatchList* watches);
