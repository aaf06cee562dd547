// translate_merge.cpp - MERGE and multitable INSERT (INSERT ALL / FIRST),
// each as several SQLite statements the session runs as one:
//
//   MERGE INTO t USING s ON (c) WHEN MATCHED THEN UPDATE SET ... [WHERE w] [DELETE WHERE d]
//                               WHEN NOT MATCHED THEN INSERT (...) VALUES (...) [WHERE w]
//     -> UPDATE t SET ... FROM s WHERE c [AND w];
//        INSERT INTO t (...) SELECT ... FROM s WHERE NOT EXISTS (SELECT 1 FROM t WHERE c) [AND w]
//
//   INSERT ALL|FIRST [WHEN c THEN] INTO t [(...)] [VALUES (...)] ... [ELSE INTO ...] subquery
//     -> INSERT INTO t [(...)] SELECT <values or *> FROM (subquery) WHERE <its condition>, per INTO
//
// The update runs first; the insert's NOT EXISTS then finds the target rows
// the update kept matching (Oracle forbids updating the columns of the ON
// condition), so each source row is either merged or inserted.
#include "sandbox/ora_error.h"
#include "sandbox/sql/translator_impl.h"

#include <functional>
#include <set>

namespace sandbox::sql {

std::string Translator::columnList(const Node& group)
{
    std::string cols;
    for (Nodes c : splitCommas(Nodes(group.kids))) {
        if (c.empty() || !isIdent(c.back())) fail(904, "invalid identifier");
        cols += (cols.empty() ? "" : ", ") + quoteIdent(c.back().tok.text);   // t.col: the column
    }
    return cols;
}

std::vector<std::string> Translator::columnNames(const Node& group)
{
    std::vector<std::string> names;
    for (Nodes c : splitCommas(Nodes(group.kids)))
        if (!c.empty() && isIdent(c.back())) names.push_back(c.back().tok.text);
    return names;
}

void Translator::merge(Nodes n)
{
    out_.kind = StatementKind::Merge;
    if (!at(n, 1).tok.word("INTO")) fail(925, "missing INTO keyword");
    size_t i = 2;
    std::vector<std::string> path = readPath(n, i);
    if (path.empty()) fail(903, "invalid table name");
    std::string lastPart;
    std::string target = tableName(path, &lastPart);
    std::string alias = lastPart;
    if (isIdent(at(n, i)) && !isKeyword(n[i])) alias = n[i++].tok.text;
    if (!at(n, i).tok.word("USING")) fail(969, "missing ON keyword");
    ++i;
    // The source: a table or a subquery, with its alias.
    std::string source, sourceAlias;
    if (at(n, i).group()) {
        Nodes kids(n[i].kids);
        if (kids.empty() || !(kids[0].tok.word("SELECT") || kids[0].tok.word("WITH"))) fail(928, "missing SELECT keyword");
        source = "(" + query(kids) + ")";
        ++i;
    } else {
        std::vector<std::string> sp = readPath(n, i);
        if (sp.empty()) fail(903, "invalid table name");
        source = tableName(sp, &sourceAlias);
    }
    if (isIdent(at(n, i)) && !isKeyword(n[i])) sourceAlias = n[i++].tok.text;
    if (sourceAlias.empty()) sourceAlias = "S$";
    if (!at(n, i).tok.word("ON") || !at(n, i + 1).group() || n[i + 1].kids.empty()) fail(969, "missing ON keyword");
    std::string on = expr(Nodes(n[i + 1].kids));
    // The target's columns the ON condition names as alias.column.
    std::set<std::string> onColumns;
    std::function<void(Nodes)> collect = [&](Nodes c) {
        for (size_t k = 0; k < c.size(); ++k) {
            if (c[k].group()) collect(Nodes(c[k].kids));
            else if (k + 2 < c.size() && isIdent(c[k]) && c[k].tok.text == alias && c[k + 1].tok.op(".") &&
                     isIdent(c[k + 2]) && !(k > 0 && c[k - 1].tok.op(".")))
                onColumns.insert(c[k + 2].tok.text);
            // An unqualified name: the target's column (were it the source's
            // too, the name would be ambiguous).
            else if (isIdent(c[k]) && !isKeyword(c[k]) && !(k > 0 && c[k - 1].tok.op(".")) &&
                     !(k + 1 < c.size() && (c[k + 1].tok.op(".") || c[k + 1].group())))
                onColumns.insert(c[k].tok.text);
        }
    };
    collect(Nodes(n[i + 1].kids));
    i += 2;
    const std::string t = target + " AS " + quoteIdent(alias), src = source + " AS " + quoteIdent(sourceAlias);

    std::string update, insert, updateWhere, deleteWhere;
    Translation updatePart, insertPart;
    updatePart.kind = StatementKind::Update;
    insertPart.kind = StatementKind::Insert;
    updatePart.target = insertPart.target = unquoted(target);
    updatePart.alias = alias;
    while (at(n, i).tok.word("WHEN")) {
        bool matched = at(n, i + 1).tok.word("MATCHED");
        bool notMatched = at(n, i + 1).tok.word("NOT") && at(n, i + 2).tok.word("MATCHED");
        size_t b = i + (matched ? 2 : 3);
        if ((!matched && !notMatched) || !at(n, b).tok.word("THEN")) fail(905, "missing keyword");
        size_t e = b + 1;
        while (e < n.size() && !n[e].tok.word("WHEN")) ++e;
        Nodes body = n.subspan(b + 1, e - b - 1);
        i = e;
        if (matched) {
            if (!update.empty()) fail(905, "missing keyword");
            if (!at(body, 0).tok.word("UPDATE") || !at(body, 1).tok.word("SET")) fail(905, "missing keyword");
            size_t del = findWord(body, 2, {"DELETE"});
            if (del < body.size()) {
                if (!at(body, del + 1).tok.word("WHERE") || del + 2 >= body.size()) fail(905, "missing keyword");
                deleteWhere = expr(body.subspan(del + 2));
                body = body.first(del);
            }
            size_t where = findWord(body, 2, {"WHERE"});
            std::string sets;
            for (Nodes s : splitCommas(body.subspan(2, where - 2))) {
                size_t eq = 0;
                while (eq < s.size() && !s[eq].tok.op("=")) ++eq;
                if (eq == 0 || eq + 1 >= s.size() || !isIdent(s[eq - 1])) fail(927, "missing equal sign");
                // The ON condition decides which rows match; updating its
                // target columns would change the decision (ORA-38104).
                if (onColumns.count(s[eq - 1].tok.text))
                    throw OraError::make(38104, "Columns referenced in the ON Clause cannot be updated: \"" + alias +
                                                    "\".\"" + s[eq - 1].tok.text + "\"");
                std::string value = expr(s.subspan(eq + 1));
                sets += (sets.empty() ? "" : ", ") + quoteIdent(s[eq - 1].tok.text) + " = " + value;
                updatePart.setColumns.push_back(s[eq - 1].tok.text);
                updatePart.setValues.push_back(value);
            }
            update = "UPDATE " + t + " SET " + sets + " FROM " + src + " WHERE (" + on + ")";
            updatePart.rowSource = " FROM " + t + ", " + src + " WHERE (" + on + ")";
            if (where < body.size()) {
                updateWhere = expr(body.subspan(where + 1));
                update += " AND (" + updateWhere + ")";
                updatePart.rowSource += " AND (" + updateWhere + ")";
            }
        } else {
            if (!insert.empty()) fail(905, "missing keyword");
            if (!at(body, 0).tok.word("INSERT")) fail(905, "missing keyword");
            size_t k = 1;
            std::string cols;
            if (at(body, k).group()) {
                insertPart.insertColumns = columnNames(body[k]);
                cols = " (" + columnList(body[k++]) + ")";
            }
            if (!at(body, k).tok.word("VALUES") || !at(body, k + 1).group()) fail(926, "missing VALUES keyword");
            std::string values = expr(Nodes(body[k + 1].kids));
            k += 2;
            insert = "INSERT INTO " + target + cols + " SELECT " + values + " FROM " + src +
                     " WHERE NOT EXISTS (SELECT 1 FROM " + t + " WHERE " + on + ")";
            if (at(body, k).tok.word("WHERE")) insert += " AND (" + expr(body.subspan(k + 1)) + ")";
            else if (k < body.size()) fail(933, "SQL command not properly ended");
            insertPart.rowSource = insert.substr(insert.find(" SELECT ") + 1);
        }
    }
    if (i < n.size()) fail(933, "SQL command not properly ended");
    if (update.empty() && insert.empty()) fail(905, "missing keyword");
    auto addPart = [&](Translation& part) {
        part.binds = out_.binds;
        out_.parts.push_back(std::move(part));
    };
    if (deleteWhere.empty()) {
        // The update first: the insert then finds the updated rows still
        // matching and leaves their source rows alone, and no inserted row is updated.
        if (!update.empty()) out_.sql.push_back(update), addPart(updatePart);
        if (!insert.empty()) out_.sql.push_back(insert), addPart(insertPart);
        return;
    }
    // DELETE WHERE removes updated rows, which the insert must still see as
    // matched: insert first, then update and delete only the rows that were
    // there before (rowids up to the mark taken first).
    const std::string mark = "\"" + alias + "\".rowid <= ORA_MERGE_MARK()";
    out_.sql.push_back("SELECT ORA_MERGE_MARK(COALESCE(MAX(rowid), 0)) FROM " + target);
    out_.uncounted.push_back(0);   // a query changes nothing
    Translation markPart;
    markPart.kind = StatementKind::Query;
    addPart(markPart);
    if (!insert.empty()) out_.sql.push_back(insert), addPart(insertPart);
    out_.sql.push_back(update + " AND " + mark);
    updatePart.rowSource += " AND " + mark;
    addPart(updatePart);
    std::string deleteRows = " FROM " + t + " WHERE " + mark + " AND EXISTS (SELECT 1 FROM " + src + " WHERE (" + on +
                             ")" + (updateWhere.empty() ? "" : " AND (" + updateWhere + ")") + ") AND (" + deleteWhere + ")";
    out_.sql.push_back("DELETE" + deleteRows);
    out_.uncounted.push_back(out_.sql.size() - 1);
    Translation deletePart;
    deletePart.kind = StatementKind::Delete;
    deletePart.target = unquoted(target);
    deletePart.alias = alias;
    deletePart.rowSource = deleteRows;
    addPart(deletePart);
}

void Translator::insertMulti(Nodes n)
{
    out_.kind = StatementKind::Insert;
    const bool first = at(n, 1).tok.word("FIRST");
    size_t i = 2;
    struct Into {
        std::string condition;   // empty: always
        std::string table, cols, values;
        std::vector<std::string> names;   // the columns given
    };
    std::vector<Into> intos;
    std::vector<std::string> earlier;   // FIRST: the conditions before this one
    bool conditional = at(n, i).tok.word("WHEN");
    std::string condition;
    while (i < n.size()) {
        if (at(n, i).tok.word("WHEN")) {
            size_t then = findWord(n, i + 1, {"THEN"});
            if (then == n.size() || then == i + 1) fail(905, "missing keyword");
            condition = expr(n.subspan(i + 1, then - i - 1));
            i = then + 1;
            continue;
        }
        if (at(n, i).tok.word("ELSE")) {
            std::string none;
            for (const Into& x : intos)
                if (!x.condition.empty()) none += (none.empty() ? "" : " AND ") + ("(" + x.condition + ") IS NOT TRUE");
            condition = none.empty() ? "1" : none;
            ++i;
            continue;
        }
        if (!at(n, i).tok.word("INTO")) break;
        ++i;
        std::vector<std::string> path = readPath(n, i);
        if (path.empty()) fail(903, "invalid table name");
        Into x;
        x.table = tableName(path);
        if (isIdent(at(n, i)) && !isKeyword(n[i])) ++i;   // an alias: nothing refers to it here
        if (at(n, i).group()) {
            x.names = columnNames(n[i]);
            x.cols = " (" + columnList(n[i++]) + ")";
        }
        if (at(n, i).tok.word("VALUES")) {
            if (!at(n, i + 1).group() || n[i + 1].kids.empty()) fail(936, "missing expression");
            x.values = expr(Nodes(n[i + 1].kids));
            i += 2;
        }
        if (conditional && condition.empty()) fail(905, "missing keyword");
        x.condition = condition;
        intos.push_back(std::move(x));
    }
    if (intos.empty()) fail(925, "missing INTO keyword");
    if (!(at(n, i).tok.word("SELECT") || at(n, i).tok.word("WITH") || at(n, i).group())) fail(928, "missing SELECT keyword");
    Nodes sub = n.subspan(i);
    // FIRST: a row goes to the first INTO whose condition holds.
    std::string before;
    std::string lastCondition;
    std::vector<Translation> parts;
    for (const Into& x : intos) {
        std::string where = x.condition;
        if (first && !x.condition.empty() && x.condition != lastCondition) {
            if (!before.empty()) where = "(" + x.condition + ") AND " + before;
            before += (before.empty() ? "" : " AND ") + ("(" + x.condition + ") IS NOT TRUE");
            lastCondition = x.condition;
        } else if (first && x.condition == lastCondition && !before.empty()) {
            // INTOs sharing one WHEN share its filter.
            size_t cut = before.rfind(" AND ");
            std::string prior = cut == std::string::npos ? std::string() : before.substr(0, cut);
            where = prior.empty() ? x.condition : "(" + x.condition + ") AND " + prior;
        }
        Translation part;
        part.kind = StatementKind::Insert;
        part.target = unquoted(x.table);
        part.insertColumns = x.names;
        part.rowSource = "SELECT " + (x.values.empty() ? "*" : x.values) + " FROM (" + query(sub) + ") AS \"S$\"" +
                         (where.empty() ? "" : " WHERE " + where);
        out_.sql.push_back("INSERT INTO " + x.table + x.cols + " " + part.rowSource);
        parts.push_back(std::move(part));
    }
    for (Translation& part : parts) part.binds = out_.binds;
    out_.parts = std::move(parts);
    if (first && !conditional) fail(905, "missing keyword");
}

} // namespace sandbox::sql
