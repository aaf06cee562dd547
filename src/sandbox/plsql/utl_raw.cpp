// utl_raw.cpp - the part of Oracle's UTL_RAW package programs use most:
// CAST_TO_RAW, CAST_TO_VARCHAR2, LENGTH, CONCAT and SUBSTR, computed by the
// shared library (sandbox/sql/library.h).
#include "sandbox/plsql/native.h"

#include "sandbox/sql/library.h"

namespace sandbox::plsql {

namespace {

template <Value (*F)(const std::vector<Value>&)>
Val call(NativeCall& c)
{
    std::vector<Value> args;
    args.reserve(c.args.size());
    for (const Val& v : c.args)
        args.push_back(toValue(v));
    return fromValue(F(args));
}

NativeParam in(const char* name, const Type* t, bool optional = false)
{
    NativeParam p;
    p.name = name;
    p.type = t;
    p.hasDefault = optional;
    return p;
}

} // namespace

std::shared_ptr<NativePackage> makeUtlRaw()
{
    auto pkg = std::make_shared<NativePackage>("UTL_RAW");
    const Type* raw = builtin::raw();
    pkg->addRoutine({"", "CAST_TO_RAW", {in("C", builtin::varchar2())}, raw, call<sql::utlRawCastToRaw>});
    pkg->addRoutine({"", "CAST_TO_VARCHAR2", {in("R", raw)}, builtin::varchar2(), call<sql::utlRawCastToVarchar2>});
    pkg->addRoutine({"", "LENGTH", {in("R", raw)}, builtin::number(), call<sql::utlRawLength>});
    std::vector<NativeParam> parts;
    for (int i = 1; i <= 12; ++i)
        parts.push_back(in(("R" + std::to_string(i)).c_str(), raw, true));
    pkg->addRoutine({"", "CONCAT", parts, raw, call<sql::utlRawConcat>});
    pkg->addRoutine({"", "SUBSTR", {in("R", raw), in("POS", builtin::plsInteger()), in("LEN", builtin::plsInteger(), true)},
                     raw, call<sql::utlRawSubstr>});
    return pkg;
}

} // namespace sandbox::plsql
