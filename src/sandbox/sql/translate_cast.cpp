// translate_cast.cpp - CAST(x AS type): the target is read and checked here,
// the value converted by ORA_CAST (library_cast.h), which PL/SQL's CAST
// shares.
#include "sandbox/ora_error.h"
#include "sandbox/sql/library_cast.h"
#include "sandbox/sql/translator_impl.h"

namespace sandbox::sql {

std::string Translator::cast(Nodes a)
{
    size_t as = findWord(a, 0, {"AS"});
    if (as == 0) fail(936, "missing expression");
    if (as == a.size() || as + 1 >= a.size()) fail(905, "missing keyword");
    size_t k = as + 1;
    if (a[k].tok.kind != Tok::Word) fail(902, "invalid datatype");
    std::string type = a[k++].tok.text;
    if (type == "LONG" && at(a, k).tok.word("RAW")) {
        type = "LONG RAW";
        ++k;
    } else if (type == "DOUBLE" && at(a, k).tok.word("PRECISION")) {
        ++k;
    }
    // Oracle types CAST has that this server does not convert to.
    static const char* const unsupported[] = {"BLOB", "BFILE", "LONG", "ROWID", "UROWID", "XMLTYPE",
                                              "BOOLEAN"};
    for (const char* u : unsupported)
        if (type == u) throw OraError::make(3001, "unimplemented feature: CAST AS " + type);
    int precision = -1, scale = kNoCastScale;
    if (type == "INTERVAL") return "ORA_CAST(" + expr(a.subspan(0, as)) + ", " + intervalCastTarget(a, k) + ")";
    if (at(a, k).group()) {
        // (n [CHAR|BYTE]) or (p [, [-]s]) or (*, s)
        Nodes g(a[k].kids);
        size_t j = 0;
        auto integer = [&]() {
            bool negative = at(g, j).tok.op("-");
            if (negative) ++j;
            if (at(g, j).tok.op("*") && !negative) {
                ++j;
                return 38;
            }
            if (at(g, j).tok.kind != Tok::Number) fail(2017, "integer value required");
            long v = std::strtol(g[j++].tok.text.c_str(), nullptr, 10);
            if (v > 1000000) v = 1000000;   // past every limit; castTarget reports it
            return static_cast<int>(negative ? -v : v);
        };
        precision = integer();
        if (at(g, j).tok.op(",")) {
            ++j;
            scale = integer();
        }
        if (at(g, j).tok.word("CHAR") || at(g, j).tok.word("BYTE")) ++j;
        if (j != g.size()) fail(907, "missing right parenthesis");
        ++k;
    }
    if (type == "TIMESTAMP" && at(a, k).tok.word("WITH")) {
        bool local = at(a, k + 1).tok.word("LOCAL");
        if (!at(a, k + 1 + local).tok.word("TIME") || !at(a, k + 2 + local).tok.word("ZONE")) fail(905, "missing keyword");
        type += local ? " WITH LOCAL TIME ZONE" : " WITH TIME ZONE";
        k += 3 + local;
    }
    if (k != a.size()) fail(907, "missing right parenthesis");
    std::optional<CastTarget> target = castTarget(type, precision, scale);
    if (!target) fail(902, "invalid datatype");
    // Oracle's SQL wants the length of variable-length text and RAW written.
    bool needsLength = type == "VARCHAR2" || type == "VARCHAR" || type == "NVARCHAR2" || type == "RAW";
    if (needsLength && precision < 0) fail(906, "missing left parenthesis");
    return "ORA_CAST(" + expr(a.subspan(0, as)) + ", '" + type + "', " + std::to_string(precision) + ", " +
           std::to_string(scale) + ")";
}

// INTERVAL DAY[(p)] TO SECOND[(s)] | INTERVAL YEAR[(p)] TO MONTH at a[k] (after
// INTERVAL): ORA_CAST's name, precision and scale arguments.
std::string Translator::intervalCastTarget(Nodes a, size_t k)
{
    bool days = at(a, k).tok.word("DAY");
    if (!days && !at(a, k).tok.word("YEAR")) fail(30089, "missing or invalid <datetime field>");
    ++k;
    auto precisionAt = [&]() {
        if (!at(a, k).group()) return -1;
        Nodes g(a[k++].kids);
        if (g.size() != 1 || g[0].tok.kind != Tok::Number) fail(907, "missing right parenthesis");
        return static_cast<int>(std::strtol(g[0].tok.text.c_str(), nullptr, 10) % 1000);
    };
    int lead = precisionAt();
    if (!at(a, k).tok.word("TO") || !at(a, k + 1).tok.word(days ? "SECOND" : "MONTH")) fail(30089, "missing or invalid <datetime field>");
    k += 2;
    int frac = days ? precisionAt() : -1;
    if (k != a.size()) fail(907, "missing right parenthesis");
    std::optional<CastTarget> t = castTarget(days ? "INTERVAL DAY TO SECOND" : "INTERVAL YEAR TO MONTH", lead,
                                             frac < 0 ? kNoCastScale : frac);
    return "'" + t->name + "', " + std::to_string(t->precision) + ", " + std::to_string(t->scale);
}

} // namespace sandbox::sql
