// collection_text.h - a nested table or varray as SQL passes it around: one
// text value, written as Oracle displays a collection ("NUM_TAB(1, 'a',
// NULL)"), that TABLE(collection) reads back into rows. Elements are
// NUMBER (exact, text-minimum form), strings (quoted, quotes doubled), DATE
// (DATE 'YYYY-MM-DD HH24:MI:SS', to the second) and RAW (HEXTORAW('0AFF'));
// nothing in it is ever run as SQL.
#pragma once

#include "sandbox/value.h"

#include <optional>
#include <string>
#include <vector>

namespace sandbox {

std::string collectionText(const std::string& typeName, const std::vector<Value>& elements);

// The elements of a collection text; nullopt when the text is no collection.
std::optional<std::vector<Value>> collectionElements(std::string_view text);

} // namespace sandbox
