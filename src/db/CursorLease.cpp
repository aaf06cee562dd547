// CursorLease: fetching ranges of rows under the session's lock.
#include "db/CursorLease.h"

#include "db/LeaseState.h"
#include "db/OraError.h"

namespace db {
namespace {
const std::vector<DriverColumn> noColumns;
const DriverResult noResult;
} // namespace

void LeaseState::Revoke(const char* why)
{
    if (!cursor)
        return;
    cursor.reset();
    closedBecause = why;
}

CursorLease& CursorLease::operator=(CursorLease&& other) noexcept
{
    if (this != &other) {
        Close();
        state_ = std::move(other.state_);
    }
    return *this;
}

bool CursorLease::Open() const
{
    if (!state_)
        return false;
    std::lock_guard lock(*state_->exec);
    return state_->cursor != nullptr;
}

const std::vector<DriverColumn>& CursorLease::Columns() const
{
    return state_ ? state_->columns : noColumns;
}

const DriverResult& CursorLease::Result() const
{
    return state_ ? state_->result : noResult;
}

size_t CursorLease::Fetch(std::vector<std::vector<OraValue>>& rows, size_t maxRows)
{
    if (!state_)
        return 0;
    std::lock_guard lock(*state_->exec);
    LeaseState& s = *state_;
    if (!s.cursor) {
        if (s.closedBecause.empty())
            return 0;   // exhausted or closed by its holder
        throw EOraError::Make(1001, "invalid cursor (" + s.closedBecause + ")");
    }
    size_t added = 0;
    try {
        while (added < maxRows) {
            rows.emplace_back().reserve(s.columns.size());
            if (!s.cursor->fetch(rows.back())) {
                rows.pop_back();
                s.cursor.reset();   // exhausted: the server's cursor goes now
                break;
            }
            ++added;
        }
    } catch (const EOraError& e) {
        rows.pop_back();
        s.Revoke("the fetch failed");
        if (IsConnectionLost(e.ErrorCode()) && s.connectionLost)
            *s.connectionLost = true;
        throw;
    } catch (...) {
        rows.pop_back();
        s.Revoke("the fetch failed");
        throw;
    }
    return added;
}

void CursorLease::Close()
{
    if (!state_)
        return;
    {
        std::lock_guard lock(*state_->exec);
        state_->cursor.reset();
    }
    state_.reset();
}

} // namespace db
