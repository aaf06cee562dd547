// BreakpointStops: what the client does when the program stopped on one of
// the tab's breakpoints: a disabled breakpoint, a condition that does not
// hold, or a pass before the hit count was reached lets the program go on;
// otherwise it stays stopped.
//
// Thread use: any thread (the condition's values are read through `read`).
#pragma once

#include "debugger/GetValue.h"

#include <string>

class TBreakPointObject;

struct TStopDecision {
    bool Stop = true;
    std::string Log;   // one line for the log; empty when nothing to say
};

// Counts a pass when the breakpoint is enabled and its condition holds. A
// condition that cannot be evaluated stops (and says why). `read` is used
// only for a condition.
TStopDecision DecideBreakpointStop(TBreakPointObject& breakpoint, const TValueSource& read);

// Whether deciding needs values read from the server.
bool NeedsValues(const TBreakPointObject& breakpoint);
