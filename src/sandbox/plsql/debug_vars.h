// debug_vars.h - what a debugger reads, assigns and lists in a stopped
// program: variables of its frames and of the session's package instances,
// by the names a debugger writes ("V", "REC.F", "TAB(3)", "PKG.V").
#pragma once

#include "sandbox/plsql/debug_hook.h"
#include "sandbox/plsql/exec.h"

#include <vector>

namespace sandbox::plsql {

class DebugVariables {
public:
    // `frames`: the stopped program's frames, oldest first (depth 1).
    DebugVariables(Exec& x, const std::vector<Frame*>& frames) : x_(x), frames_(frames) {}

    DebugValue read(const DebugPlace& place, const std::string& name, const std::string& format) const;
    DebugValueStatus assign(const DebugPlace& place, const std::string& name, const DebugLiteral& value);
    DebugValueStatus indexes(const DebugPlace& place, const std::string& name, std::vector<int64_t>& out) const;

private:
    // A storage place found by name, with what an assignment must respect.
    struct Item {
        Val* v = nullptr;
        const Type* type = nullptr;
        bool readOnly = false;
        DebugValueStatus status = DebugValueStatus::NoSuchObject;   // when v is null
    };

    Item find(const DebugPlace& place, const std::string& name) const;
    Item frameVariable(Frame* f, const std::string& base) const;
    Item packageVariable(const std::string& owner, const std::string& package, const std::string& name) const;
    static Item packageVariable(const Unit& u, Frame& f, const std::string& name);
    // Applies ".FIELD" and "(index)" selectors from `pos` on.
    static Item select(Item it, const std::string& expr, size_t pos);

    Exec& x_;
    const std::vector<Frame*>& frames_;
};

} // namespace sandbox::plsql
