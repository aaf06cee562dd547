// dbms_debug_records.cpp - DBMS_DEBUG's records and tables as PL/SQL values,
// its parameters, and line maps by program handle.
#include "sandbox/debug/dbms_debug_parts.h"

namespace sandbox::debug::pkg {

namespace {

std::optional<int> intField(const Val& rec, size_t i)
{
    if (rec.kind() != Val::K::Rec || i >= rec.asRec()->fields.size())
        return std::nullopt;
    auto v = plsql::toInt(rec.asRec()->fields[i]);
    if (!v)
        return std::nullopt;
    return static_cast<int>(*v);
}

std::string strField(const Val& rec, size_t i)
{
    if (rec.kind() != Val::K::Rec || i >= rec.asRec()->fields.size())
        return {};
    return plsql::toText(rec.asRec()->fields[i]);
}

Val record(const Type* type, std::vector<Val> fields)
{
    auto r = std::make_shared<plsql::Record>();
    r->type = type;
    r->fields = std::move(fields);
    return Val::record(r);
}

} // namespace

Val intOrNull(const std::optional<int>& v) { return v ? Val::integer(*v) : Val(); }

// PROGRAM_INFO fields: NAMESPACE, NAME, OWNER, DBLINK, LINE#, LIBUNITTYPE, ENTRYPOINTNAME.
Val programVal(const Types& t, const ProgramInfo& p)
{
    return record(t.programInfo, {intOrNull(p.nameSpace), Val::str(p.name), Val::str(p.owner), Val::str(p.dbLink),
                                  intOrNull(p.line), intOrNull(p.libunitType), Val::str(p.entrypointName)});
}

ProgramInfo programFrom(const Val& v)
{
    ProgramInfo p;
    p.nameSpace = intField(v, 0);
    p.name = strField(v, 1);
    p.owner = strField(v, 2);
    p.dbLink = strField(v, 3);
    p.line = intField(v, 4);
    p.libunitType = intField(v, 5);
    p.entrypointName = strField(v, 6);
    return p;
}

// RUNTIME_INFO fields: LINE#, TERMINATED, BREAKPOINT, STACKDEPTH,
// INTERPRETERDEPTH, REASON, PROGRAM, OER.
Val runtimeVal(const Types& t, const RuntimeInfo& i)
{
    return record(t.runtimeInfo, {intOrNull(i.line), intOrNull(i.terminated), intOrNull(i.breakpoint),
                                  intOrNull(i.stackDepth), intOrNull(i.interpreterDepth), intOrNull(i.reason),
                                  programVal(t, i.program), intOrNull(i.oer)});
}

// BREAKPOINT_INFO fields: NAME, OWNER, DBLINK, LINE#, LIBUNITTYPE, STATUS.
Val breakpointVal(const Types& t, const BreakpointInfo& b)
{
    return record(t.breakpointInfo, {Val::str(b.name), Val::str(b.owner), Val::str(b.dbLink), Val::integer(b.line),
                                     Val::integer(b.libunitType), Val::integer(b.status)});
}

Val indexByTable(const Type* type, std::vector<std::pair<int64_t, Val>> entries)
{
    auto c = std::make_shared<plsql::Collection>();
    c->type = type;
    for (auto& [index, v] : entries) {
        plsql::CollKey k;
        k.i = index;
        c->items.emplace(k, std::move(v));
    }
    return Val::collection(c);
}

int infoMask(const Val& v)
{
    auto m = plsql::toInt(v);
    return m ? static_cast<int>(*m) : info_default;
}

VarPlace framePlace(const Val& frameNumber)
{
    VarPlace p;
    p.frame = static_cast<int>(plsql::toInt(frameNumber).value_or(0));
    return p;
}

VarPlace packagePlace(const Val& handle)
{
    VarPlace p;
    p.package = programFrom(handle);
    return p;
}

// ---- line maps ------------------------------------------------------------------------

plsql::LineMap lineMapOf(const Types& t, SessionServices& s, const ProgramInfo& p)
{
    if (!t.lineMaps || p.name.empty())
        return {};
    // Stored units live in three namespaces: specifications and top-level
    // units (or no namespace given), package bodies and triggers. Nothing
    // else is a unit with a line map here.
    std::string type;
    if (p.nameSpace && *p.nameSpace == namespace_pkg_body)
        type = "PACKAGE BODY";
    else if (p.nameSpace && *p.nameSpace == namespace_trigger)
        type = "TRIGGER";
    else if (p.nameSpace && *p.nameSpace != namespace_pkgspec_or_toplevel)
        return {};
    return t.lineMaps(s, p.owner.empty() ? s.schema() : p.owner, p.name, type);
}

// The bitmap of executable lines as hexadecimal digits, two per byte, high
// half first: byte k, bit b stands for line 8k + b.
std::string hexBitmap(const plsql::LineMap& map)
{
    std::vector<unsigned char> bytes(static_cast<size_t>(map.maxLine / 8 + 1), 0);
    for (int line : map.lines)
        if (line >= 0 && line / 8 < static_cast<int>(bytes.size()))
            bytes[static_cast<size_t>(line / 8)] |= static_cast<unsigned char>(1u << (line % 8));
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

// ---- parameters ------------------------------------------------------------------------

NativeParam in(const char* name, const Type* type)
{
    NativeParam p;
    p.name = name;
    p.mode = ParamMode::In;
    p.type = type;
    return p;
}

NativeParam inDefault(const char* name, const Type* type, Val def)
{
    NativeParam p = in(name, type);
    p.hasDefault = true;
    p.defaultValue = std::move(def);
    return p;
}

NativeParam out(const char* name, const Type* type, ParamMode mode)
{
    NativeParam p;
    p.name = name;
    p.mode = mode;
    p.type = type;
    return p;
}

} // namespace sandbox::debug::pkg
