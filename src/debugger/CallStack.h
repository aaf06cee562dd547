// CallStack: the frames of a stopped program, read with DBMS_DEBUG's
// PRINT_BACKTRACE in its listing form on the debugger session.
//
// Thread use: any thread; the session serialises the statements.
#pragma once

#include <string>
#include <vector>

class TOraSession;

struct TStackFrame {
    int Number = 0;      // as the server numbers it: 1 is the oldest frame
    std::string Owner;   // empty for an anonymous block or a line not understood
    std::string Name;
    int Line = 0;        // 0 when not known
    std::string Text;    // the listing's line as the server wrote it
};

// Parses the listing: one frame a line, "<n>: <OWNER>.<NAME> line <L>" (an
// anonymous block has no owner). Lines of another shape are kept as frames
// with only their text. The result lists the newest frame first.
std::vector<TStackFrame> ParseBacktrace(const std::string& listing);

// PRINT_BACKTRACE on the debugger session while the target is stopped.
// Throws EOraError.
std::vector<TStackFrame> ReadBacktrace(TOraSession& debuggerSession);
