// builtins.cpp - the built-in functions of PL/SQL expressions: the SQL
// functions usable in procedural code, computed by the shared library
// (sandbox/sql/library.h) with fast paths for whole numbers, the ones
// evaluated lazily (NVL, DECODE ...) and RAISE_APPLICATION_ERROR.
#include "sandbox/plsql/builtins.h"

#include "sandbox/plsql/exec.h"
#include "sandbox/sql/library.h"
#include "sandbox/sql/regexp.h"

#include <map>

namespace sandbox::plsql {
namespace {

using Args = ArgSpan;

// Functions of the SQL library, shared with SQL statements.
template <Value (*F)(const std::vector<Value>&)>
Val shared(Exec&, const Args& a)
{
    std::vector<Value> args;
    args.reserve(a.size());
    for (const auto& v : a)
        args.push_back(toValue(v));
    return fromValue(F(args));
}

// Whole numbers stay whole numbers without a trip through the library.
Val fMod(Exec& x, const Args& a)
{
    if (a[0].isInt() && a[1].isInt()) {
        int64_t y = a[1].asInt();
        return Val::integer(y == 0 ? a[0].asInt() : (y == -1 ? 0 : a[0].asInt() % y));
    }
    return shared<sql::fnMod>(x, a);
}

template <Value (*F)(const std::vector<Value>&)>
Val roundOrTrunc(Exec& x, const Args& a)
{
    if (a[0].isInt() && (a.size() == 1 || (a[1].isInt() && a[1].asInt() >= 0)))
        return a[0];
    return shared<F>(x, a);
}

Val fToChar(Exec& x, const Args& a)
{
    if (a.size() == 1 || (a.size() == 2 && a[1].isNull()))
        return a[0].isNull() ? Val() : Val::str(toText(a[0]));
    return shared<sql::fnToChar>(x, a);
}

// PL/SQL reports text that is no number as VALUE_ERROR, SQL as ORA-01722.
Val fToNumber(Exec& x, const Args& a)
{
    if (!a[0].isNull() && a[0].isNumeric())
        return a[0];
    try {
        return shared<sql::fnToNumber>(x, a);
    } catch (const OraError& e) {
        if (e.code() != 1722)
            throw;
        throwValueError(": character to number conversion error");
    }
}

// PL/SQL's RAWTOHEX takes a RAW: text given to it is read as hex first.
Val fRawtohex(Exec& x, const Args& a)
{
    if (a[0].kind() == Val::K::Str) {
        Val r = Val::raw(sql::rawArgument(toValue(a[0])));
        return shared<sql::fnRawtohex>(x, ArgSpan{&r, 1});
    }
    return shared<sql::fnRawtohex>(x, a);
}

Val fSysdate(Exec&, const Args&) { return Val::date(DateTime::now()); }

Val fUser(Exec& x, const Args&) { return Val::str(x.svc.user()); }

Val fRaiseApplicationError(Exec&, const Args& a)
{
    std::optional<int64_t> code = a[0].isNull() ? std::optional<int64_t>(0) : toInt(a[0]);
    int64_t n = code.value_or(0);
    if (!code || n > -20000 || n < -20999)
        throw OraError::make(21000, "error number argument to raise_application_error of " +
                                        (code ? std::to_string(n) : toText(a[0])) + " is out of range");
    std::string msg = toText(a[1]);
    if (msg.size() > 2048)
        msg.resize(2048);
    throw OraError(static_cast<int>(-n), oraCode(static_cast<int>(-n)) + ": " + msg);
}

// ---- lazy ones: arguments evaluated only as needed ---------------------------------------------

Val lNvl(Exec& x, const BuiltinExpr& e)
{
    Val v = e.args[0]->eval(x);
    return v.isNull() ? e.args[1]->eval(x) : v;
}

Val lNvl2(Exec& x, const BuiltinExpr& e)
{
    Val v = e.args[0]->eval(x);
    return v.isNull() ? e.args[2]->eval(x) : e.args[1]->eval(x);
}

Val lCoalesce(Exec& x, const BuiltinExpr& e)
{
    for (const auto& a : e.args) {
        Val v = a->eval(x);
        if (!v.isNull())
            return v;
    }
    return {};
}

Val lNullif(Exec& x, const BuiltinExpr& e)
{
    Val a = e.args[0]->eval(x);
    Val b = e.args[1]->eval(x);
    auto c = compare(a, b);
    return c && *c == 0 ? Val() : a;
}

Val lDecode(Exec& x, const BuiltinExpr& e)
{
    Val v = e.args[0]->eval(x);
    size_t n = e.args.size();
    for (size_t i = 1; i + 1 < n; i += 2) {
        Val w = e.args[i]->eval(x);
        if ((v.isNull() && w.isNull()) || (compare(v, w).value_or(1) == 0))
            return e.args[i + 1]->eval(x);
    }
    return n % 2 == 0 ? e.args[n - 1]->eval(x) : Val();
}

const std::map<std::string, BuiltinInfo>& table()
{
    static const std::map<std::string, BuiltinInfo> t = [] {
        std::map<std::string, BuiltinInfo> m;
        auto add = [&m](const char* name, int lo, int hi, char result, BuiltinFn fn, LazyBuiltinFn lazy = nullptr) {
            m[name] = BuiltinInfo{name, lo, hi, result, fn, lazy};
        };
        add("SUBSTR", 2, 3, 'S', shared<sql::fnSubstr>);
        add("INSTR", 2, 4, 'N', shared<sql::fnInstr>);
        add("LENGTH", 1, 1, 'N', shared<sql::fnLength>);
        add("UPPER", 1, 1, 'S', shared<sql::fnUpper>);
        add("LOWER", 1, 1, 'S', shared<sql::fnLower>);
        add("INITCAP", 1, 1, 'S', shared<sql::fnInitcap>);
        add("TRIM", 1, 1, 'S', shared<sql::fnTrim>);
        add("TRIM FROM", 3, 3, 'S', shared<sql::fnTrim>);   // TRIM([LEADING|TRAILING|BOTH] [c] FROM s)
        add("LTRIM", 1, 2, 'S', shared<sql::fnLtrim>);
        add("RTRIM", 1, 2, 'S', shared<sql::fnRtrim>);
        add("LPAD", 2, 3, 'S', shared<sql::fnLpad>);
        add("RPAD", 2, 3, 'S', shared<sql::fnRpad>);
        add("REPLACE", 2, 3, 'S', shared<sql::fnReplace>);
        add("CONCAT", 2, 2, 'S', shared<sql::fnConcat>);
        add("CHR", 1, 1, 'S', shared<sql::fnChr>);
        add("ASCII", 1, 1, 'N', shared<sql::fnAscii>);
        add("TRANSLATE", 3, 3, 'S', shared<sql::fnTranslate>);
        add("ABS", 1, 1, 'N', shared<sql::fnAbs>);
        add("SIGN", 1, 1, 'N', shared<sql::fnSign>);
        add("FLOOR", 1, 1, 'N', shared<sql::fnFloor>);
        add("CEIL", 1, 1, 'N', shared<sql::fnCeil>);
        add("MOD", 2, 2, 'N', fMod);
        add("REMAINDER", 2, 2, 'N', shared<sql::fnRemainder>);
        add("EXP", 1, 1, 'N', shared<sql::fnExp>);
        add("LN", 1, 1, 'N', shared<sql::fnLn>);
        add("POWER", 2, 2, 'N', shared<sql::fnPower>);
        add("SQRT", 1, 1, 'N', shared<sql::fnSqrt>);
        add("ROUND", 1, 2, 'A', roundOrTrunc<sql::fnRound>);
        add("TRUNC", 1, 2, 'A', roundOrTrunc<sql::fnTrunc>);
        add("GREATEST", 1, 64, 'A', shared<sql::fnGreatest>);
        add("LEAST", 1, 64, 'A', shared<sql::fnLeast>);
        add("SYSDATE", 0, 0, 'D', fSysdate);
        add("ADD_MONTHS", 2, 2, 'D', shared<sql::fnAddMonths>);
        add("LAST_DAY", 1, 1, 'D', shared<sql::fnLastDay>);
        add("MONTHS_BETWEEN", 2, 2, 'N', shared<sql::fnMonthsBetween>);
        add("TO_CHAR", 1, 3, 'S', fToChar);
        add("TO_NUMBER", 1, 3, 'N', fToNumber);
        add("TO_DATE", 1, 3, 'D', shared<sql::fnToDate>);
        add("USER", 0, 0, 'S', fUser);
        add("HEXTORAW", 1, 1, 'R', shared<sql::fnHextoraw>);
        add("RAWTOHEX", 1, 1, 'S', fRawtohex);
        add("SYS_GUID", 0, 0, 'R', shared<sql::fnSysGuid>);
        add("NVL", 2, 2, 'A', nullptr, lNvl);
        add("NVL2", 3, 3, 'U', nullptr, lNvl2);
        add("COALESCE", 1, 64, 'A', nullptr, lCoalesce);
        add("NULLIF", 2, 2, 'A', nullptr, lNullif);
        add("DECODE", 3, 255, 'U', nullptr, lDecode);
        add("NEXT_DAY", 2, 2, 'D', shared<sql::nextDay>);
        add("BITAND", 2, 2, 'N', shared<sql::bitand_>);
        add("SOUNDEX", 1, 1, 'S', shared<sql::soundex>);
        add("ASCIISTR", 1, 1, 'S', shared<sql::asciistr>);
        add("UNISTR", 1, 1, 'S', shared<sql::unistr>);
        add("REGEXP_LIKE", 2, 3, 'B', shared<sql::regexpLike>);
        add("REGEXP_SUBSTR", 2, 6, 'S', shared<sql::regexpSubstr>);
        add("REGEXP_INSTR", 2, 7, 'N', shared<sql::regexpInstr>);
        add("REGEXP_REPLACE", 2, 6, 'S', shared<sql::regexpReplace>);
        add("REGEXP_COUNT", 2, 4, 'N', shared<sql::regexpCount>);
        add("RAISE_APPLICATION_ERROR", 2, 3, 'P', fRaiseApplicationError);
        add("SYSTIMESTAMP", 0, 0, 'Z', shared<sql::fnSystimestamp>);
        add("CURRENT_TIMESTAMP", 0, 0, 'Z', shared<sql::fnSystimestamp>);
        add("LOCALTIMESTAMP", 0, 0, 'T', shared<sql::fnLocaltimestamp>);
        add("TO_TIMESTAMP", 1, 3, 'T', shared<sql::fnToTimestamp>);
        add("TO_TIMESTAMP_TZ", 1, 3, 'Z', shared<sql::fnToTimestampTz>);
        add("TO_DSINTERVAL", 1, 2, 'I', shared<sql::fnToDsInterval>);
        add("TO_YMINTERVAL", 1, 1, 'Y', shared<sql::fnToYmInterval>);
        add("NUMTODSINTERVAL", 2, 2, 'I', shared<sql::fnNumToDsInterval>);
        add("NUMTOYMINTERVAL", 2, 2, 'Y', shared<sql::fnNumToYmInterval>);
        add("EXTRACT", 2, 2, 'N', shared<sql::fnExtract>);
        return m;
    }();
    return t;
}

} // namespace

const BuiltinInfo* findBuiltin(const std::string& name)
{
    auto it = table().find(name);
    return it == table().end() ? nullptr : &it->second;
}


} // namespace sandbox::plsql
