// translator_impl.h - the translator's working state, shared by the files
// that translate expressions, queries and whole statements.
#pragma once

#include "sandbox/sql/lexer.h"
#include "sandbox/sql/translator.h"

#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace sandbox::sql {

// A token, or a parenthesised group holding the nodes between ( and ).
struct Node {
    Token tok;
    std::vector<Node> kids;
    bool group() const { return tok.op("("); }
};

using Nodes = std::span<const Node>;

// The node at `i`, or an empty node past the end, so look-ahead needs no
// bounds checks.
inline const Node& at(Nodes n, size_t i)
{
    static const Node end{};
    return i < n.size() ? n[i] : end;
}

// Builds the node tree of a token list (End excluded). Throws ORA-00907 /
// ORA-00933 for unbalanced parentheses.
std::vector<Node> buildTree(const std::vector<Token>& tokens);

// A quoted storage name without its quotes.
inline std::string unquoted(const std::string& quotedName) { return quotedName.substr(1, quotedName.size() - 2); }

class Translator {
public:
    Translator(std::string_view source, const TranslateOptions& opt, Translation& out)
        : src_(source), opt_(opt), out_(out) {}

    // Statements (translate_statement.cpp)
    void statement(Nodes n);
    size_t returning(Nodes n, size_t i, std::string& sql);
    void finishDml(Nodes n, size_t i, std::string sql);
    // UPDATE SET (a, b) = (subquery): a value per column for a row at a time.
    void rowValueSet(Nodes columns, const std::string& subquery);
    // MERGE and INSERT ALL / FIRST (translate_merge.cpp).
    void merge(Nodes n);
    void insertMulti(Nodes n);
    std::string columnList(const Node& group);
    std::vector<std::string> columnNames(const Node& group);
    void createTable(Nodes n, size_t i, const std::string& table);
    // One column of CREATE TABLE with its inline constraints (added to `defs`).
    std::string tableColumn(Nodes d, std::vector<ConstraintDef>& defs, std::string& type);
    // An out-of-line constraint of CREATE TABLE (CONSTRAINT n PRIMARY KEY (...) ...).
    // ALTER TABLE ... ADD: columns, and constraints left to the dictionary.
    void addToTable(const std::string& table, const std::vector<Nodes>& defs);
    void tableConstraint(Nodes d, std::vector<ConstraintDef>& defs);
    // The constraint starting at d[i] (after any CONSTRAINT name); advances i.
    ConstraintDef constraintBody(Nodes d, size_t& i, const std::string& column);
    std::string sourceText(Nodes n) const;
    struct ColumnRule {
        std::string column, type;   // type as written: NUMBER(7,2), VARCHAR2(10), DATE
    };
    std::string columnDef(Nodes d, std::string* typeOut = nullptr);
    void columnTriggers(const std::string& table, const std::vector<ColumnRule>& rules);
    std::string columnType(Nodes d, size_t& i);
    std::string constraints(Nodes d, size_t i);
    // DEFAULT expr at d[i], up to the next constraint; advances i.
    std::string defaultClause(Nodes d, size_t& i);

    // Queries (translate_query.cpp)
    std::string query(Nodes n);
    // `singleAlias` receives the alias of the only table reference, if one.
    std::string fromClause(Nodes n, std::string* singleAlias = nullptr);
    std::string selectList(Nodes list);
    // TABLE(collection) in FROM: the rows of a collection value (translate_table_collection.cpp).
    std::string collectionTable(Nodes args);
    // FROM with Oracle's (+) outer joins of `conds` turned into LEFT JOINs
    // (their conditions leave `conds`).
    std::string outerJoins(Nodes fromNodes, std::vector<Nodes>& conds, std::string& singleAlias);
    bool hasAggregate(Nodes n) const;

