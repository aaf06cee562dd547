// line_maps.cpp - the executable lines of a stored unit for the debugger.
#include "sandbox/plsql/engine_impl.h"

namespace sandbox::plsql {

LineMap EngineImpl::lineMap(SessionServices& s, const std::string& owner, const std::string& name,
                            const std::string& type)
{
    LineMap m;
    auto f = findUnit(s, owner, name);
    if (f.status == CompileEnv::Status::NotFound)
        return m;
    std::string t = type.empty() ? f.type : type;
    // A type the unit is not stored as is no unit: a procedure has no body.
    if (t != f.type && (t != "PACKAGE BODY" || f.type != "PACKAGE"))
        return m;
    if (f.status == CompileEnv::Status::Invalid || !f.unit) {
        m.invalid = true;   // there, but without compiled code to map
        return m;
    }
    const Unit& u = *f.unit;
    if (t == "PACKAGE BODY" && !u.hasBody)
        return m;
    if (t == "PACKAGE BODY" && !u.bodyOk) {
        m.invalid = true;
        return m;
    }
    m.found = true;
    // The counts kept with the unit are those of the ALL_SOURCE rows it was
    // compiled from: no source is read here.
    m.maxLine = t == "PACKAGE BODY" ? u.bodyLineCount : u.specLineCount;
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
