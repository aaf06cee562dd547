// SetValue: changing a variable of the stopped program with
// DBMS_DEBUG.SET_VALUE (frame 0) on the debugger session. The assignment
// statement is built here from a variable reference and the text the user
// typed: the words NULL, TRUE and FALSE as themselves, a number as a
// numeric literal where the variable holds a number, anything else as one
// quoted literal (quotes doubled).
//
// Thread use: any thread; the session serialises the statements.
#pragma once

#include "debugger/Variables.h"

#include <string>

class TOraSession;

// "NAME := 'text';" (or "NAME := 12.5;" with `asNumber` and a value that is
// a number) for a reference such as V, REC.FIELD, TAB(3) or TAB('key').
// Throws std::invalid_argument for anything else as the name.
std::string AssignmentStatement(const std::string& name, const std::string& value, bool asNumber = false);

// Whether a new value goes as a number: the variable is declared numeric,
// or its type is not known and the value it holds is a number.
bool NumberLiteralFits(const TVariable& variable);

// SET_VALUE(0, assignment) on the debugger session, or for a package's
// variable SET_VALUE(handle, assignment): the status it returned. Throws
// EOraError.
int SetValue(TOraSession& debuggerSession, const std::string& assignment, const TValueScope& scope = {});

// The name of a DBMS_DEBUG status ("success", "error_illegal_value" ...).
std::string DebugStatusName(int status);
