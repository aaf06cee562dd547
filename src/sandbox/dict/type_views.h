// type_views.h - ALL_TYPES, ALL_COLL_TYPES and their USER_ forms: schema
// collection types from SYS.OBJ$ and the attributes SYS.PROPS$ keeps for
// them ("TYPE$<object id>.COLL_TYPE" ...; see SqliteDictionary).
#pragma once

#include <string>

namespace sandbox::dict {

// Created as TEMP views on every connection, as the ALL_TAB_COLUMNS views
// are: files written before them get them too, unchanged.
const std::string& typeViewsSql();

} // namespace sandbox::dict
