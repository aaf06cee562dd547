// catalogue_fill.h - a Connect-sized catalogue for the benches (100,000
// objects in ALL_OBJECTS over 20 owners, written straight into the
// dictionary's storage) and the catalogue query that reads it.
#pragma once

#include "BenchSupport.h"

#include <string>

namespace {

// The system's catalogue query, as Connect reads it.
const char* kCatalogueQuery =
    "SELECT owner,object_type,object_name  FROM sys.all_objects WHERE object_type IN ('VIEW','TABLE','TYPE',"
    "'SEQUENCE','PACKAGE', 'PACKAGE BODY','FUNCTION','PROCEDURE') ORDER BY 1,2,3";

constexpr int kObjects = 100000;

void fillCatalogue(const std::string& path)
{
    bench::FillCatalogue(path, kObjects, [](int i) { return "APP_OWNER_" + std::to_string(i % 20); });
}

} // namespace
