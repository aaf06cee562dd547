// OraSession: one Oracle session: credentials, connect (through the connect
// dialog when ConnectPrompt is on), disconnect, and the lock that lets it
// execute one statement at a time.
//
// Thread use: any thread may execute; executions are serialised by the
// session's lock. Cancel may be called from any thread at any time.
//
// The password is kept in a wiped, non-dumpable buffer (db::Secret) from
// when it is given until the session disconnects; a second session logs on
// with it through ConnectAs, without it passing through a connect string.
// Connect, Disconnect and the property setters belong to the thread that
// owns the session (the UI thread in the application).
#pragma once

#include "db/CursorLease.h"
#include "db/Driver.h"
#include "db/Secret.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class IConnectPrompt;

class TOraSession {
public:
    TOraSession() = default;
    explicit TOraSession(std::string name) : name_(std::move(name)) {}
    ~TOraSession();
    TOraSession(const TOraSession&) = delete;
    TOraSession& operator=(const TOraSession&) = delete;

    // The component name, reported to statement observers.
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    const std::string& Username() const { return username_; }
    void SetUsername(std::string v) { username_ = std::move(v); }
    // A copy: the caller wipes it (db::WipeString) when done.
    std::string Password() const { return std::string(password_.View()); }
    void SetPassword(std::string v);
    const std::string& Server() const { return server_; }
    void SetServer(std::string v) { server_ = std::move(v); }

    // The user name, then "@" and the server when one is set: never the
    // password, since the text is shown and passed around (a second session
    // logs on with ConnectAs). Setting it splits "user/password@server" at
    // the first "/" and the last "@".
    std::string ConnectString() const;
    void SetConnectString(const std::string& connectString);

    // On by default: connecting opens the connect dialog.
    bool ConnectPrompt() const { return connectPrompt_; }
    void SetConnectPrompt(bool on) { connectPrompt_ = on; }
    // The dialog this session shows; null means the process default
    // (db::DefaultConnectPrompt()).
    void SetPrompt(IConnectPrompt* prompt) { prompt_ = prompt; }

    // Replaces the driver the server name would pick (tests use fakes).
    void SetDriver(std::shared_ptr<db::Driver> driver) { driver_ = std::move(driver); }

    // False too once a call found the connection gone (ORA-03113 and the
    // like): the session then connects again as after Disconnect.
    bool Connected() const { return connected_.load() && !connectionLost_->load(); }

    // Connects unless connected. With the prompt on, shows the dialog and
    // returns false when the user cancelled it (or it gave up after three
    // failed attempts). Without it, logs on directly and throws EOraError on
    // failure. Returns true when connected.
    bool Connect();
    // Logs on with the values held, never prompting; throws EOraError.
    void ConnectDirect();
    // Logs on directly as the same user on the same server as `source`,
    // with the password `source` holds; throws EOraError.
    void ConnectAs(const TOraSession& source);
    // Closes an open lease, logs off and forgets the password.
    void Disconnect();

    // Asks the statement running on this session to stop (ORA-01013).
    void Cancel();

    // Runs one statement under the session's lock, connecting first when not
    // connected (a cancelled dialog throws EAbort). Reports the statement to
    // the observers. Throws EOraError for a server error; warnings are left
    // in the result for the caller. `whileLocked` sees the result before the
    // lock is released: a query reads its rows there, since a cursor lasts
    // only until the session's next statement. The returned result holds no
    // cursor.
    using ResultConsumer = std::function<void(db::DriverResult&)>;
    db::DriverResult Execute(const std::string& text, std::vector<db::DriverBind>& binds,
                             const ResultConsumer& whileLocked = {});

    // Runs one statement as Execute does and, for a query, keeps its cursor
    // open under the returned lease (see CursorLease) so that its rows are
    // fetched in ranges. Out values are written into `binds` at once.
    db::CursorLease OpenCursor(const std::string& text, std::vector<db::DriverBind>& binds);

private:
    void ensureConnected();
    // Closes a connection a lease's fetch found gone. The password stays:
    // it may have just been given for the new logon.
    void settleLostConnection();
    // Closes an open lease and the connection; the caller holds execMutex_.
    void closeLocked(bool forgetPassword);
    // The statement's run under the lock (held by the caller): the open
    // lease is closed first, then the statement is observed and sent.
    db::DriverResult runLocked(const std::string& text, std::vector<db::DriverBind>& binds,
                               const char* leaseClosedBecause);

    std::string name_ = "OraSession";
    std::string username_, server_;
    db::Secret password_;
    bool connectPrompt_ = true;
    IConnectPrompt* prompt_ = nullptr;
    std::shared_ptr<db::Driver> driver_;

    // One statement at a time; shared with the open lease (see LeaseState).
    std::shared_ptr<std::mutex> execMutex_ = std::make_shared<std::mutex>();
    std::shared_ptr<db::LeaseState> lease_;   // the open lease; under execMutex_
    std::mutex stateMutex_;    // guards conn_ for Cancel from another thread
    std::unique_ptr<db::DriverSession> conn_;
    std::atomic<bool> connected_{false};
    // Shared with the open lease, whose fetch may be the one to find out.
    std::shared_ptr<std::atomic<bool>> connectionLost_ = std::make_shared<std::atomic<bool>>(false);
};

namespace db {
// The design-time values the debugger session's connect dialog starts with.
inline constexpr const char* DefaultUsername = "DEMO";
inline constexpr const char* DefaultServer = "sandbox";
} // namespace db
