// CallStack: the frames of a stopped program, read with DBMS_DEBUG's
// PRINT_BACKTRACE on the debugger session: the table form where the server
// has it, else the listing form.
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

// Parses the table form as the client's block writes it: per frame its
// index, owner, name and line, each ended by a double quote (no name holds
// one). Newest first; when the oldest frames were left out (a very deep
// stack), a last row says how many.
std::vector<TStackFrame> ParseBacktraceFields(const std::string& fields);

// PRINT_BACKTRACE on the debugger session while the target is stopped: the
// table form, unless `tableForm` says the server refused it before; a server
// that refuses it (the block does not compile) gets the listing form, and
// `tableForm` (when given) becomes false. Throws EOraError.
std::vector<TStackFrame> ReadBacktrace(TOraSession& debuggerSession, bool* tableForm = nullptr);
