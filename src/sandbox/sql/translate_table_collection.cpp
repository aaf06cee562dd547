// translate_table_collection.cpp - TABLE(collection) in a FROM clause. The
// collection is an expression whose value is a collection's text form (a
// PL/SQL variable bound by the resolver, a function returning a schema
// collection type, a type's constructor); ORA_COLLECTION (collection_table.cpp)
// turns it into rows with one column, COLUMN_VALUE. The PL/SQL compiler adds
// the element type it knows as a second argument, TABLE(v, 'NUMBER'), so that
// COLUMN_VALUE has that type before any row is read.
#include "sandbox/sql/translator_impl.h"

namespace sandbox::sql {

std::string Translator::collectionTable(Nodes args)
{
    if (args.empty()) fail(936, "missing expression");
    std::vector<Nodes> parts = splitCommas(args);
    if (parts.size() == 2 && parts[1].size() == 1 && parts[1][0].tok.kind == Tok::String) {
        const std::string& type = parts[1][0].tok.text;
        if (type == "NUMBER" || type == "VARCHAR2" || type == "DATE")
            return "ORA_COLLECTION_" + type + "(" + expr(parts[0]) + ")";
    }
    if (parts.size() != 1) fail(907, "missing right parenthesis");
    return "ORA_COLLECTION(" + expr(args) + ")";
}

} // namespace sandbox::sql
