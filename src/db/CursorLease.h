// CursorLease: a query's cursor kept open on its session while the caller
// fetches its rows in ranges, instead of reading them all at once.
//
// The lease reserves the session: each range is fetched under the session's
// lock, and between ranges no other statement shares the cursor. Another
// statement on the session (from any thread), another lease, a disconnect or
// the session's end close the lease first, so nothing waits on a lease
// forever; fetching from a lease closed that way raises ORA-01001 saying
// why. A lease whose rows are exhausted closes itself and frees the session.
#pragma once

#include "db/Driver.h"

#include <cstddef>
#include <memory>
#include <vector>

class TOraSession;

namespace db {

struct LeaseState;

class CursorLease {
public:
    CursorLease() = default;   // holds no cursor
    ~CursorLease() { Close(); }
    CursorLease(CursorLease&&) noexcept = default;
    CursorLease& operator=(CursorLease&& other) noexcept;
    CursorLease(const CursorLease&) = delete;
    CursorLease& operator=(const CursorLease&) = delete;

    // True while rows may remain to be fetched.
    bool Open() const;
    // The query's columns (empty for a statement that is no query).
    const std::vector<DriverColumn>& Columns() const;
    // What the statement reported: rows touched by DML, a warning.
    const DriverResult& Result() const;

    // Appends up to `maxRows` rows to `rows` and returns how many it added;
    // 0 once the rows are exhausted. Throws EOraError: the server's error,
    // or ORA-01001 when the lease was closed by its session.
    size_t Fetch(std::vector<std::vector<OraValue>>& rows, size_t maxRows);
    // Releases the cursor and the session; idempotent.
    void Close();

private:
    friend class ::TOraSession;
    explicit CursorLease(std::shared_ptr<LeaseState> state) : state_(std::move(state)) {}

    std::shared_ptr<LeaseState> state_;
};

} // namespace db
