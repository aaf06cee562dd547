// OutputReader: what a program printed with DBMS_OUTPUT. The session that
// runs the program has its output switched on before the call (unlimited);
// afterwards the lines are read back on that same session, which empties
// its buffer. Only DBMS_OUTPUT's public calls are used.
//
// Thread use: any thread; the session serialises the statements.
#pragma once

#include <functional>
#include <string>
#include <vector>

class TOraSession;

// The statement that switches a session's output on, without a size limit.
extern const char* const EnableOutputSQL;

void EnableOutput(TOraSession& session);

// Reads every line printed on the session and not read yet, in order (an
// empty vector when nothing was printed). Output stays switched on for
// the next call. Throws EOraError.
std::vector<std::string> ReadOutput(TOraSession& session);

// Shows the lines a run printed (UI thread).
using TOutputHandler = std::function<void(const std::vector<std::string>& lines)>;

// Lines read in one round trip at most; a longer output takes several.
inline constexpr int OutputLinesPerTrip = 1000;
