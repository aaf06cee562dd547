// line_maps.cpp - the executable lines of a stored unit for the debugger.
#include "sandbox/plsql/engine_impl.h"

namespace sandbox::plsql {

LineMap EngineImpl::lineMap(SessionServices& s, const std::string& owner, const std::string& name,
                            const std::string& type)
{
    LineMap m;
    auto f = findUnit(s, owner, name);
    if (f.status != CompileEnv::Status::Ok || !f.unit)
        return m;
    const Unit& u = *f.unit;
    std::string t = type.empty() ? f.type : type;
    m.found = true;
    // The counts kept with the unit are those of the ALL_SOURCE rows it was
    // compiled from: no source is read here. A type the unit is not stored
    // as has no lines, as its ALL_SOURCE rows would say.
    if (t == "PACKAGE BODY")
        m.maxLine = u.type == "PACKAGE" ? u.bodyLineCount : 0;
    else if (t == f.type)
        m.maxLine = u.specLineCount;
    if (t == "PACKAGE BODY") {
        m.lines = u.bodyLines;
    } else if (t == "PACKAGE") {
        m.lines = u.specLines;
    } else {
        m.lines = u.lines;
    }
    for (const auto& r : u.routines)
        if (r->body && (t != "PACKAGE BODY" || r->level == 1))
            ++m.entryPoints;
    return m;
}

LineMap unitLineMap(SessionServices& s, const std::string& owner, const std::string& name, const std::string& type)
{
    PlsqlSession& st = plsqlSession(s);
    if (!st.engine)
        return {};
    return static_cast<EngineImpl*>(st.engine)->lineMap(s, owner, name, type);
}

} // namespace sandbox::plsql
