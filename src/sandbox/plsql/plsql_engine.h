// plsql_engine.h - creates the PL/SQL engine that a sandbox server runs
// anonymous blocks and stored units with.
#pragma once

#include "sandbox/engine.h"
#include "sandbox/plsql/debug_hook.h"

#include <memory>
#include <string>

namespace sandbox::plsql {

class NativePackages;

// An engine for one server, offering the native packages given (the
// server's composition root builds them: DBMS_OUTPUT, DBMS_DEBUG ...).
std::shared_ptr<PlsqlEngine> makePlsqlEngine(std::shared_ptr<const NativePackages> natives);

// The executable lines of a stored unit ("PROCEDURE", "FUNCTION", "PACKAGE",
// "PACKAGE BODY"; empty type = whichever exists), compiling it if needed.
// Used by DBMS_DEBUG.GET_LINE_MAP and SET_BREAKPOINT.
LineMap unitLineMap(SessionServices& s, const std::string& owner, const std::string& name, const std::string& type);

} // namespace sandbox::plsql
