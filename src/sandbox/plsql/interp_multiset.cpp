// interp_multiset.cpp - the nested table conditions and operators: MEMBER
// OF, SUBMULTISET OF, IS A SET, IS EMPTY, MULTISET UNION / INTERSECT /
// EXCEPT [ALL | DISTINCT]. A NULL operand (an atomically null table, or a
// NULL element sought) gives NULL.
#include "sandbox/plsql/exec.h"

#include <optional>
#include <vector>

namespace sandbox::plsql {

namespace {

const Collection* elements(const Val& v)
{
    return v.kind() == Val::K::Coll && v.asColl()->initialized ? v.asColl().get() : nullptr;
}

std::vector<Val> listOf(const Collection& c)
{
    std::vector<Val> out;
    out.reserve(c.items.size());
    for (const auto& [key, v] : c.items)
        out.push_back(v);
    return out;
}

// Elements are the same for set purposes: equal values, or both NULL.
bool sameElement(const Val& a, const Val& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    auto c = compare(a, b);
    return c && *c == 0;
}

std::vector<Val> distinctOf(const std::vector<Val>& in)
{
    std::vector<Val> out;
    for (const Val& v : in) {
        bool seen = false;
        for (const Val& o : out)
            seen = seen || sameElement(v, o);
        if (!seen)
            out.push_back(v);
    }
    return out;
}

// `from` without one element matching each of `take` (multiplicity counts).
std::vector<Val> without(std::vector<Val> from, const std::vector<Val>& take, std::vector<Val>* taken = nullptr)
{
    for (const Val& t : take)
        for (size_t k = 0; k < from.size(); ++k)
            if (sameElement(from[k], t)) {
                if (taken)
                    taken->push_back(from[k]);
                from.erase(from.begin() + static_cast<long>(k));
                break;
            }
    return from;
}

} // namespace

Val MultisetExpr::eval(Exec& x) const
{
    Val va = a->eval(x);
    auto truth = [&](bool r) { return Val::boolean(r != negated); };
    if (op == Op::MemberOf) {
        Val vb = b->eval(x);
        const Collection* c = elements(vb);
        if (va.isNull() || !c)
            return {};
        bool unknown = false;
        for (const auto& [key, v] : c->items) {
            auto cmp = compare(va, v);
            if (cmp && *cmp == 0)
                return truth(true);
            unknown = unknown || !cmp;
        }
        return unknown ? Val() : truth(false);
    }
    const Collection* ca = elements(va);
    if (op == Op::IsEmpty)
        return ca ? truth(ca->items.empty()) : Val();
    if (op == Op::IsASet)
        return ca ? truth(distinctOf(listOf(*ca)).size() == ca->items.size()) : Val();
    Val vb = b->eval(x);
    const Collection* cb = elements(vb);
    if (op == Op::Submultiset) {
        if (!ca || !cb)
            return {};
        std::vector<Val> taken;
        without(listOf(*cb), listOf(*ca), &taken);
        return truth(taken.size() == ca->items.size());
    }
    if (!ca || !cb)
        return defaultValue(type);
    std::vector<Val> left = listOf(*ca), right = listOf(*cb), result;
    if (op == Op::Union) {
        result = left;
        result.insert(result.end(), right.begin(), right.end());
    } else if (op == Op::Intersect) {
        without(right, left, &result);   // a's elements matched in b, in a's order
    } else {
        result = without(left, right);
    }
    if (distinct)
        result = distinctOf(result);
    auto out = std::make_shared<Collection>();
    out->type = type;
    out->initialized = true;
    int64_t k = 0;
    for (Val& v : result) {
        CollKey key;
        key.i = ++k;
        out->items[key] = std::move(v);
    }
    return Val::collection(std::move(out));
}

} // namespace sandbox::plsql
