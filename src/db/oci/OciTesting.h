// OciTesting: for tests only. Makes the driver load the given file instead of
// searching for the Oracle client library (a stand-in library, or a missing
// file to see the missing-client path). Later connects load it afresh;
// sessions already open keep the library they have.
#pragma once

#include <string>

namespace db::oci {

void SetClientLibraryForTests(const std::string& path);

} // namespace db::oci
