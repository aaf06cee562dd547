// translate_hierarchy.cpp - Oracle's hierarchical queries (START WITH,
// CONNECT BY [NOCYCLE] PRIOR, LEVEL, SYS_CONNECT_BY_PATH, CONNECT_BY_ROOT,
// CONNECT_BY_ISLEAF, ORDER SIBLINGS BY, the CONNECT BY LEVEL <= n row
// generator) as a recursive common table expression over one table.
//
//   (WITH RECURSIVE "H$" AS (
//      SELECT A.*, 1 "LEVEL$", <key> "PATH$", '/'||rowid||'/' "SEEN$", roots, paths
//        FROM src A WHERE <start>
//      UNION ALL
//      SELECT A.*, P.LEVEL$ + 1, P.PATH$ || ' ' || <key>, ... FROM "H$" P JOIN src A ON <connect>)
//    SELECT * FROM "H$") AS A
//
// "PATH$" sorts as Oracle returns the rows: depth first, siblings by ORDER
// SIBLINGS BY (else as stored). "SEEN$" lists the ancestors' rowids, so that
// a row that is its own ancestor is ORA-01436 (or, with NOCYCLE, not
// followed).
#include "sandbox/ora_error.h"
#include "sandbox/sql/number_codec.h"
#include "sandbox/sql/translator_impl.h"

