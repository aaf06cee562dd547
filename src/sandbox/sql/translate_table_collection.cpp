// translate_table_collection.cpp - TABLE(collection) in a FROM clause. The
// collection is an expression whose value is a collection's text form (a
// PL/SQL variable bound by the resolver, a function returning a schema
// collection type, a type's constructor); ORA_COLLECTION (collection_table.cpp)
// turns it into rows with one column, COLUMN_VALUE.
#include "sandbox/sql/translator_impl.h"

namespace sandbox::sql {

std::string Translator::collectionTable(Nodes args)
{
    if (args.empty()) fail(936, "missing expression");
    return "ORA_COLLECTION(" + expr(args) + ")";
}

} // namespace sandbox::sql
