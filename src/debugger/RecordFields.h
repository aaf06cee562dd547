// RecordFields: the field names of records the source declares by a table
// or a query: `v emp%ROWTYPE` (the table's columns, from the dictionary),
// `v c%ROWTYPE` and `FOR r IN c` / `FOR r IN (SELECT ...)` (the query's
// select list, read on the client).
//
// Thread use: any thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

class TOraSession;

// The columns of a table or view named as in the source ("EMP",
// "SCOTT.EMP"), in their order; empty when unknown.
using TColumnSource = std::function<std::vector<std::string>(const std::string& table)>;

// The names of the columns a SELECT gives, in order: aliases, plain column
// names, the table's columns for * and t.*. A column named by an
// expression without alias is left out (its field cannot be named).
std::vector<std::string> SelectListNames(const std::string& select, const TColumnSource& columns);

// ALL_TAB_COLUMNS of a table or view; `table` may be "OWNER.NAME", else it
// is `defaultOwner`'s. Results are kept for the source's lifetime. Throws
// EOraError.
TColumnSource DictionaryColumns(TOraSession& session, const std::string& defaultOwner);
