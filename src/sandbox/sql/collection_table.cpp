// collection_table.cpp - ORA_COLLECTION, the table-valued function behind
// TABLE(collection): an eponymous virtual table whose hidden argument is a
// collection's text form and whose rows are its elements.
#include "sandbox/collection_text.h"
#include "sandbox/sql/functions.h"
#include "sandbox/sql/sqlite_values.h"

#include <memory>
#include <string>
#include <vector>

namespace sandbox::sql {

namespace {

struct CollCursor {
    sqlite3_vtab_cursor base{};
    std::vector<Value> rows;
    size_t at = 0;
};

// `aux`: the declaration of COLUMN_VALUE ("COLUMN_VALUE NUMBER").
int connect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** out, char**)
{
    std::string decl = std::string("CREATE TABLE x(") + static_cast<const char*>(aux) + ", COLL HIDDEN)";
    int rc = sqlite3_declare_vtab(db, decl.c_str());
    if (rc != SQLITE_OK)
        return rc;
    *out = static_cast<sqlite3_vtab*>(sqlite3_malloc(sizeof(sqlite3_vtab)));
    if (!*out)
        return SQLITE_NOMEM;
    **out = sqlite3_vtab{};
    return SQLITE_OK;
}

int disconnect(sqlite3_vtab* v)
{
    sqlite3_free(v);
    return SQLITE_OK;
}

int bestIndex(sqlite3_vtab*, sqlite3_index_info* info)
{
    // The collection argument must be given: without it there are no rows to read.
    for (int k = 0; k < info->nConstraint; ++k) {
        const auto& c = info->aConstraint[k];
        if (c.iColumn == 1 && c.op == SQLITE_INDEX_CONSTRAINT_EQ) {
            if (!c.usable)
                return SQLITE_CONSTRAINT;
            info->aConstraintUsage[k].argvIndex = 1;
            info->aConstraintUsage[k].omit = 1;
            info->estimatedCost = 10;
            return SQLITE_OK;
        }
    }
    return SQLITE_CONSTRAINT;
}

int open(sqlite3_vtab*, sqlite3_vtab_cursor** out)
{
    auto* c = new (std::nothrow) CollCursor;
    if (!c)
        return SQLITE_NOMEM;
    *out = &c->base;
    return SQLITE_OK;
}

int close(sqlite3_vtab_cursor* cur)
{
    delete reinterpret_cast<CollCursor*>(cur);
    return SQLITE_OK;
}

int filter(sqlite3_vtab_cursor* cur, int, const char*, int argc, sqlite3_value** argv)
{
    auto* c = reinterpret_cast<CollCursor*>(cur);
    c->rows.clear();
    c->at = 0;
    // An atomically null collection has no rows.
    if (argc < 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return SQLITE_OK;
    const char* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    int bytes = sqlite3_value_bytes(argv[0]);
    auto elements = sqlite3_value_type(argv[0]) == SQLITE_TEXT && text
                        ? collectionElements(std::string_view(text, static_cast<size_t>(bytes)))
                        : std::nullopt;
    if (!elements) {
        sqlite3_free(cur->pVtab->zErrMsg);
        cur->pVtab->zErrMsg = sqlite3_mprintf("ORA-22905: cannot access rows from a non-nested table item");
        return SQLITE_ERROR;
    }
    c->rows = std::move(*elements);
    return SQLITE_OK;
}

int next(sqlite3_vtab_cursor* cur)
{
    ++reinterpret_cast<CollCursor*>(cur)->at;
    return SQLITE_OK;
}

int eof(sqlite3_vtab_cursor* cur)
{
    auto* c = reinterpret_cast<CollCursor*>(cur);
    return c->at >= c->rows.size();
}

int column(sqlite3_vtab_cursor* cur, sqlite3_context* ctx, int col)
{
    auto* c = reinterpret_cast<CollCursor*>(cur);
    if (col == 0)
        resultValue(ctx, c->rows[c->at]);
    else
        sqlite3_result_null(ctx);
    return SQLITE_OK;
}

int rowid(sqlite3_vtab_cursor* cur, sqlite3_int64* id)
{
    *id = static_cast<sqlite3_int64>(reinterpret_cast<CollCursor*>(cur)->at + 1);
    return SQLITE_OK;
}

const sqlite3_module* collectionModule()
{
    static const sqlite3_module m = [] {
        sqlite3_module x{};
        x.xConnect = connect;   // no xCreate: eponymous only, never a stored table
        x.xBestIndex = bestIndex;
        x.xDisconnect = disconnect;
        x.xOpen = open;
        x.xClose = close;
        x.xFilter = filter;
        x.xNext = next;
        x.xEof = eof;
        x.xColumn = column;
        x.xRowid = rowid;
        return x;
    }();
    return &m;
}

} // namespace

void registerCollectionTable(sqlite3* db)
{
    // Typed variants for an element type known when the statement is written.
    static const char* const variants[][2] = {{"ORA_COLLECTION", "COLUMN_VALUE"},
                                              {"ORA_COLLECTION_NUMBER", "COLUMN_VALUE NUMBER"},
                                              {"ORA_COLLECTION_VARCHAR2", "COLUMN_VALUE VARCHAR2(4000)"},
                                              {"ORA_COLLECTION_DATE", "COLUMN_VALUE DATE"}};
    for (const auto& v : variants)
        sqlite3_create_module(db, v[0], collectionModule(), const_cast<char*>(v[1]));
}

} // namespace sandbox::sql
