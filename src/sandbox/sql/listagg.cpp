// listagg.cpp - the aggregates that order their group: LISTAGG ... WITHIN
// GROUP (ORDER BY ...), whose values are collected with their sort keys,
// sorted and joined when the group ends; and MIN/MAX/SUM/AVG/COUNT ... KEEP
// (DENSE_RANK FIRST|LAST ORDER BY ...), which aggregates only the rows of the
// first (or last) rank.
#include "sandbox/sql/functions.h"

#include "sandbox/ora_error.h"
#include "sandbox/sql/sqlite_values.h"

#include <algorithm>
#include <string>
#include <vector>

namespace sandbox::sql {

namespace {

struct Item {
    std::vector<Value> keys;
    std::string text;
};

struct State {
    std::string separator;
    std::vector<int> flags;
    std::vector<Item> items;
};

// Oracle's order of two key values: numbers and dates by value, text by its
// bytes; NULL by the flags.
int compareKeys(const Value& a, const Value& b, int flags)
{
    if (a.isNull() || b.isNull()) {
        if (a.isNull() && b.isNull()) return 0;
        bool nullsFirst = flags & 2;
        return a.isNull() == nullsFirst ? -1 : 1;   // not reversed by DESC
    }
    int c = 0;
    if (a.kind() == Value::Kind::Number && b.kind() == Value::Kind::Number) {
        auto o = a.asNumber() <=> b.asNumber();
        c = o < 0 ? -1 : o > 0 ? 1 : 0;
    } else if (a.kind() == Value::Kind::Date && b.kind() == Value::Kind::Date) {
        c = a.asDate().seconds < b.asDate().seconds ? -1 : a.asDate().seconds > b.asDate().seconds ? 1 : 0;
    } else {
        int t = a.toText().compare(b.toText());
        c = t < 0 ? -1 : t > 0 ? 1 : 0;
    }
    return (flags & 1) ? -c : c;
}

// The group's state lives on the heap; SQLite's aggregate context holds the
// pointer (zeroed: no state yet).
template <class S>
S** slotOf(sqlite3_context* ctx, bool create)
{
    return static_cast<S**>(sqlite3_aggregate_context(ctx, create ? static_cast<int>(sizeof(S*)) : 0));
}

void step(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc < 2 || argc % 2 != 0) return sqlite3_result_error(ctx, "ORA-00909: invalid number of arguments", -1);
    State** slot = slotOf<State>(ctx, true);
    if (!slot) return sqlite3_result_error_nomem(ctx);
    try {
        if (!*slot) {
            *slot = new State;
            (*slot)->separator = fromSqlite(argv[1]).toText();
            for (int k = 3; k < argc; k += 2) (*slot)->flags.push_back(sqlite3_value_int(argv[k]));
        }
        Value v = fromSqlite(argv[0]);
        if (v.isNull()) return;   // LISTAGG leaves NULLs out
        Item item{{}, v.toText()};
        for (int k = 2; k < argc; k += 2) item.keys.push_back(fromSqlite(argv[k]));
        (*slot)->items.push_back(std::move(item));
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void final(sqlite3_context* ctx)
{
    State** slot = slotOf<State>(ctx, false);
    State* s = slot ? *slot : nullptr;
    if (!s || s->items.empty()) {
        delete s;
        return sqlite3_result_null(ctx);
    }
    std::stable_sort(s->items.begin(), s->items.end(), [&](const Item& x, const Item& y) {
        for (size_t k = 0; k < s->flags.size(); ++k)
            if (int c = compareKeys(x.keys[k], y.keys[k], s->flags[k])) return c < 0;
        return false;
    });
    std::string out;
    for (size_t k = 0; k < s->items.size(); ++k) {
        if (k) out += s->separator;
        out += s->items[k].text;
    }
    delete s;
    if (out.size() > 4000)
        return sqlite3_result_error(ctx, "ORA-01489: result of string concatenation is too large", -1);
    resultValue(ctx, Value::string(out));
}

// ORA_KEEP(function, value, last, k1, flags1, ...): the rows whose keys
// rank first (last = 0) or last (last = 1) are aggregated by `function`
// (MIN, MAX, SUM, AVG, COUNT); the others are passed over.
struct Keep {
    std::string function;
    bool last = false;
    std::vector<int> flags;
    std::vector<Value> best;   // keys of the rank kept so far
    bool any = false;          // a row has been ranked
    Value extreme;             // MIN / MAX
    Number sum;
    int64_t count = 0;         // non-NULL values of the rank kept
};

void keepStep(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc < 5 || argc % 2 != 1) return sqlite3_result_error(ctx, "ORA-00909: invalid number of arguments", -1);
    Keep** slot = slotOf<Keep>(ctx, true);
    if (!slot) return sqlite3_result_error_nomem(ctx);
    try {
        if (!*slot) {
            *slot = new Keep;
            (*slot)->function = fromSqlite(argv[0]).toText();
            (*slot)->last = sqlite3_value_int(argv[2]) != 0;
            for (int k = 4; k < argc; k += 2) (*slot)->flags.push_back(sqlite3_value_int(argv[k]));
        }
        Keep& s = **slot;
        std::vector<Value> keys;
        for (int k = 3; k < argc; k += 2) keys.push_back(fromSqlite(argv[k]));
        int c = 0;
        for (size_t k = 0; k < keys.size() && s.any && c == 0; ++k) c = compareKeys(keys[k], s.best[k], s.flags[k]);
        if (s.last) c = -c;
        if (s.any && c > 0) return;   // ranks after the one kept
        if (!s.any || c < 0) {
            s = Keep{s.function, s.last, s.flags, std::move(keys), true, Value(), Number(), 0};
        }
        Value v = fromSqlite(argv[1]);
        if (v.isNull()) return;
        ++s.count;
        if (s.function == "SUM" || s.function == "AVG") {
            std::optional<Number> n = v.toNumber();
            s.sum = s.sum + *n;
        } else if (s.function == "MIN" || s.function == "MAX") {
            int sign = s.function == "MIN" ? -1 : 1;
            if (s.extreme.isNull() || compareKeys(v, s.extreme, 0) * sign > 0) s.extreme = v;
        }
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void keepFinal(sqlite3_context* ctx)
{
    Keep** slot = slotOf<Keep>(ctx, false);
    Keep* s = slot ? *slot : nullptr;
    try {
        if (!s) {
            sqlite3_result_null(ctx);
        } else if (s->function == "COUNT") {
            resultValue(ctx, Value::integer(s->count));
        } else if (s->count == 0) {
            sqlite3_result_null(ctx);
        } else if (s->function == "SUM") {
            resultValue(ctx, Value::number(s->sum));
        } else if (s->function == "AVG") {
            resultValue(ctx, Value::number(s->sum / Number::fromInt(s->count)));
        } else {
            resultValue(ctx, s->extreme);
        }
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
    delete s;
}

} // namespace

void registerListagg(sqlite3* db)
{
    sqlite3_create_function_v2(db, "ORA_LISTAGG", -1, SQLITE_UTF8, nullptr, nullptr, step, final, nullptr);
    sqlite3_create_function_v2(db, "ORA_KEEP", -1, SQLITE_UTF8, nullptr, nullptr, keepStep, keepFinal, nullptr);
}

} // namespace sandbox::sql