namespace sandbox::sql {

namespace {

Node word(const std::string& text, Tok kind = Tok::Word)
{
    Node n;
    n.tok.kind = kind;
    n.tok.text = text;
    return n;
}

Node dot() { return word(".", Tok::Op); }

[[noreturn]] void unsupported(const std::string& what)
{
    throw OraError::make(3001, "unimplemented feature: " + what);
}

} // namespace

std::vector<Node> Translator::priorRewrite(Nodes c, const std::string& alias, bool& usesPrior) const
{
    std::vector<Node> out;
    for (size_t k = 0; k < c.size(); ++k) {
        const Node& x = c[k];
        if (x.tok.word("PRIOR")) {
            size_t j = k + 1;
            std::vector<std::string> path = readPath(c, j);
            if (path.empty() || path.size() > 2) unsupported("PRIOR before an expression");
            out.push_back(word("P$", Tok::Quoted));
            out.push_back(dot());
            out.push_back(word(path.back(), c[j - 1].tok.kind));
            usesPrior = true;
            k = j - 1;
            continue;
        }
        if (x.group() && !(x.kids.size() && (x.kids[0].tok.word("SELECT") || x.kids[0].tok.word("WITH")))) {
            Node g = x;
            g.kids = priorRewrite(Nodes(x.kids), alias, usesPrior);
            out.push_back(std::move(g));
            continue;
        }
        // A column named alone belongs to the row being connected (the child).
        bool qualified = (k > 0 && c[k - 1].tok.op(".")) || at(c, k + 1).tok.op(".");
        if (isIdent(x) && !(x.tok.kind == Tok::Word && isKeyword(x)) && !qualified && !at(c, k + 1).group() &&
            !x.tok.word("LEVEL") && !x.tok.word("ROWNUM") && !x.tok.word("SYSDATE") && !x.tok.word("USER")) {
            out.push_back(word(alias, Tok::Quoted));
            out.push_back(dot());
        }
        out.push_back(x);
    }
    return out;
}

std::string Translator::hierarchyFrom(Nodes fromNodes, Nodes start, Nodes connect, bool nocycle,
                                      const std::vector<Nodes>& siblings, std::string& alias)
{
    // One table, as the rows to connect.
    size_t i = 0;
    std::vector<std::string> path = readPath(fromNodes, i);
    if (path.empty() || at(fromNodes, 0).group()) unsupported("CONNECT BY over a subquery");
    std::string lastPart;
    std::string table = tableName(path, &lastPart);
    if (cteNames_.count(lastPart)) unsupported("CONNECT BY over a WITH query");
    alias = lastPart;
    if (at(fromNodes, i).tok.word("AS")) ++i;
    if (isIdent(at(fromNodes, i)) && !isKeyword(fromNodes[i])) alias = fromNodes[i++].tok.text;
    if (i < fromNodes.size()) unsupported("CONNECT BY over a join");
    const std::string a = quoteIdent(alias), src = table + " AS " + a;
    const std::string rowid = a + ".rowid";

    // Expressions over the row itself name its columns through the alias (the
    // parent's row has the same columns).
    bool prior = false;
    auto own = [&](Nodes e) {
        std::vector<Node> q = priorRewrite(e, alias, prior);
        return expr(Nodes(q));
    };
    // The sort key of a row among its siblings.
    std::string key;
    for (Nodes s : siblings) {
        std::string k = own(s);
        key += "CASE WHEN (" + k + ") IS NULL THEN '~' ELSE hex(" + k + ") END || '!' || ";
    }
    key += "printf('%020d', " + rowid + ")";

    // Roots and paths the select list asked for.
    std::string anchorExtra, stepExtra;
    for (size_t k = 0; k < hier_->roots.size(); ++k) {
        std::string name = quoteIdent("ROOT$" + std::to_string(k));
        anchorExtra += ", " + own(hier_->roots[k]) + " AS " + name;
        stepExtra += ", \"P$\"." + name;
    }
    for (size_t k = 0; k < hier_->paths.size(); ++k) {
        std::string name = quoteIdent("SCBP$" + std::to_string(k));
        std::string v = "ORA_CONCAT(" + own(hier_->paths[k].second) + ", " + own(hier_->paths[k].first) + ")";
        anchorExtra += ", " + v + " AS " + name;
        stepExtra += ", ORA_CONCAT(\"P$\"." + name + ", " + v + ")";
    }

    std::string one = numberLiteral(Number::fromInt(1));
    std::string anchor = "SELECT " + a + ".*, " + one + " AS \"LEVEL$\", " + key + " AS \"PATH$\", '/' || " + rowid +
                         " || '/' AS \"SEEN$\"" + anchorExtra + " FROM " + src;
    if (!start.empty()) {
        hier_->level = one;
        anchor += " WHERE " + own(start);
    }

    bool usesPrior = false;
    std::vector<Node> cond = priorRewrite(connect, alias, usesPrior);
    hier_->level = "ORA_ADD(\"P$\".\"LEVEL$\", " + one + ")";
    std::string on = expr(Nodes(cond));
    hier_->level = "\"LEVEL$\"";
    if (usesPrior) {
        // Without PRIOR (CONNECT BY LEVEL <= n) rows repeat by design.
        std::string seen = "instr(\"P$\".\"SEEN$\", '/' || " + rowid + " || '/')";
        on = nocycle ? "(" + on + ") AND " + seen + " = 0"
                     : "CASE WHEN (" + on + ") THEN ORA_CONNECT_LOOP(" + seen + ") ELSE 0 END";
    }
    std::string step = "SELECT " + a + ".*, ORA_ADD(\"P$\".\"LEVEL$\", " + one +
                       "), \"P$\".\"PATH$\" || ' ' || " + key + ", \"P$\".\"SEEN$\" || " + rowid + " || '/'" +
                       stepExtra + " FROM \"H$\" AS \"P$\" JOIN " + src + " ON " + on;
    std::string leaf = hier_->leaf ? ", CASE WHEN EXISTS (SELECT 1 FROM \"H$\" AS \"X$\" WHERE substr(\"X$\".\"PATH$\", 1, "
                                     "length(\"H$\".\"PATH$\") + 1) = \"H$\".\"PATH$\" || ' ') THEN " +
                                         numberLiteral(Number()) + " ELSE " + one + " END AS \"LEAF$\""
                                   : std::string();
    return "(WITH RECURSIVE \"H$\" AS (" + anchor + " UNION ALL " + step + ") SELECT \"H$\".*" + leaf +
           " FROM \"H$\") AS " + a;
}

} // namespace sandbox::sql
