// object_views.h - the dictionary views over what SYS.PROPS$ keeps of
// stored objects (see SqliteDictionary): ALL_TYPES and ALL_COLL_TYPES for
// schema collection types ("TYPE$<object id>.COLL_TYPE" ...), ALL_DEPENDENCIES
// for the objects a stored unit was compiled against ("DEP$<object id>.<n>"),
// and their USER_ forms.
#pragma once

#include <string>

namespace sandbox::dict {

// Created as TEMP views on every connection, as the ALL_TAB_COLUMNS views
// are: files written before them get them too, unchanged.
const std::string& objectViewsSql();

} // namespace sandbox::dict
