// library_cache.h - what Oracle's library cache does for stored units here:
// a debugged call that has stopped in a unit pins it until the call ends, so
// that replacing or dropping the unit from another session waits for the
// call (ORA-04021 after a bounded wait); and each unit's explicit DDL is
// counted, so that a breakpoint set on one definition is known to be stale
// on the next.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace sandbox::plsql {

class LibraryCache {
public:
    // Pins units ("OWNER.NAME") for session `holder` until release(holder).
    void pin(int holder, const std::set<std::string>& units);
    void release(int holder);
    // Before DDL on `unit` by session `self`: waits while another session
    // pins it. False when the wait timed out.
    bool waitUnpinned(const std::string& unit, int self);
    // How long DDL waits for a pinned unit (short in tests).
    void setLockTimeout(std::chrono::milliseconds timeout);
    std::chrono::milliseconds lockTimeout() const;

    // Explicit DDL replaced, recompiled or dropped `unit`.
    void redefined(const std::string& unit);
    // The unit's definition number: it changes with each DDL on the unit.
    uint64_t definition(const std::string& unit) const;

private:
    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::map<int, std::set<std::string>> pins_;       // by holding session
    std::map<std::string, uint64_t> definitions_;     // absent: 0
    std::chrono::milliseconds timeout_{std::chrono::seconds(60)};
};

} // namespace sandbox::plsql
