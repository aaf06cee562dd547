// dbms_debug_parts.h - what the files of the native DBMS_DEBUG package
// share: its types, conversions between its records and PL/SQL values, and
// how a subprogram reaches the target its session is attached to.
#pragma once

#include "sandbox/debug/dbms_debug.h"
#include "sandbox/debug/debug_target.h"
#include "sandbox/plsql/native.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sandbox::debug::pkg {

using plsql::NativeCall;
using plsql::NativePackage;
using plsql::NativeParam;
using plsql::ParamMode;
using plsql::Type;
using plsql::Val;

inline const char* const kPackage = "DBMS_DEBUG";

class TargetRegistry;

// The package's types, and what its subprograms share within one server.
struct Types {
    std::shared_ptr<TargetRegistry> targets;
    LineMapSource lineMaps;
    const Type* pls = plsql::builtin::plsInteger();
    const Type* str = plsql::builtin::varchar2();
    const Type* boolean = plsql::builtin::boolean();
    Type* programInfo = nullptr;
    Type* runtimeInfo = nullptr;
    Type* breakpointInfo = nullptr;
    Type* backtraceTable = nullptr;    // TABLE OF PROGRAM_INFO INDEX BY BINARY_INTEGER
    Type* breakpointTable = nullptr;   // TABLE OF BREAKPOINT_INFO INDEX BY BINARY_INTEGER
    Type* indexTable = nullptr;        // TABLE OF BINARY_INTEGER INDEX BY BINARY_INTEGER
};

// ---- records and tables ----
Val intOrNull(const std::optional<int>& v);
Val programVal(const Types& t, const ProgramInfo& p);
ProgramInfo programFrom(const Val& v);
Val runtimeVal(const Types& t, const RuntimeInfo& i);
Val breakpointVal(const Types& t, const BreakpointInfo& b);
// An index-by table of `type` with the given entries by index.
Val indexByTable(const Type* type, std::vector<std::pair<int64_t, Val>> entries);
// INFO_REQUESTED: NULL means the documented default.
int infoMask(const Val& v);
// Where GET_VALUE, SET_VALUE and GET_INDEXES look: a frame number or a package handle.
VarPlace framePlace(const Val& frameNumber);
VarPlace packagePlace(const Val& handle);

// ---- line maps ----
plsql::LineMap lineMapOf(const Types& t, SessionServices& s, const ProgramInfo& p);
std::string hexBitmap(const plsql::LineMap& map);

// ---- parameters ----
NativeParam in(const char* name, const Type* type);
NativeParam inDefault(const char* name, const Type* type, Val def);
NativeParam out(const char* name, const Type* type, ParamMode mode = ParamMode::Out);

// The target the calling (debugger) session is attached to, or nullptr.
std::shared_ptr<DebugTarget> attachedTarget(NativeCall& c);

// The subprograms by group.
void addInspection(NativePackage& pkg, const Types& t);
void addBreakpoints(NativePackage& pkg, const Types& t);

} // namespace sandbox::debug::pkg
