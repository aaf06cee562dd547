// LeaseState: what a cursor lease and its session share. The session holds
// it while the lease is open, the lease for its own life; `exec` is the
// session's statement lock, shared so that a lease outliving its session
// still locks something valid (and then finds its cursor gone).
#pragma once

#include "db/Driver.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace db {

struct LeaseState {
    std::shared_ptr<std::mutex> exec;
    std::unique_ptr<DriverCursor> cursor;   // null once closed
    std::vector<DriverColumn> columns;
    DriverResult result;                    // without its cursor
    std::string closedBecause;              // why the session closed it
    // Set when a fetch finds the connection gone; the session reads it.
    std::shared_ptr<std::atomic<bool>> connectionLost;

    // Closes the cursor for the session's sake; the caller holds `exec`.
    void Revoke(const char* why);
};

} // namespace db
