// translate_temporal.cpp - TIMESTAMP and INTERVAL literals: checked here, they
// become the stored text of their values (datetime.h), so that they compare
// with stored columns.
#include "sandbox/datetime.h"
#include "sandbox/ora_error.h"
#include "sandbox/sql/translator_impl.h"

namespace sandbox::sql {

namespace {

std::optional<dt::Field> fieldOf(const Token& t)
{
    if (t.word("YEAR")) return dt::Field::Year;
    if (t.word("MONTH")) return dt::Field::Month;
    if (t.word("DAY")) return dt::Field::Day;
    if (t.word("HOUR")) return dt::Field::Hour;
    if (t.word("MINUTE")) return dt::Field::Minute;
    if (t.word("SECOND")) return dt::Field::Second;
    return std::nullopt;
}

// The numbers of a precision group "(2)" or "(2, 6)".
std::vector<int> precisions(const Node& g)
{
    std::vector<int> r;
    for (const Node& k : g.kids) {
        if (k.tok.op(",")) continue;
        if (k.tok.kind != Tok::Number) throw OraError::make(30088, "datetime/interval precision is out of range");
        long v = std::strtol(k.tok.text.c_str(), nullptr, 10);
        if (v < 0 || v > 9) throw OraError::make(30088, "datetime/interval precision is out of range");
        r.push_back(static_cast<int>(v));
    }
    return r;
}

} // namespace

std::string Translator::temporalLiteral(Nodes n, size_t& i)
{
    const Token& t = at(n, i).tok;
    if (at(n, i + 1).tok.kind != Tok::String) return {};
    if (t.word("TIMESTAMP")) {
        std::string text = n[i + 1].tok.text;
        i += 2;
        return quoteString(dt::storedText(dt::timestampLiteral(text)));
    }
    if (!t.word("INTERVAL")) return {};
    // INTERVAL 'text' field[(p[, s])] [TO field[(s)]]
    std::string text = n[i + 1].tok.text;
    size_t k = i + 2;
    std::optional<dt::Field> from = fieldOf(at(n, k).tok);
    if (!from) fail(30089, "missing or invalid <datetime field>");
    ++k;
    dt::Qualifier q;
    q.from = q.to = *from;
    if (at(n, k).group()) {
        std::vector<int> p = precisions(n[k++]);
        if (p.empty() || p.size() > 2 || (p.size() == 2 && *from != dt::Field::Second)) fail(907, "missing right parenthesis");
        q.lead = p[0];
        if (p.size() == 2) q.frac = p[1];
    }
    if (at(n, k).tok.word("TO")) {
        std::optional<dt::Field> to = fieldOf(at(n, k + 1).tok);
        bool yearMonth = *from == dt::Field::Year;
        if (!to || static_cast<int>(*to) <= static_cast<int>(*from) || (yearMonth != (*to == dt::Field::Month)) ||
            *from == dt::Field::Month)
            fail(30089, "missing or invalid <datetime field>");
        q.to = *to;
        k += 2;
        if (at(n, k).group()) {
            std::vector<int> p = precisions(n[k++]);
            if (p.size() != 1 || *to != dt::Field::Second) fail(907, "missing right parenthesis");
            q.frac = p[0];
        }
    }
    i = k;
    return quoteString(dt::storedText(dt::intervalLiteral(text, q)));
}

bool Translator::endsWithIntervalQualifier(Nodes item)
{
    for (size_t k = 0; k + 2 < item.size(); ++k) {
        if (!item[k].tok.word("INTERVAL") || item[k + 1].tok.kind != Tok::String || !fieldOf(item[k + 2].tok)) continue;
        size_t e = k + 3;
        if (at(item, e).group()) ++e;
        if (at(item, e).tok.word("TO") && fieldOf(at(item, e + 1).tok)) {
            e += 2;
            if (at(item, e).group()) ++e;
        }
        if (e == item.size()) return true;
    }
    return false;
}

} // namespace sandbox::sql
