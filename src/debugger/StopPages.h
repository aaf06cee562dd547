// StopPages: what the pages beside the log show at a stop: the call stack,
// the variables in scope with their values and the debugged tab's watches,
// all read on the debugger session while the target waits.
//
// Thread use: any thread; the session serialises the statements. The
// watch list must not change meanwhile.
#pragma once

#include "debugger/CallStack.h"
#include "debugger/Variables.h"

#include <vector>

class TOraSession;
class TPLSQLRunInfo;
class TWatchList;

struct TStopPages {
    std::vector<TStackFrame> Frames;
    std::vector<TVariable> Variables;
};

// Reads the pages for the stop in `stop`; the watches' values go into
// `watches` (may be null). Throws EOraError.
TStopPages ReadStopPages(TOraSession& debuggerSession, const TPLSQLRunInfo& stop, TWatchList* watches);
