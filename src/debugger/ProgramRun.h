// ProgramRun: the Run command: runs a program at once on the debugger
// session and reports its result.
//
// Thread use: UI thread only.
#pragma once

#include "debugger/OutputReader.h"

#include <memory>

class IDebugRunHost;
class TDataModule1;
class TProcedureItem;

// The argument check that precedes Run and a debug start: for a program
// that runs its call block, the Set Parameters dialog when it has none yet
// and the check that every argument has a value. False, with the message
// shown, when nothing may run.
bool ConfirmArguments(IDebugRunHost& host, const std::shared_ptr<TProcedureItem>& item);

// Runs the program: the Set Parameters dialog first when the program needs a
// call block and has none (Cancel: nothing runs), the argument check (a Null
// value: the message and nothing runs), then the call inside host.Wait, the
// returned values into the argument rows and the completion message. A value
// that does not convert (ECallValueError), a server error (EOraError) and any
// other failure propagate to the caller; values are only checked and
// converted before anything is sent.
// With `showOutput`, the session's DBMS_OUTPUT is switched on before the call
// and what the program printed is read back after it and handed over, before
// the completion message; also when the call failed (then before the error
// propagates).
void RunProgram(TDataModule1& dataModule, IDebugRunHost& host, const std::shared_ptr<TProcedureItem>& item,
                const TOutputHandler& showOutput = {});
