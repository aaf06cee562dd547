// translate_table.cpp - CREATE TABLE: columns, and constraints described for
// the dictionary. SQLite enforces NOT NULL, primary keys, UNIQUE and CHECK
// itself; foreign keys are left to the triggers the dictionary makes, which
// name the constraint in their errors as Oracle does.
#include "sandbox/ora_error.h"
#include "sandbox/sql/translator_impl.h"

#include <algorithm>

namespace sandbox::sql {

namespace {

bool isConstraintStart(const Node& x)
{
    return x.tok.word("CONSTRAINT") || x.tok.word("PRIMARY") || x.tok.word("FOREIGN") || x.tok.word("UNIQUE") ||
           x.tok.word("CHECK");
}

// Constraint states and index clauses that change nothing here.
size_t skipStates(Nodes d, size_t i)
{
    for (;;) {
        const Token& t = at(d, i).tok;
        if (t.word("ENABLE") || t.word("DISABLE") || t.word("VALIDATE") || t.word("NOVALIDATE") ||
            t.word("DEFERRABLE") || t.word("IMMEDIATE") || t.word("DEFERRED") || t.word("RELY") ||
            t.word("NORELY")) {
            ++i;
        } else if (t.word("INITIALLY") || (t.word("NOT") && at(d, i + 1).tok.word("DEFERRABLE"))) {
            i += 2;
        } else if (t.word("USING") && at(d, i + 1).tok.word("INDEX")) {
            i += 2;
        } else {
            return i;
        }
    }
}

} // namespace

std::string Translator::sourceText(Nodes n) const
{
    if (n.empty()) return {};
    size_t b = n.front().tok.begin, e = n.back().tok.end;
    if (e > src_.size() || b > e) return {};
    return std::string(src_.substr(b, e - b));
}

ConstraintDef Translator::constraintBody(Nodes d, size_t& i, const std::string& column)
{
    auto columnList = [&](const Node& g) {
        std::vector<std::string> cols;
        for (Nodes c : splitCommas(Nodes(g.kids))) {
            if (c.size() != 1 || !isIdent(c[0])) fail(904, "invalid identifier");
            cols.push_back(c[0].tok.text);
        }
        return cols;
    };
    ConstraintDef c;
    const Token& t = at(d, i).tok;
    if (t.word("PRIMARY") || t.word("UNIQUE")) {
        c.type = t.word("PRIMARY") ? 'P' : 'U';
        i += 1;
        if (c.type == 'P') {
            if (!at(d, i).tok.word("KEY")) fail(905, "missing keyword");
            ++i;
        }
        if (column.empty()) {
            if (!at(d, i).group()) fail(906, "missing left parenthesis");
            c.columns = columnList(d[i++]);
        } else {
            c.columns = {column};
        }
    } else if (t.word("CHECK")) {
        c.type = 'C';
        if (!at(d, i + 1).group() || d[i + 1].kids.empty()) fail(906, "missing left parenthesis");
        Nodes cond(d[i + 1].kids);
        c.condition = sourceText(cond);
        c.checkKey = expr(cond);   // the translated condition; the caller swaps in the key
        i += 2;
    } else if (t.word("NOT") && at(d, i + 1).tok.word("NULL") && !column.empty()) {
        c.type = 'C';
        c.notNull = true;
        c.columns = {column};
        c.condition = "\"" + column + "\" IS NOT NULL";
        i += 2;
    } else if (t.word("FOREIGN") || t.word("REFERENCES")) {
        c.type = 'R';
        if (t.word("FOREIGN")) {
            if (!at(d, i + 1).tok.word("KEY")) fail(905, "missing keyword");
            if (!at(d, i + 2).group()) fail(906, "missing left parenthesis");
            c.columns = columnList(d[i + 2]);
            i += 3;
            if (!at(d, i).tok.word("REFERENCES")) fail(905, "missing keyword");
        } else {
            c.columns = {column};
        }
        ++i;
        std::vector<std::string> path = readPath(d, i);
        if (path.empty() || path.size() > 2) fail(903, "invalid table name");
        c.refOwner = path.size() == 2 ? path[0] : opt_.schema;
        c.refTable = path.back();
        if (at(d, i).group()) c.refColumns = columnList(d[i++]);
        c.deleteRule = "NO ACTION";
        if (at(d, i).tok.word("ON") && at(d, i + 1).tok.word("DELETE")) {
            if (at(d, i + 2).tok.word("CASCADE")) {
                c.deleteRule = "CASCADE";
                i += 3;
            } else if (at(d, i + 2).tok.word("SET") && at(d, i + 3).tok.word("NULL")) {
                c.deleteRule = "SET NULL";
                i += 4;
            } else {
                fail(905, "missing keyword");
            }
        }
        if (!c.refColumns.empty() && c.refColumns.size() != c.columns.size())
            fail(2256, "number of referencing columns must match referenced columns");
    } else {
        fail(907, "missing right parenthesis");
    }
    i = skipStates(d, i);
    return c;
}

void Translator::addToTable(const std::string& table, const std::vector<Nodes>& defs)
{
    for (Nodes d : defs) {
        if (d.empty()) fail(900, "invalid SQL statement");
        if (!isConstraintStart(d[0])) {
            out_.sql.push_back("ALTER TABLE " + table + " ADD COLUMN " + columnDef(d));
            continue;
        }
        // Constraints on a table that exists: the dictionary checks its rows
        // and keeps the constraint by an index and triggers.
        tableConstraint(d, out_.constraints);
        ConstraintDef& c = out_.constraints.back();
        if (c.type == 'C') {
            c.checkSql = c.checkKey;
            c.checkKey.clear();
        }
    }
}

void Translator::tableConstraint(Nodes d, std::vector<ConstraintDef>& defs)
{
    size_t i = 0;
    std::string name;
    if (at(d, 0).tok.word("CONSTRAINT")) {
        if (!isIdent(at(d, 1)) || isKeyword(d[1])) fail(904, "invalid identifier");
        name = d[1].tok.text;
        i = 2;
    }
    ConstraintDef c = constraintBody(d, i, {});
    if (c.notNull) fail(904, "invalid identifier");
    if (i < d.size()) fail(907, "missing right parenthesis");
    c.name = name;
    defs.push_back(std::move(c));
}

std::string Translator::tableColumn(Nodes d, std::vector<ConstraintDef>& defs, std::string& type)
{
    if (d.empty() || !isName(d[0]))
        fail(904, "invalid identifier");
    const std::string column = d[0].tok.text;
    std::string out = quoteIdent(column);
    size_t i = 1;
    type = columnType(d, i);
    out += " " + storedColumnType(type);
    std::string name;
    while (i < d.size()) {
        const Node& x = d[i];
        if (x.tok.word("DEFAULT")) {
            out += defaultClause(d, i);
        } else if (x.tok.word("CONSTRAINT")) {
            if (!isIdent(at(d, i + 1)) || isKeyword(d[i + 1])) fail(904, "invalid identifier");
            name = d[i + 1].tok.text;
            i += 2;
        } else if (x.tok.word("NULL")) {
            ++i;
        } else {
            ConstraintDef c = constraintBody(d, i, column);
            c.name = name;
            name.clear();
            defs.push_back(std::move(c));
        }
    }
    if (!name.empty()) fail(905, "missing keyword");   // CONSTRAINT n with nothing after it
    return out;
}

void Translator::createTable(Nodes n, size_t i, const std::string& table)
{
    out_.kind = StatementKind::CreateTable;
    out_.objectType = "TABLE";
    if (at(n, i).tok.word("AS")) {
        // The session creates the table with the query's column types, then
        // fills it (SQLite's own CREATE TABLE AS would lose DATE and the like).
        out_.sql.push_back(query(n.subspan(i + 1)));
        out_.asQuery = true;
        return;
    }
    if (!at(n, i).group() || n[i].kids.empty()) fail(906, "missing left parenthesis");
    std::vector<std::string> columnSql, columnNames;
    std::vector<ColumnRule> rules;
    std::vector<ConstraintDef>& defs = out_.constraints;
    for (Nodes d : splitCommas(Nodes(n[i].kids))) {
        if (d.empty()) fail(904, "invalid identifier");
        if (isConstraintStart(d[0])) {
            tableConstraint(d, defs);
            continue;
        }
        std::string type;
        columnSql.push_back(tableColumn(d, defs, type));
        for (const std::string& c : columnNames)
            if (c == d[0].tok.text) fail(957, "duplicate column name");
        columnNames.push_back(d[0].tok.text);
        rules.push_back(ColumnRule{d[0].tok.text, type});
    }
    if (columnSql.empty()) fail(904, "invalid identifier");
    ++i;
    // Physical attributes (TABLESPACE, STORAGE, ON COMMIT ...) do not apply.
    if (at(n, i).tok.word("AS")) fail(933, "SQL command not properly ended");

    auto columnIndex = [&](const std::string& c) {
        auto it = std::find(columnNames.begin(), columnNames.end(), c);
        if (it == columnNames.end()) fail(904, ("\"" + c + "\": invalid identifier").c_str());
        return static_cast<size_t>(it - columnNames.begin());
    };
    std::string body;   // the table constraints, after the columns
    int primaryKeys = 0, checks = 0;
    std::vector<bool> notNull(columnNames.size(), false);
    for (ConstraintDef& c : defs) {
        std::vector<size_t> idx;
        for (const std::string& col : c.columns) idx.push_back(columnIndex(col));
        auto cols = [&] {
            std::string r;
            for (const std::string& col : c.columns) r += (r.empty() ? "" : ", ") + quoteIdent(col);
            return r;
        };
        switch (c.type) {
        case 'P':
            if (++primaryKeys > 1) fail(2260, "table can have only one primary key");
            // A key column holds no NULL (SQLite's rowid tables would let it).
            for (size_t k : idx) notNull[k] = true;
            body += ", PRIMARY KEY (" + cols() + ")";
            break;
        case 'U': body += ", UNIQUE (" + cols() + ")"; break;
        case 'C':
            if (c.notNull) {
                notNull[idx[0]] = true;
            } else {
                std::string translated = c.checkKey;
                c.checkKey = out_.owner + "." + out_.name + "#" + std::to_string(++checks);
                body += ", CONSTRAINT " + quoteIdent(c.checkKey) + " CHECK (" + translated + ")";
            }
            break;
        default: break;   // foreign keys: triggers, made once the table exists
        }
    }
    // NOT NULL goes on the column, where SQLite's error names it.
    std::string columns;
    for (size_t k = 0; k < columnSql.size(); ++k)
        columns += (k ? ", " : "") + columnSql[k] + (notNull[k] ? " NOT NULL" : "");
    out_.sql.push_back("CREATE TABLE " + table + " (" + columns + body + ")");
    columnTriggers(table, rules);
}

} // namespace sandbox::sql
