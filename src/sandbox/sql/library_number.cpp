// library_number.cpp - the number functions of library.h: ROUND and TRUNC
// (of dates too), MOD, REMAINDER, ABS, CEIL, FLOOR, SIGN, POWER, SQRT, EXP,
// LN, GREATEST, LEAST.
#include "sandbox/sql/library.h"

#include "sandbox/datetime.h"
#include "sandbox/ora_error.h"
#include "sandbox/sql/library_support.h"
#include "sandbox/sql/sqlite_values.h"

#include <cmath>

namespace sandbox::sql {

Value fnRound(const Args& a)
{
    need(a, 1, 2);
    if (anyNull(a)) return {};
    if (isInstant(a[0])) return Value::date(roundDateTo(toDate(a[0]), a.size() == 2 ? text(a[1]) : ""));
    return num(toNum(a[0]).round(a.size() == 2 ? toInt(a[1]) : 0));
}

Value fnTrunc(const Args& a)
{
    need(a, 1, 2);
    if (anyNull(a)) return {};
    if (isInstant(a[0])) return Value::date(truncDateTo(toDate(a[0]), a.size() == 2 ? text(a[1]) : ""));
    return num(toNum(a[0]).trunc(a.size() == 2 ? toInt(a[1]) : 0));
}

Value fnMod(const Args& a)
{
    need(a, 2, 2);
    if (anyNull(a)) return {};
    return num(toNum(a[0]).mod(toNum(a[1])));
}

Value fnAbs(const Args& a) { need(a, 1, 1); return anyNull(a) ? Value() : num(toNum(a[0]).abs()); }
Value fnCeil(const Args& a) { need(a, 1, 1); return anyNull(a) ? Value() : num(toNum(a[0]).ceil()); }
Value fnFloor(const Args& a) { need(a, 1, 1); return anyNull(a) ? Value() : num(toNum(a[0]).floor()); }
Value fnSign(const Args& a) { need(a, 1, 1); return anyNull(a) ? Value() : Value::integer(toNum(a[0]).sign()); }

Value fnPower(const Args& a)
{
    need(a, 2, 2);
    if (anyNull(a)) return {};
    Number b = toNum(a[0]), e = toNum(a[1]);
    // A whole exponent of reasonable size is exact (by squaring); past
    // NUMBER's range that is ORA-01426 as in Oracle.
    if (auto ei = e.toInt64(); ei && *ei >= -1000 && *ei <= 1000) {
        if (b.isZero() && *ei < 0) throw OraError::make(1428, "argument '" + b.toString() + "' is out of range");
        Number r = Number::fromInt(1), f = b;
        try {
            for (int64_t k = *ei < 0 ? -*ei : *ei; k > 0; k >>= 1) {
                if (k & 1) r = r * f;
                if (k > 1) f = f * f;
            }
        } catch (const OraError&) {
            if (*ei > 0) throw;
            return num(Number());   // 1 / (past the top): below the smallest NUMBER
        }
        return num(*ei < 0 ? Number::fromInt(1) / r : r);
    }
    double d = std::pow(b.toDouble(), e.toDouble());
    if (!std::isfinite(d)) throw OraError::make(1428, "argument is out of range");
    return num(realToNumber(d));
}

// SQRT to NUMBER's digits: Newton's steps from the double's estimate, each
// doubling the digits that are right.
Value fnSqrt(const Args& a)
{
    need(a, 1, 1);
    if (anyNull(a)) return {};
    Number x = toNum(a[0]);
    if (x.isNegative()) throw OraError::make(1428, "argument '" + x.toString() + "' is out of range");
    if (x.isZero()) return num(x);
    Number r = realToNumber(std::sqrt(x.toDouble())), two = Number::fromInt(2);
    if (r.isZero()) return num(r);
    for (int step = 0; step < 4; ++step) r = (r + x / r) / two;
    return num(r);
}

Value fnExp(const Args& a) { need(a, 1, 1); return anyNull(a) ? Value() : num(realToNumber(std::exp(toNum(a[0]).toDouble()))); }

Value fnLn(const Args& a)
{
    need(a, 1, 1);
    if (anyNull(a)) return {};
    double d = toNum(a[0]).toDouble();
    if (d <= 0) throw OraError::make(1428, "argument '" + toNum(a[0]).toString() + "' is out of range");
    return num(realToNumber(std::log(d)));
}

static int compareLike(const Value& first, const Value& x, const Value& y)
{
    // The first argument decides how the others compare, as in Oracle.
    if (first.kind() == Value::Kind::Number) {
        Number nx = toNum(x), ny = toNum(y);
        return nx < ny ? -1 : nx == ny ? 0 : 1;
    }
    if (first.isTemporal()) return *dt::compare(convertLike(x, first), convertLike(y, first));
    if (first.kind() == Value::Kind::Date) {
        DateTime dx = toDate(x), dy = toDate(y);
        return dx < dy ? -1 : dx == dy ? 0 : 1;
    }
    std::string sx = text(x), sy = text(y);
    return sx < sy ? -1 : sx == sy ? 0 : 1;
}

static Value extreme(const Args& a, int sign)
{
    if (a.empty()) argCount();
    if (anyNull(a)) return {};
    Value best = a[0];
    for (size_t i = 1; i < a.size(); ++i)
        if (compareLike(a[0], a[i], best) * sign > 0) best = a[i];
    if (a[0].kind() == Value::Kind::Number) return num(toNum(best));
    return best;
}

Value fnGreatest(const Args& a) { return extreme(a, 1); }
Value fnLeast(const Args& a) { return extreme(a, -1); }


// REMAINDER(x, y): x - y * ROUND(x / y); REMAINDER(x, 0) is x.
Value fnRemainder(const Args& a)
{
    need(a, 2, 2);
    if (anyNull(a)) return {};
    Number x = toNum(a[0]), y = toNum(a[1]);
    if (y.isZero()) return num(x);
    return num(x - y * (x / y).round(0));
}

} // namespace sandbox::sql
