// functions.cpp - Oracle semantics for the SQL functions and the operators
// SQLite gets wrong for Oracle (division, concatenation, DATE arithmetic).
// Every function turns '' into NULL and reports errors as ORA- texts.
#include "sandbox/sql/functions.h"

#include "sandbox/datetime.h"
#include "sandbox/ora_error.h"
#include "sandbox/sql/formats.h"
#include "sandbox/sql/lexer.h"
#include "sandbox/sql/library.h"
#include "sandbox/sql/library_cast.h"
#include "sandbox/sql/library_support.h"
#include "sandbox/sql/regexp.h"
#include "sandbox/sql/sqlite_values.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sandbox::sql {

namespace {

using Impl = Value (*)(FunctionHost*, const Args&);

// A function of the shared library (library.h), which needs no session.
template <Value (*F)(const Args&)>
Value shared(FunctionHost*, const Args& a)
{
    return F(a);
}

Value fnDiv(FunctionHost*, const Args& a)
{
    need(a, 2, 2);
    if (auto r = dt::arithmetic('/', a[0], a[1])) return *r;
    if (anyNull(a)) return {};
    Number d = toNum(a[1]);
    if (d.isZero()) throw OraError::make(1476, "divisor is equal to zero");
    return num(toNum(a[0]) / d);
}

Value fnAdd(FunctionHost*, const Args& a)
{
    need(a, 2, 2);
    if (auto r = dt::arithmetic('+', a[0], a[1])) return *r;
    if (anyNull(a)) return {};
    auto days = [](const Value& v) { return static_cast<int64_t>(std::llround(toNum(v).toDouble() * 86400.0)); };
    if (a[0].kind() == Value::Kind::Date) return Value::date(DateTime{a[0].asDate().seconds + days(a[1])});
    if (a[1].kind() == Value::Kind::Date) return Value::date(DateTime{a[1].asDate().seconds + days(a[0])});
    return num(toNum(a[0]) + toNum(a[1]));
}

Value fnSub(FunctionHost*, const Args& a)
{
    need(a, 2, 2);
    if (auto r = dt::arithmetic('-', a[0], a[1])) return *r;
    if (anyNull(a)) return {};
    if (a[0].kind() == Value::Kind::Date && a[1].kind() == Value::Kind::Date)
        return num(Number::fromInt(a[0].asDate().seconds - a[1].asDate().seconds) / Number::fromInt(86400));
    if (a[0].kind() == Value::Kind::Date)
        return Value::date(DateTime{a[0].asDate().seconds -
                                    static_cast<int64_t>(std::llround(toNum(a[1]).toDouble() * 86400.0))});
    return num(toNum(a[0]) - toNum(a[1]));
}

Value fnMul(FunctionHost*, const Args& a)
{
    need(a, 2, 2);
    if (auto r = dt::arithmetic('*', a[0], a[1])) return *r;
    if (anyNull(a)) return {};
    return num(toNum(a[0]) * toNum(a[1]));
}

Value fnNeg(FunctionHost*, const Args& a)
{
    need(a, 1, 1);
    if (anyNull(a)) return {};
    if (auto r = dt::negate(a[0])) return *r;
    return num(-toNum(a[0]));
}

// ORA_TEXT(x): the text LIKE matches, as Oracle converts a NUMBER or DATE.
Value fnText(FunctionHost*, const Args& a)
{
    need(a, 1, 1);
    if (a[0].kind() == Value::Kind::String || a[0].isNull()) return a[0];
    return str(text(a[0]));
}

// ORA_AS_TYPE_OF(column, literal): the literal converted as Oracle does when
// comparing it with the column's value: text to NUMBER beside a number,
// a number to text beside text.
Value fnAsTypeOf(FunctionHost*, const Args& a)
{
    need(a, 2, 2);
    if (a[0].kind() == Value::Kind::Number && a[1].kind() == Value::Kind::String) return num(toNum(a[1]));
    if (a[0].kind() == Value::Kind::String && a[1].kind() == Value::Kind::Number) return str(text(a[1]));
    return a[1];
}

bool equalForDecode(const Value& x, const Value& y)
{
    if (x.isNull() || y.isNull()) return x.isNull() && y.isNull();
    if (auto c = dt::compare(x, y)) return *c == 0;
    if (x.kind() == Value::Kind::Number || y.kind() == Value::Kind::Number) {
        auto nx = Number::parse(text(x)), ny = Number::parse(text(y));
        return nx && ny && *nx == *ny;
    }
    return text(x) == text(y);
}

Value fnDecode(FunctionHost*, const Args& a)
{
    if (a.size() < 3) argCount();
    size_t i = 1;
    for (; i + 1 < a.size(); i += 2)
        if (equalForDecode(a[0], a[i])) return a[i + 1];
    return i < a.size() ? a[i] : Value();
}

// The literal read as a date when the value it is compared with is a date.
Value fnAsDateOf(FunctionHost*, const Args& a)
{
    need(a, 2, 2);
    if (a[0].isTemporal()) return convertLike(a[1], a[0]);
    if (a[0].kind() != Value::Kind::Date || a[1].kind() != Value::Kind::String) return a[1];
    return Value::date(parseDate(a[1].asString(), "DD-MON-RR"));
}

Value fnSysdate(FunctionHost*, const Args& a) { need(a, 0, 0); return Value::date(DateTime::now()); }
Value fnUser(FunctionHost* h, const Args& a) { need(a, 0, 0); return str(h->user()); }

Value fnNextval(FunctionHost* h, const Args& a)
{
    need(a, 2, 2);
    return Value::integer(h->nextval(text(a[0]), text(a[1])));
}

Value fnCurrval(FunctionHost* h, const Args& a)
{
    need(a, 2, 2);
    return Value::integer(h->currval(text(a[0]), text(a[1])));
}

// ORA_TOO_LARGE(column, actual, maximum): a column check's ORA-12899, which
// reports the sizes.
Value fnTooLarge(FunctionHost*, const Args& a)
{
    need(a, 3, 3);
    throw OraError::make(12899, "value too large for column " + text(a[0]) + " (actual: " + a[1].toText() +
                                    ", maximum: " + a[2].toText() + ")");
}

struct Entry {
    const char* name;
    Impl impl;
    bool deterministic;
};

const Entry kFunctions[] = {
    {"ORA_DIV", fnDiv, true}, {"ORA_ADD", fnAdd, true}, {"ORA_SUB", fnSub, true}, {"ORA_CONCAT", shared<fnConcat>, true},
    {"ORA_MUL", fnMul, true}, {"ORA_NEG", fnNeg, true}, {"ORA_TEXT", fnText, true},
    {"ORA_AS_TYPE_OF", fnAsTypeOf, true}, {"ORA_REGEXP_LIKE", shared<regexpLike>, true},
    {"ORA_NEXT_DAY", shared<nextDay>, true}, {"ORA_BITAND", shared<bitand_>, true}, {"ORA_SOUNDEX", shared<soundex>, true},
    {"ORA_ASCIISTR", shared<asciistr>, true}, {"ORA_UNISTR", shared<unistr>, true},
    {"ORA_REGEXP_SUBSTR", shared<regexpSubstr>, true}, {"ORA_REGEXP_INSTR", shared<regexpInstr>, true},
    {"ORA_REGEXP_REPLACE", shared<regexpReplace>, true}, {"ORA_REGEXP_COUNT", shared<regexpCount>, true},
    {"ORA_DECODE", fnDecode, true}, {"ORA_SUBSTR", shared<fnSubstr>, true}, {"ORA_INSTR", shared<fnInstr>, true},
    {"ORA_LENGTH", shared<fnLength>, true}, {"ORA_UPPER", shared<fnUpper>, true}, {"ORA_LOWER", shared<fnLower>, true},
    {"ORA_INITCAP", shared<fnInitcap>, true}, {"ORA_LTRIM", shared<fnLtrim>, true}, {"ORA_RTRIM", shared<fnRtrim>, true},
    {"ORA_TRIM", shared<fnTrim>, true}, {"ORA_LPAD", shared<fnLpad>, true}, {"ORA_RPAD", shared<fnRpad>, true},
    {"ORA_REPLACE", shared<fnReplace>, true}, {"ORA_ROUND", shared<fnRound>, true}, {"ORA_TRUNC", shared<fnTrunc>, true},
    {"ORA_MOD", shared<fnMod>, true}, {"ORA_ABS", shared<fnAbs>, true}, {"ORA_CEIL", shared<fnCeil>, true}, {"ORA_FLOOR", shared<fnFloor>, true},
    {"ORA_SIGN", shared<fnSign>, true}, {"ORA_POWER", shared<fnPower>, true}, {"ORA_SQRT", shared<fnSqrt>, true}, {"ORA_EXP", shared<fnExp>, true},
    {"ORA_LN", shared<fnLn>, true}, {"ORA_GREATEST", shared<fnGreatest>, true}, {"ORA_LEAST", shared<fnLeast>, true},
    {"ORA_TO_CHAR", shared<fnToChar>, true}, {"ORA_TO_NUMBER", shared<fnToNumber>, true}, {"ORA_TO_DATE", shared<fnToDate>, true},
    {"ORA_ADD_MONTHS", shared<fnAddMonths>, true}, {"ORA_LAST_DAY", shared<fnLastDay>, true},
    {"ORA_MONTHS_BETWEEN", shared<fnMonthsBetween>, true}, {"ORA_EXTRACT", shared<fnExtract>, true}, {"ORA_CHR", shared<fnChr>, true},
    {"ORA_ASCII", shared<fnAscii>, true}, {"ORA_AS_DATE_OF", fnAsDateOf, true}, {"ORA_SYSDATE", fnSysdate, false}, {"ORA_USER", fnUser, false},
    {"ORA_NEXTVAL", fnNextval, false}, {"ORA_CURRVAL", fnCurrval, false}, {"ORA_TOO_LARGE", fnTooLarge, false},
    {"ORA_TRANSLATE", shared<fnTranslate>, true}, {"ORA_REMAINDER", shared<fnRemainder>, true},
    {"ORA_CAST", shared<fnCast>, true}, {"ORA_HEXTORAW", shared<fnHextoraw>, true},
    {"ORA_RAWTOHEX", shared<fnRawtohex>, true}, {"ORA_SYS_GUID", shared<fnSysGuid>, false},
    {"ORA_TO_TIMESTAMP", shared<fnToTimestamp>, true}, {"ORA_TO_TIMESTAMP_TZ", shared<fnToTimestampTz>, true},
    {"ORA_TO_DSINTERVAL", shared<fnToDsInterval>, true}, {"ORA_TO_YMINTERVAL", shared<fnToYmInterval>, true},
    {"ORA_NUMTODSINTERVAL", shared<fnNumToDsInterval>, true}, {"ORA_NUMTOYMINTERVAL", shared<fnNumToYmInterval>, true},
    {"ORA_SYSTIMESTAMP", shared<fnSystimestamp>, false}, {"ORA_LOCALTIMESTAMP", shared<fnLocaltimestamp>, false},
};

struct Bound {
    const Entry* entry;
    FunctionHost* host;
};

void callBound(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto* b = static_cast<Bound*>(sqlite3_user_data(ctx));
    try {
        Args args;
        args.reserve(static_cast<size_t>(argc));
        for (int i = 0; i < argc; ++i) args.push_back(fromSqlite(argv[i]));
        resultValue(ctx, b->entry->impl(b->host, args));
    } catch (const std::exception& ex) {
        sqlite3_result_error(ctx, ex.what(), -1);
    }
}

// ORA_ONE_ROW: the value of a scalar subquery's only row; a second row is ORA-01427.
struct OneRow {
    sqlite3_value* value;
    int64_t rows;
};

void oneRowStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* s = static_cast<OneRow*>(sqlite3_aggregate_context(ctx, sizeof(OneRow)));
    if (!s) return;
    if (++s->rows == 1) s->value = sqlite3_value_dup(argv[0]);
    else if (s->rows == 2) sqlite3_result_error(ctx, "ORA-01427: single-row subquery returns more than one row", -1);
}

