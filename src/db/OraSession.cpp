// OraSession: connecting, disconnecting and serialised execution.
#include "db/OraSession.h"

#include "db/ConnectPrompt.h"
#include "db/LeaseState.h"
#include "db/OraError.h"
#include "db/OraParam.h"
#include "db/ScriptSplitter.h"
#include "db/SqlLexer.h"
#include "db/StatementObserver.h"

// Disconnect waits on the statement lock, so destroying a session waits for a running statement.
// It also closes the open lease.
TOraSession::~TOraSession()
{
    Disconnect();
}

// The parameter is taken by value so that this copy can be wiped after it is stored. The caller's
// own string is not touched.
void TOraSession::SetPassword(std::string v)
{
    password_.Assign(v);
    db::WipeString(v);
}

// For example, user "u" and server "s" give "u@s"; with no server the text is just "u".
std::string TOraSession::ConnectString() const
{
    std::string s = username_;
    if (!server_.empty())
        s += "@" + server_;
    return s;
}

// The split at the last '@' comes first, then the split at the first '/'. For example, "u/p/q@a@b"
// gives server "b", password "p/q@a" and user "u". Text without '@' clears the server, and text
// without '/' clears the password.
void TOraSession::SetConnectString(const std::string& connectString)
{
    std::string_view rest = connectString;
    server_.clear();
    if (auto at = rest.rfind('@'); at != std::string::npos) {
        server_ = std::string(rest.substr(at + 1));
        rest = rest.substr(0, at);
    }
    password_.Clear();
    if (auto slash = rest.find('/'); slash != std::string::npos) {
        password_.Assign(rest.substr(slash + 1));
        rest = rest.substr(0, slash);
    }
    username_ = std::string(rest);
}

// Settling first makes Connected() false after a lost connection, so the session logs on again.
// With the prompt off or no dialog available, failure throws from ConnectDirect instead of
// returning false.
bool TOraSession::Connect()
{
    settleLostConnection();
    if (Connected())
        return true;
    IConnectPrompt* prompt = prompt_ ? prompt_ : db::DefaultConnectPrompt();
    if (!connectPrompt_ || !prompt) {
        ConnectDirect();
        return true;
    }
    TConnectDialogModel model(*this);
    return prompt->Execute(model) && Connected();
}

// The logon runs outside stateMutex_, so Cancel is not held up by it. The plain copy of the
// password is wiped on both the success and the exception path. If another thread set conn_ in the
// meantime, the new connection is closed and the existing one is kept.
void TOraSession::ConnectDirect()
{
    settleLostConnection();
    if (Connected())
        return;
    auto driver = driver_ ? driver_ : db::DriverForServer(server_);
    std::string password(password_.View());
    std::unique_ptr<db::DriverSession> conn;
    try {
        conn = driver->connect(username_, password, server_);
    } catch (...) {
        db::WipeString(password);
        throw;
    }
    db::WipeString(password);
    std::lock_guard lock(stateMutex_);
    if (conn_) {
        conn->close();   // another thread connected meanwhile
        return;
    }
    conn_ = std::move(conn);
    connected_ = true;
}

// Does nothing when already connected, even if connected as a different user.
void TOraSession::ConnectAs(const TOraSession& source)
{
    if (Connected())
        return;
    username_ = source.username_;
    server_ = source.server_;
    password_.Assign(source.password_.View());
    ConnectDirect();
}

void TOraSession::Disconnect()
{
    std::lock_guard exec(*execMutex_);
    closeLocked(true);
}

// The lease is revoked before the connection closes. conn_ is moved out under stateMutex_, so
// Cancel then finds nothing, and close() itself runs outside that mutex. The password is forgotten
// only if a connection was actually open.
void TOraSession::closeLocked(bool forgetPassword)
{
    if (lease_) {
        lease_->Revoke("the session disconnected");
        lease_.reset();
    }
    std::unique_ptr<db::DriverSession> conn;
    {
        std::lock_guard lock(stateMutex_);
        conn = std::move(conn_);
        connected_ = false;
        *connectionLost_ = false;
    }
    if (conn) {
        conn->close();
        if (forgetPassword)
            password_.Clear();
    }
}

