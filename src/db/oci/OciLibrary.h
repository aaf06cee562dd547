// OciLibrary: finding and loading the Oracle client library at run time, and
// the process's one OCI environment (threaded mode, AL32UTF8 throughout).
#pragma once

#include "db/oci/OciApi.h"

#include <memory>
#include <string>

namespace db::oci {

// One loaded client library. Kept for the rest of the process once loaded:
// sessions hold it, and OCI does not support unloading a library in use.
struct OciClient {
    std::string path;      // the name dlopen accepted
    void* handle = nullptr;
    OciApi api;
    OCIEnv* env = nullptr;
};

// The client library, loaded on first use: "libclntsh.so" and its versioned
// names as the dynamic loader finds them (LD_LIBRARY_PATH, ldconfig), then
// the same names in $ORACLE_HOME/lib. Throws EOraError with
// MissingClientMessage when none loads, or the environment cannot be made.
std::shared_ptr<OciClient> LoadClient();

// The text shown when no client library could be loaded: what to install,
// which variable to set, and what the loader said (`detail`).
std::string MissingClientMessage(const std::string& detail);

// The code of that error: not a server error, so no ORA- number.
inline constexpr int ClientMissingCode = -1;

} // namespace db::oci
