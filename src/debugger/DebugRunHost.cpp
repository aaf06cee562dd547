// DebugRunHost: out-of-line destructor of the interface.
#include "debugger/DebugRunHost.h"

IDebugRunHost::~IDebugRunHost() = default;
