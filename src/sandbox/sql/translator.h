// translator.h - turns one Oracle SQL statement into the SQLite statement
// that does the same on the sandbox's storage, plus the facts the session
// needs to run it (bind order, the object a DDL statement creates or drops).
//
// Storage naming: every schema object lives in the one SQLite database as a
// table, view or index named "OWNER.NAME" (one quoted identifier). The data
// dictionary and DUAL belong to SYS; unqualified dictionary names (ALL_*,
// USER_*, DUAL) resolve to SYS as Oracle's public synonyms do.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sandbox::sql {

enum class StatementKind {
    Query, Insert, Update, Delete,
    Merge,        // MERGE; like INSERT ALL, `sql` holds several statements run as one
    CreateSynonym, DropSynonym,   // owner PUBLIC for a public synonym; target in targetOwner/targetName
    CreateTable, CreateView, CreateIndex, CreateSequence, CreateUser,
    DropTable, DropView, DropIndex, DropSequence, DropUser,
    AlterTable, Truncate,
    Commit, Rollback, Savepoint, RollbackTo,
    SetSchema,    // ALTER SESSION SET CURRENT_SCHEMA = name (in `name`)
    NoOp          // accepted and ignored (GRANT, COMMENT ON, ALTER SESSION ...)
};

struct SequenceOptions {
    int64_t start = 1, increment = 1, minValue = 1;
    int64_t maxValue = INT64_MAX;
    bool cycle = false;
    bool startGiven = false, minGiven = false, maxGiven = false;
};

// A constraint of CREATE TABLE, as the dictionary records it.
struct ConstraintDef {
    std::string name;                   // as written; empty: the server gives it a SYS_Cnnnnnn name
    char type = 'C';                    // P primary key, U unique, R foreign key, C check (NOT NULL too)
    std::vector<std::string> columns;
    std::string condition;              // C: the condition as written; NOT NULL: "COL" IS NOT NULL
    bool notNull = false;               // a NOT NULL constraint (its error names the column instead)
    std::string checkKey;               // C: the name SQLite reports when the check fails
    std::string refOwner, refTable;     // R: the parent table
    std::vector<std::string> refColumns;   // R: empty means the parent's primary key
    std::string deleteRule;             // R: NO ACTION, CASCADE or SET NULL
    std::string checkSql;               // C of ALTER TABLE ... ADD: the condition translated
};

struct Translation {
    StatementKind kind = StatementKind::NoOp;
    // SQLite statements to run in order (DDL may need more than one).
    std::vector<std::string> sql;
    // Name of the bind variable for parameter ?1, ?2 ... (upper case, no colon).
    // Identifiers bound from the resolver appear as resolvedBindName(id).
    std::vector<std::string> binds;
    // The identifiers bound from the resolver, in order of appearance.
    std::vector<std::string> resolved;
    // RETURNING ... INTO :a, :b: the bind names that receive the returned row.
    std::vector<std::string> returningInto;
    bool usesSequence = false;

    // INSERT / UPDATE / DELETE, for running them a row at a time (a table
    // with triggers). The texts are SQLite, with the binds of `sql`.
    std::string target;                       // the table written, as its storage name OWNER.NAME
    std::vector<std::string> insertColumns;   // INSERT's column list (empty: every column)
    std::string rowSource;                    // INSERT: the query of its rows; UPDATE / DELETE: FROM ... [WHERE ...]
    std::string alias;                        // UPDATE / DELETE: the table's alias in rowSource
    std::vector<std::string> setColumns, setValues;   // UPDATE col = value; a row-value SET leaves setColumns empty
    std::string returningSql;                 // RETURNING's expressions
    bool valuesRow = false;                   // INSERT ... VALUES: a single row
    // MERGE, INSERT ALL: statement k of `sql` as a row-at-a-time INSERT,
    // UPDATE or DELETE of its own (kind Query: run as it is), for tables
    // with triggers; each has the binds of the whole.
    std::vector<Translation> parts;

    // What a DDL statement creates, drops or changes.
    std::string owner, name, objectType;   // objectType as ALL_OBJECTS.OBJECT_TYPE
    std::string newName;                    // ALTER TABLE ... RENAME TO
    std::string targetOwner, targetName;    // CREATE SYNONYM ... FOR
    bool asQuery = false;                   // CREATE TABLE ... AS: sql[0] is the query
    bool orReplace = false;
    bool cascade = false;
    std::string password;                  // CREATE USER
    SequenceOptions sequence;               // CREATE SEQUENCE
    std::vector<ConstraintDef> constraints; // CREATE TABLE, ALTER TABLE ... ADD
    // Statements of `sql` whose changed rows SQL%ROWCOUNT does not count
    // (MERGE's DELETE WHERE removes rows it has already counted as updated).
    std::vector<size_t> uncounted;
    std::string savepoint;                  // SAVEPOINT / ROLLBACK TO
};

struct TranslateOptions {
    std::string schema;                     // owner of unqualified names, upper case
    // Identifiers (upper case, dotted as written: "V_NAME", "REC.FIELD") to
    // bind as parameters instead of resolving them as columns.
    std::vector<std::string> resolvedIds;
    // Synonyms met so far, as storage names: "DEMO.E" -> "DEMO.EMP".
    std::vector<std::pair<std::string, std::string>> synonyms;
};

// Throws OraError for text that is no statement the sandbox understands
// (ORA-00900), that ends badly (ORA-00933) and the like.
Translation translate(std::string_view text, const TranslateOptions& options);

// The parameter name under which an identifier taken from the resolver is
// bound (a prefix no bind variable can have).
std::string resolvedBindName(const std::string& identifier);

// Storage name of a schema object: OWNER.NAME, to be double-quoted in SQLite.
std::string storageName(const std::string& owner, const std::string& name);

// The triggers that make a table's typed columns behave as Oracle's (length
// and precision checks, DATE conversion, NUMBER scale), for its columns as
// (name, declared type) pairs. Trigger names end in "/check/..." or
// "/convert/...".
std::vector<std::string> columnTriggerSql(const std::string& owner, const std::string& table,
                                          const std::vector<std::pair<std::string, std::string>>& columns);

// A column's type as declared to SQLite, and back. SQLite's numeric affinity
// would turn text of more than 15 digits written to a NUMBER column into a
// double before any trigger sees it; exact number columns are declared with
// " BLOB" after the type name ("NUMBER BLOB(7,2)": no affinity), so the text
// arrives as written and the column's trigger converts it. The integer types
// are stored as NUMBER(38), which they are in Oracle.
std::string storedColumnType(const std::string& oracleType);
// 'text' as an SQL string literal, its quotes doubled.
std::string quoteString(const std::string& s);
// "name" as an SQL identifier, its double quotes doubled.
std::string quoteIdentifier(const std::string& s);
std::string oracleColumnType(const std::string& storedType);

// The dictionary objects visible without an owner (Oracle's public synonyms).
bool isPublicSysName(const std::string& upperName);

} // namespace sandbox::sql
