// dbms_debug.h - registers the native DBMS_DEBUG package with the PL/SQL
// engine.
#pragma once

#include "sandbox/engine.h"
#include "sandbox/plsql/debug_hook.h"

#include <functional>
#include <memory>
#include <string>

namespace sandbox::plsql {
class NativePackage;
}

namespace sandbox::debug {

// The executable lines of a stored unit; `type` is "PACKAGE BODY" for a
// package body and empty for any other top-level unit.
using LineMapSource = std::function<plsql::LineMap(SessionServices&, const std::string& owner,
                                                   const std::string& name, const std::string& type)>;

// DBMS_DEBUG for one server: its debug sessions are found by ATTACH_SESSION
// from that server's sessions only.
std::shared_ptr<plsql::NativePackage> makeDbmsDebug(LineMapSource lineMaps);

} // namespace sandbox::debug
