// Variables: the variables in scope where a program stopped and their
// values. Which names are in scope comes from parsing the unit's stored
// source on the client with the project's PL/SQL parser; the values come
// from DBMS_DEBUG.GET_VALUE on the debugger session (frame 0).
//
// Thread use: any thread; the session serialises the statements.
#pragma once

#include "debugger/GetValue.h"
#include "debugger/RecordFields.h"

#include <map>
#include <string>
#include <vector>

class TOraSession;

// What the source says of a variable's type, as far as a new value's
// literal depends on it.
enum class TValueType { Unknown, Number, Other };

struct TVariable {
    std::string Name;
    std::string Value;   // the value, or why there is none ("NULL", a status name)
    bool Settable = false;   // a scalar that was read (its value or NULL)
    TValueType Type = TValueType::Unknown;
    // A package variable: its package, and its name there (Name shows
    // "PACKAGE.NAME"). Empty for the current frame's.
    TValueScope Scope;
    std::string ReadName;
};

// The names in scope at `line` of a stored unit's source (as ALL_SOURCE holds
// it): the innermost routine's parameters and the variables declared in its
// declaration section, then those of the routines around it, then the
// variables of nested blocks and the indexes of FOR loops that hold the line.
// Each name once (GET_VALUE reads the innermost of equal names). A record of
// a type declared in the source comes as its fields ("V.F"), so does a
// %ROWTYPE record (the table's columns from `columns`, a cursor's select
// list) and the record of a cursor FOR loop. Empty when the source does not
// parse or no routine holds the line.
// `types`, when given, receives the declared kind of the scalars whose type
// the source names (NUMBER and its subtypes, or another).
std::vector<std::string> NamesInScope(const std::string& source, int line, const TColumnSource& columns = {},
                                      std::map<std::string, TValueType>* types = nullptr);

// The variables a package's specification and body declare at package
// level (records by field, as NamesInScope).
std::vector<std::string> PackageVariableNames(const std::string& specSource, const std::string& bodySource,
                                              const TColumnSource& columns = {},
                                              std::map<std::string, TValueType>* types = nullptr);

// The stored source of a function, procedure or package body, lines joined
// by LF; empty when there is none. With `type` ("PACKAGE") that type's
// source only. Throws EOraError.
std::string ReadUnitSource(TOraSession& session, const std::string& owner, const std::string& name,
                           const char* type = nullptr);

// GET_VALUE of each name in the current frame; a collection is followed by
// its elements ("T(1)", "T(2)" ...). Throws EOraError.
std::vector<TVariable> ReadVariables(TOraSession& debuggerSession, const std::vector<std::string>& names);
// A collection's elements come from `indexes` (GET_INDEXES: sparse tables
// too) where it answers, else by probing from 1 to the first gap.
std::vector<TVariable> ReadVariables(const TValueSource& read, const std::vector<std::string>& names,
                                     const TIndexSource& indexes = {});

// Elements of a collection read at most.
inline constexpr int MaxElementsShown = 100;