// A lock-free check keeps the common case cheap. The flag is checked again under the statement
// lock because another thread may have settled it in the meantime.
void TOraSession::settleLostConnection()
{
    if (!connectionLost_->load())
        return;
    std::lock_guard exec(*execMutex_);
    if (*connectionLost_)
        closeLocked(false);
}

// Takes only stateMutex_, never the statement lock, so it can reach a statement that is running
// under that lock.
void TOraSession::Cancel()
{
    std::lock_guard lock(stateMutex_);
    if (conn_)
        conn_->cancel();
}

namespace {

// Every ":name" of the text needs a variable, as the client library checks
// before it sends a statement.
void checkAllBound(const std::string& text, const std::vector<db::DriverBind>& binds)
{
    // A name that appears twice is checked twice. The first unbound name throws ORA-01008.
    if (db::IsUnitDefinition(text))
        return;
    for (const auto& name : db::FindBindNames(text)) {
        bool bound = false;
        for (const auto& b : binds)
            bound = bound || db::SameName(b.name, name);
        if (!bound)
            throw EOraError::Make(1008, "not all variables bound");
    }
}

} // namespace

// A cancelled dialog (Connect returns false) becomes EAbort, which ShowError does not display.
void TOraSession::ensureConnected()
{
    if (Connected())
        return;
    if (!Connect())
        throw EAbort();
}

// Connecting and the bind check come before the statement lock is taken, so a connect dialog never
// holds the lock.
db::DriverResult TOraSession::Execute(const std::string& text, std::vector<db::DriverBind>& binds,
                                      const ResultConsumer& whileLocked)
{
    ensureConnected();
    checkAllBound(text, binds);
    std::lock_guard exec(*execMutex_);
    // A caller that reads rows while locked opens a cursor of its own.
    db::DriverResult result = runLocked(
        text, binds, whileLocked ? "another cursor was opened on the session" : "another statement ran on the session");
    if (whileLocked)
        whileLocked(result);
    result.cursor.reset();   // rows are read under the lock or not at all
    return result;
}

// lease_ is set only when there is a cursor. A statement without rows returns a lease with no
// cursor, and the session then keeps no lease. The state shares execMutex_ and connectionLost_, so
// a lease that outlives the session still locks a valid mutex.
db::CursorLease TOraSession::OpenCursor(const std::string& text, std::vector<db::DriverBind>& binds)
{
    ensureConnected();
    checkAllBound(text, binds);
    std::lock_guard exec(*execMutex_);
    db::DriverResult result = runLocked(text, binds, "another cursor was opened on the session");
    auto state = std::make_shared<db::LeaseState>();
    state->exec = execMutex_;
    state->connectionLost = connectionLost_;
    if (result.cursor) {
        state->columns = result.cursor->columns();
        state->cursor = std::move(result.cursor);
        lease_ = state;
    }
    state->result = std::move(result);
    return db::CursorLease(std::move(state));
}

// conn_ is reset only in closeLocked, which needs the statement lock the caller holds, so the
// pointer read here stays valid for the call.
db::DriverResult TOraSession::runLocked(const std::string& text, std::vector<db::DriverBind>& binds,
                                        const char* leaseClosedBecause)
{
    if (lease_) {
        lease_->Revoke(leaseClosedBecause);
        lease_.reset();
    }
    db::DriverSession* conn;
    {
        std::lock_guard lock(stateMutex_);
        conn = conn_.get();
    }
    if (!conn)
        throw EOraError::Make(3114, "not connected to ORACLE");

    // Observers get the masked text. Out binds are shown as NULL, because their values are not
    // sent.
    db::ObservedStatement observed{name_, db::MaskPasswords(text), {}};
    for (const auto& b : binds)
        observed.binds.push_back({b.name, b.direction, b.type,
                                  b.direction == TParamDirection::Out ? db::OraValue() : b.value});
    db::NotifyStatement(observed);

    // Unlike settleLostConnection, this path forgets the password.
    try {
        return conn->execute(text, binds);
    } catch (const EOraError& e) {
        // A connection gone stays gone: the session offers to connect again.
        if (db::IsConnectionLost(e.ErrorCode()))
            closeLocked(true);
        throw;
    }
}
