// SetValue: changing a variable of the stopped program with
// DBMS_DEBUG.SET_VALUE (frame 0) on the debugger session. The assignment
// statement is built here from a variable reference and the text the user
// typed, which always becomes a quoted literal (quotes doubled): only the
// words NULL, TRUE and FALSE are taken as themselves.
//
// Thread use: any thread; the session serialises the statements.
#pragma once

#include <string>

class TOraSession;

// "NAME := 'text';" for a reference such as V, REC.FIELD, TAB(3) or
// TAB('key'). Throws std::invalid_argument for anything else as the name.
std::string AssignmentStatement(const std::string& name, const std::string& value);

// SET_VALUE(0, assignment) on the debugger session: the status it returned.
// Throws EOraError.
int SetValue(TOraSession& debuggerSession, const std::string& assignment);

// The name of a DBMS_DEBUG status ("success", "error_illegal_value" ...).
std::string DebugStatusName(int status);
