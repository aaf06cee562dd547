// library_cache.cpp - pins of units by stopped debugged calls, and the
// definition numbers of units.
#include "sandbox/plsql/library_cache.h"

namespace sandbox::plsql {

void LibraryCache::pin(int holder, const std::set<std::string>& units)
{
    std::lock_guard lock(mutex_);
    pins_[holder].insert(units.begin(), units.end());
}

void LibraryCache::release(int holder)
{
    std::lock_guard lock(mutex_);
    if (pins_.erase(holder))
        released_.notify_all();
}

bool LibraryCache::waitUnpinned(const std::string& unit, int self)
{
    std::unique_lock lock(mutex_);
    auto pinnedByOther = [&] {
        for (const auto& [holder, units] : pins_)
            if (holder != self && units.count(unit))
                return true;
        return false;
    };
    return released_.wait_for(lock, timeout_, [&] { return !pinnedByOther(); });
}

void LibraryCache::setLockTimeout(std::chrono::milliseconds timeout)
{
    std::lock_guard lock(mutex_);
    timeout_ = timeout;
}

std::chrono::milliseconds LibraryCache::lockTimeout() const
{
    std::lock_guard lock(mutex_);
    return timeout_;
}

void LibraryCache::redefined(const std::string& unit)
{
    std::lock_guard lock(mutex_);
    ++definitions_[unit];
}

uint64_t LibraryCache::definition(const std::string& unit) const
{
    std::lock_guard lock(mutex_);
    auto it = definitions_.find(unit);
    return it == definitions_.end() ? 0 : it->second;
}

} // namespace sandbox::plsql
