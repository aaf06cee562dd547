// triggers.h - what the debugger needs of triggers beside other units.
#pragma once

#include "sandbox/engine.h"
#include "sandbox/plsql/debug_hook.h"

#include <string>

namespace sandbox::plsql {

// The executable lines of a stored unit of any type, triggers included (a
// trigger's lines count from its body's first line, as its line events do).
LineMap storedLineMap(SessionServices& s, const std::string& owner, const std::string& name, const std::string& type);

} // namespace sandbox::plsql
