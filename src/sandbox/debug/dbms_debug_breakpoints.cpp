// dbms_debug_breakpoints.cpp - DBMS_DEBUG's breakpoint subprograms: set,
// delete, disable, enable and list (as text or as tables).
#include "sandbox/debug/dbms_debug_parts.h"

namespace sandbox::debug::pkg {

void addBreakpoints(NativePackage& pkg, const Types& t)
{
    pkg.addRoutine({kPackage, "SET_BREAKPOINT",
                    {in("PROGRAM", t.programInfo), in("LINE#", t.pls), out("BREAKPOINT#", t.pls),
                     inDefault("FUZZY", t.pls, Val::integer(0)), inDefault("ITERATIONS", t.pls, Val::integer(0))},
                    t.pls, [t](NativeCall& c) {
                        auto target = attachedTarget(c);
                        if (!target)
                            return Val::integer(error_communication);
                        ProgramInfo p = programFrom(c.args[0]);
                        if (p.owner.empty() && !p.name.empty())
                            p.owner = c.session.schema();
                        int line = static_cast<int>(plsql::toInt(c.args[1]).value_or(0));
                        int number = 0;
                        SessionServices& session = c.session;
                        int status = target->setBreakpoint(
                            p, line, number,
                            [&t, &session](const ProgramInfo& u, int l) {
                                return lineMapOf(t, session, u).lines.count(l) > 0;
                            },
                            [&t, &session](const ProgramInfo& u) { return lineMapOf(t, session, u).found; });
                        if (status == success)
                            c.args[2] = Val::integer(number);
                        return Val::integer(status);
                    }});
    auto byNumber = [&pkg, &t](const char* name, int (*op)(DebugTarget&, int)) {
        pkg.addRoutine({kPackage, name, {in("BREAKPOINT", t.pls)}, t.pls, [op](NativeCall& c) {
                            auto target = attachedTarget(c);
                            if (!target)
                                return Val::integer(error_communication);
                            return Val::integer(op(*target, static_cast<int>(plsql::toInt(c.args[0]).value_or(0))));
                        }});
    };
    byNumber("DELETE_BREAKPOINT", [](DebugTarget& d, int n) { return d.deleteBreakpoint(n); });
    byNumber("DISABLE_BREAKPOINT", [](DebugTarget& d, int n) { return d.enableBreakpoint(n, false); });
    byNumber("ENABLE_BREAKPOINT", [](DebugTarget& d, int n) { return d.enableBreakpoint(n, true); });
    pkg.addRoutine({kPackage, "SHOW_BREAKPOINTS", {out("LISTING", t.str, ParamMode::InOut)}, nullptr,
                    [](NativeCall& c) {
                        auto target = attachedTarget(c);
                        std::string listing;
                        if (target)
                            for (const BreakpointInfo& b : target->breakpoints())
                                listing += std::to_string(b.number) + ": " + b.owner + "." + b.name + " line " +
                                           std::to_string(b.line) + "\n";
                        c.args[0] = Val::str(listing);
                        return Val();
                    }});
    // The table forms: indexed by breakpoint number. This server keeps no
    // data breakpoints, so their table is always empty.
    auto table = [t](NativeCall& c) {
        auto target = attachedTarget(c);
        std::vector<std::pair<int64_t, Val>> entries;
        if (target)
            for (const BreakpointInfo& b : target->breakpoints())
                entries.emplace_back(b.number, breakpointVal(t, b));
        return indexByTable(t.breakpointTable, std::move(entries));
    };
    pkg.addRoutine({kPackage, "SHOW_BREAKPOINTS", {out("LISTING", t.breakpointTable)}, nullptr,
                    [table](NativeCall& c) {
                        c.args[0] = table(c);
                        return Val();
                    }});
    pkg.addRoutine({kPackage, "SHOW_BREAKPOINTS",
                    {out("CODE_BREAKPOINTS", t.breakpointTable), out("DATA_BREAKPOINTS", t.indexTable)}, nullptr,
                    [t, table](NativeCall& c) {
                        c.args[0] = table(c);
                        c.args[1] = indexByTable(t.indexTable, {});
                        return Val();
                    }});
}


} // namespace sandbox::debug::pkg
