// autonomous.h - autonomous transactions on a session's one SQLite connection.
//
// SQLite has one writer per database, and the session already is it, so an
// autonomous transaction runs inside the session's transaction under a
// savepoint: its ROLLBACK goes back to that savepoint. Its COMMIT commits at
// once when the caller had no transaction open; otherwise the rows it changed
// are remembered and, should the caller roll back, written again and
// committed, so they outlive the caller's rollback as Oracle's do.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_value;

namespace sandbox {

class AutonomousTransactions {
public:
    explicit AutonomousTransactions(sqlite3* db) : db_(db) {}
    ~AutonomousTransactions();
    AutonomousTransactions(const AutonomousTransactions&) = delete;
    AutonomousTransactions& operator=(const AutonomousTransactions&) = delete;

    bool active() const { return !frames_.empty(); }
    // Called with the session's transaction open; `callerIdle`: it was not
    // open before (nothing of the caller's is pending).
    void begin(bool callerIdle);
    void commit();
    void rollback();
    // Ends the innermost one. False when it still had changes: they are
    // rolled back (ORA-06519 for the caller to raise).
    bool end();
    // The session's own transaction ended.
    void sessionCommitted()
    {
        clear(committed_, 0);
        savepoints_.clear();
    }
    // A savepoint of the session's, and the ROLLBACK TO it: what autonomous
    // transactions committed since is written again.
    void savepointSet(const std::string& name);
    void rolledBackTo(const std::string& name);
    // After the session's ROLLBACK (outside a transaction): what autonomous
    // transactions committed inside it is written again and committed.
    void sessionRolledBack();

private:
    struct Change {
        std::string db, table;
        int op;
        int64_t oldRowid, newRowid;
        std::vector<sqlite3_value*> values;
    };
    struct Frame {
        std::string savepoint;
        size_t pendingFrom;     // this frame's changes: pending_[pendingFrom ..]
        size_t committedMark;   // committed_ entries that a rollback to the savepoint must restore
        bool realCommit;
    };

    static void hook(void* self, sqlite3* db, int op, const char* dbName, const char* table, long long oldKey,
                     long long newKey);
    void exec(const std::string& sql);
    void replay(size_t from);
    void restart(Frame& f);
    static void clear(std::vector<Change>& v, size_t from);

    sqlite3* db_;
    std::vector<Change> pending_;
    std::vector<Change> committed_;
    std::vector<Frame> frames_;
    std::vector<std::pair<std::string, size_t>> savepoints_;   // name, committed_ size when set
};

} // namespace sandbox