void oneRowFinal(sqlite3_context* ctx)
{
    auto* s = static_cast<OneRow*>(sqlite3_aggregate_context(ctx, 0));
    if (!s) { sqlite3_result_null(ctx); return; }
    if (s->rows > 1) sqlite3_result_error(ctx, "ORA-01427: single-row subquery returns more than one row", -1);
    else if (s->value) sqlite3_result_value(ctx, s->value);
    else sqlite3_result_null(ctx);
    sqlite3_value_free(s->value);
}

} // namespace


void registerFunctions(sqlite3* db, FunctionHost* host)
{
    sqlite3_create_function_v2(db, "ORA_ONE_ROW", 1, SQLITE_UTF8, nullptr, nullptr, oneRowStep, oneRowFinal, nullptr);
    registerNumberFunctions(db);
    registerListagg(db);
    registerCollectionTable(db);
    for (const Entry& e : kFunctions) {
        int flags = SQLITE_UTF8 | (e.deterministic ? SQLITE_DETERMINISTIC : 0);
        auto* b = new Bound{&e, host};
        sqlite3_create_function_v2(db, e.name, -1, flags, b, callBound, nullptr, nullptr,
                                   [](void* p) { delete static_cast<Bound*>(p); });
    }
}

} // namespace sandbox::sql
