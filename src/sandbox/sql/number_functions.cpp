// number_functions.cpp - SUM and AVG over stored NUMBERs, exact to Oracle's
// digits (SQLite's own would add them as doubles), and the few helpers whose
// result SQLite itself consumes as an INTEGER.
#include "sandbox/sql/functions.h"

#include "sandbox/ora_error.h"
#include "sandbox/sql/sqlite_values.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace sandbox::sql {

namespace {

Int128 pow10(int n)
{
    Int128 p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// The running sum: a coefficient at one exponent, exact while it fits in
// 128 bits; past that (or when it has to hold wider) NUMBER addition, which
// rounds as Oracle's does.
struct Sum {
    Int128 coef;
    int exp;
    int64_t count;
    bool wide;     // the sum is held in `total` rather than coef/exp
    Number total;

    void add(const Number& n)
    {
        ++count;
        if (wide) {
            total = total + n;
            return;
        }
        std::optional<Int128> small = n.smallCoefficient();
        if (!small) {
            total = value() + n;
            wide = true;
            return;
        }
        Int128 c = *small;
        int e = n.exponent();
        if (count == 1) {
            coef = c;
            exp = e;
            return;
        }
        if (c == 0) return;
        Int128 scaled, sum;
        if (e >= exp) {
            if (e - exp <= 38 && !__builtin_mul_overflow(c, pow10(e - exp), &scaled) &&
                !__builtin_add_overflow(coef, scaled, &sum)) {
                coef = sum;
                return;
            }
        } else if (exp - e <= 38 && !__builtin_mul_overflow(coef, pow10(exp - e), &scaled) &&
                   !__builtin_add_overflow(scaled, c, &sum)) {
            coef = sum;
            exp = e;
            return;
        }
        Number r = value() + n;
        if (std::optional<Int128> rc = r.smallCoefficient()) {
            coef = *rc;
            exp = r.exponent();
        } else {
            total = r;
            wide = true;
        }
    }
    void remove(const Number& n)
    {
        add(-n);
        count -= 2;
    }
    Number value() const { return wide ? total : Number::fromParts(coef, exp); }
};

Sum* sumOf(sqlite3_context* ctx, bool create)
{
    // SQLite hands out zeroed memory (an empty sum) aligned to 8 bytes; the
    // 128-bit coefficient wants 16.
    void* p = sqlite3_aggregate_context(ctx, create ? static_cast<int>(sizeof(Sum) + alignof(Sum)) : 0);
    if (!p) return nullptr;
    auto a = reinterpret_cast<uintptr_t>(p);
    return reinterpret_cast<Sum*>((a + alignof(Sum) - 1) & ~(uintptr_t{alignof(Sum)} - 1));
}

void sumStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
    Sum* s = sumOf(ctx, true);
    if (!s) return sqlite3_result_error_nomem(ctx);
    try {
        std::optional<Number> n = numberOf(argv[0]);
        if (!n) {
            Value v = fromSqlite(argv[0]);
            n = v.kind() == Value::Kind::String ? Number::parse(v.asString()) : std::nullopt;
            if (!n) throw OraError::make(1722, "invalid number");
        }
        s->add(*n);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void sumInverse(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
    Sum* s = sumOf(ctx, true);
    if (!s) return;
    if (std::optional<Number> n = numberOf(argv[0])) s->remove(*n);
}

void result(sqlite3_context* ctx, bool average)
{
    Sum* s = sumOf(ctx, false);
    if (!s || s->count == 0) return sqlite3_result_null(ctx);
    try {
        Number v = s->value();
        if (average) v = v / Number::fromInt(s->count);
        resultValue(ctx, Value::number(v));
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void sumValue(sqlite3_context* ctx) { result(ctx, false); }
void avgValue(sqlite3_context* ctx) { result(ctx, true); }

// ORA_NUM(x): a number SQLite computed itself (COUNT, ROW_NUMBER, the
// dictionary's integers) in the stored NUMBER form, so that it compares with
// stored numbers; anything else unchanged.
void numOf(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    int t = sqlite3_value_type(argv[0]);
    if (t != SQLITE_INTEGER && t != SQLITE_FLOAT) return sqlite3_result_value(ctx, argv[0]);
    resultValue(ctx, Value::number(*numberOf(argv[0])));
}

// ORA_TEXT_NUMBER(x): what a NUMBER column stores for x: text that spells a
// number becomes it with every digit (NULL for other text, which the
// column's check turns into ORA-01722); SQLite's own numbers become NUMBERs.
// ORA_BIND_NUMBER(x), the same for a value compared with a column, keeps
// other text as it is.
void textNumber(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const bool keepText = sqlite3_user_data(ctx) != nullptr;
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) return numOf(ctx, 1, argv);
    const char* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    std::optional<Number> n = Number::parse(std::string_view(p ? p : "", static_cast<size_t>(sqlite3_value_bytes(argv[0]))));
    if (n) return resultValue(ctx, Value::number(*n));
    if (keepText) return sqlite3_result_value(ctx, argv[0]);
    sqlite3_result_null(ctx);
}

// The three functions of a column's comparison with a bind or text
// (translate_compare.cpp). ORA_RANGE_NUMBER(x): x as the NUMBER it is or
// spells; NULL for other text, which then bounds no number.
// ORA_NOT_NUMBER(x): the smallest blob (below every stored NUMBER) for text
// that spells no number, else NULL. ORA_BAD_NUMBER(x): ORA-01722 for such
// text, else 0; it is not deterministic, so SQLite calls it only for the
// rows it reaches rather than once for the statement.
bool spellsNoNumber(sqlite3_value* v)
{
    if (sqlite3_value_type(v) != SQLITE_TEXT) return false;
    const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return !Number::parse(std::string_view(p ? p : "", static_cast<size_t>(sqlite3_value_bytes(v))));
}

void rangeNumber(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (spellsNoNumber(argv[0])) return sqlite3_result_null(ctx);
    textNumber(ctx, 1, argv);
}

void notNumber(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (spellsNoNumber(argv[0])) return sqlite3_result_zeroblob(ctx, 0);
    sqlite3_result_null(ctx);
}

void badNumber(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (spellsNoNumber(argv[0])) return sqlite3_result_error(ctx, "ORA-01722: invalid number", -1);
    sqlite3_result_int(ctx, 0);
}

// ORA_INT(x): x as an SQLite INTEGER (LIMIT and OFFSET take nothing else).
void intOf(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    std::optional<Number> n = numberOf(argv[0]);
    if (!n) {
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
        Value v = fromSqlite(argv[0]);
        n = v.kind() == Value::Kind::String ? Number::parse(v.asString()) : std::nullopt;
        if (!n) return sqlite3_result_error(ctx, "ORA-01722: invalid number", -1);
    }
    std::optional<int64_t> i = n->trunc(0).toInt64();
    sqlite3_result_int64(ctx, i ? *i : (n->isNegative() ? INT64_MIN : INT64_MAX));
}

// ORA_TOO_PRECISE(x, p, s): 1 when x rounded to s places has more than p - s
// digits before the point (ORA-01438).
void tooPrecise(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    std::optional<Number> n = numberOf(argv[0]);
    if (!n && sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        const char* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        n = Number::parse(p ? p : "");
    }
    if (!n) return sqlite3_result_int(ctx, 0);
    int p = sqlite3_value_int(argv[1]), sc = sqlite3_value_int(argv[2]);
    Number r = n->abs().round(sc);
    Number limit = Number::fromParts(1, p - sc);
    sqlite3_result_int(ctx, r >= limit ? 1 : 0);
}

// ORA_CONNECT_LOOP(seen): 1, or ORA-01436 when the row is among its own
// ancestors (seen > 0) in a CONNECT BY without NOCYCLE.
void connectLoop(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_int64(argv[0]) > 0) return sqlite3_result_error(ctx, "ORA-01436: CONNECT BY loop in user data", -1);
    sqlite3_result_int(ctx, 1);
}

// ORA_CYCLE_KEY(path, v1, ...): the path of a recursive WITH query's row
// (its ancestors' rows, each as length and bytes) with the row added;
// ORA-32044 when the row repeats one of its ancestors, where the query would
// otherwise run without end.
void cycleKey(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    std::string row;
    for (int k = 1; k < argc; ++k) {
        int type = sqlite3_value_type(argv[k]);
        const char* p = type == SQLITE_BLOB ? static_cast<const char*>(sqlite3_value_blob(argv[k]))
                                            : reinterpret_cast<const char*>(sqlite3_value_text(argv[k]));
        int n = type == SQLITE_NULL ? 0 : sqlite3_value_bytes(argv[k]);
        row += static_cast<char>(type);
        row.append(reinterpret_cast<const char*>(&n), sizeof n);
        if (p && n > 0) row.append(p, static_cast<size_t>(n));
    }
    std::string path;
    if (sqlite3_value_type(argv[0]) == SQLITE_BLOB) {
        const char* p = static_cast<const char*>(sqlite3_value_blob(argv[0]));
        path.assign(p ? p : "", static_cast<size_t>(sqlite3_value_bytes(argv[0])));
    }
    for (size_t at = 0; at + sizeof(uint32_t) <= path.size();) {
        uint32_t len;
        std::memcpy(&len, path.data() + at, sizeof len);
        at += sizeof len;
        if (path.compare(at, len, row) == 0 && len == row.size())
            return sqlite3_result_error(ctx, "ORA-32044: cycle detected while executing recursive WITH query", -1);
        at += len;
    }
    auto len = static_cast<uint32_t>(row.size());
    path.append(reinterpret_cast<const char*>(&len), sizeof len);
    path += row;
    sqlite3_result_blob(ctx, path.data(), static_cast<int>(path.size()), SQLITE_TRANSIENT);
}

// ORA_MERGE_MARK(rowid) remembers the highest rowid before a MERGE inserts;
// ORA_MERGE_MARK() gives it back to the statements that follow in the same
// MERGE (they run one after another on this thread).
void mergeMark(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    thread_local int64_t mark = 0;
    if (argc == 1) mark = sqlite3_value_int64(argv[0]);
    sqlite3_result_int64(ctx, mark);
}

} // namespace

void registerNumberFunctions(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_window_function(db, "ORA_SUM", 1, flags, nullptr, sumStep, sumValue, sumValue, sumInverse, nullptr);
    sqlite3_create_window_function(db, "ORA_AVG", 1, flags, nullptr, sumStep, avgValue, avgValue, sumInverse, nullptr);
    sqlite3_create_function_v2(db, "ORA_NUM", 1, flags, nullptr, numOf, nullptr, nullptr, nullptr);
    static int keepText = 1;
    sqlite3_create_function_v2(db, "ORA_TEXT_NUMBER", 1, flags, nullptr, textNumber, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORA_BIND_NUMBER", 1, flags, &keepText, textNumber, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORA_RANGE_NUMBER", 1, flags, nullptr, rangeNumber, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORA_NOT_NUMBER", 1, flags, nullptr, notNumber, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORA_BAD_NUMBER", 1, SQLITE_UTF8, nullptr, badNumber, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORA_INT", 1, flags, nullptr, intOf, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORA_TOO_PRECISE", 3, flags, nullptr, tooPrecise, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORA_CYCLE_KEY", -1, flags, nullptr, cycleKey, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORA_CONNECT_LOOP", 1, flags, nullptr, connectLoop, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORA_MERGE_MARK", -1, SQLITE_UTF8, nullptr, mergeMark, nullptr, nullptr, nullptr);
    registerColumnFunctions(db);
}

} // namespace sandbox::sql