    // Expressions (translate_expr.cpp): a run of expressions, conditions,
    // keywords and commas, translated piece by piece.
    std::string expr(Nodes n);
    // One operand chain starting at n[i] (a + b || c ...); advances i.
    std::string chain(Nodes n, size_t& i);
    std::string operand(Nodes n, size_t& i);
    // A function call name(args), already past the argument group.
    std::string call(const std::string& name, bool quoted, const Node& args, Nodes n, size_t& i);
    // LISTAGG's arguments `a` and its WITHIN GROUP clause at n[i]; advances i.
    std::string orderKeys(Nodes keys);
    std::string keep(const std::string& name, Nodes a, Nodes n, size_t& i);
    std::string listagg(Nodes a, Nodes n, size_t& i);
    // CAST(x AS type)'s arguments (translate_cast.cpp).
    std::string cast(Nodes a);
    // The parenthesised items of `column IN (...)` (translate_compare.cpp).
    std::string inListOfTextOrNumber(Nodes items);
    // A numeric literal as the stored NUMBER form (ORA-01426 past its range).
    std::string numberLiteralOf(const std::string& text) const;
    // TIMESTAMP 'text' and INTERVAL 'text' qualifier at n[i], as stored text
    // (translate_temporal.cpp); empty when n[i] starts neither.
    std::string temporalLiteral(Nodes n, size_t& i);
    std::string intervalCastTarget(Nodes a, size_t k);
    // Whether the item ends with an INTERVAL literal's qualifier (whose last
    // word is no column alias).
    static bool endsWithIntervalQualifier(Nodes item);

    // Names
    std::string tableName(const std::vector<std::string>& path, std::string* lastPart = nullptr);
    std::string quoteIdent(const std::string& s) const;
    std::string bindParam(const std::string& name);
    bool isKeyword(const Node& node) const;
    static bool isUnreserved(const Node& node);
    // An identifier that may name a column, alias or table here: not a
    // keyword unless Oracle leaves it unreserved.
    bool isName(const Node& node) const;
    static bool isIdent(const Node& node);
    // Reads owner.name / name starting at n[i]; advances i. Empty when none.
    std::vector<std::string> readPath(Nodes n, size_t& i) const;
    // The source text of nodes, as Oracle names an unaliased select item.
    std::string columnNameOf(Nodes n) const;

    // Hierarchical queries (translate_hierarchy.cpp). While a CONNECT BY
    // query is translated, `hier_` collects what its select list asks of the
    // hierarchy and says what LEVEL stands for.
    struct Hierarchy {
        std::vector<std::pair<Nodes, Nodes>> paths;   // SYS_CONNECT_BY_PATH(expr, separator)
        std::vector<Nodes> roots;                     // CONNECT_BY_ROOT expr
        bool leaf = false;                            // CONNECT_BY_ISLEAF
        std::string level = "\"LEVEL$\"";
    };
    std::unique_ptr<Hierarchy> hier_;
    // The FROM of a hierarchical query: its one table, connected.
    std::string hierarchyFrom(Nodes fromNodes, Nodes start, Nodes connect, bool nocycle,
                              const std::vector<Nodes>& siblings, std::string& alias);
    // A CONNECT BY condition with PRIOR x as the parent row's "P$".x and the
    // other plain columns qualified by the child's alias.
    std::vector<Node> priorRewrite(Nodes c, const std::string& alias, bool& usesPrior) const;

    void enter();
    void leave() { --depth_; }

    [[noreturn]] void fail(int code, const char* message) const;

    std::string_view src_;
    const TranslateOptions& opt_;
    Translation& out_;
    std::set<std::string> cteNames_;
    // A recursive WITH query being translated with its cycle guard: each
    // top-level SELECT of its body (at `level`) carries the path of rows
    // that led to its row, and a row repeating one of them is ORA-32044.
    struct CycleGuard {
        std::string name;
        int level = 0;
        bool referenced = false;   // this SELECT reads the query itself
    };
    std::optional<CycleGuard> cycle_;
    std::vector<std::string> lastItems_;   // the expressions of the last select list
    bool inDefault_ = false;
    bool setSubquery_ = false;   // the operand being read follows IN, EXISTS, ANY, ALL or SOME
    int depth_ = 0;
};

// One bound of a comparison of a column with a value: `col op value`;
// `convert` when the value is a bind or text to read as a NUMBER beside a
// number column; `checked` when it may turn out to spell no number (a bind).
struct RangeBound {
    std::string op, value;
    bool convert = false, checked = false;
};
// The comparison of `col` with each bound, right for a column of NUMBERs and
// a column of text alike (translate_compare.cpp).
std::string textOrNumberRange(const std::string& col, const std::vector<RangeBound>& bounds);

// Splits nodes at top-level commas.
std::vector<Nodes> splitCommas(Nodes n);
// First index >= from holding one of the words, or n.size().
size_t findWord(Nodes n, size_t from, std::initializer_list<const char*> words);

} // namespace sandbox::sql
