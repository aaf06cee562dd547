// StandIn: a stand-in for the Oracle client library (libclntsh.so), built for
// tests. It exports the OCI functions the driver and other OCI clients call,
// with OCI's documented semantics, and serves them from the embedded sandbox
// server in the same process: every connect string it can resolve reaches
// one server (in memory, or the SQLite file named by $TARNEL_STANDIN_DATABASE).
//
// Connect strings: an Easy Connect "host[:port]/service", a "(DESCRIPTION=...)"
// or an alias of the tnsnames.ora that $TNS_ADMIN or $ORACLE_HOME points to;
// anything else is ORA-12154, as with a real client.
//
// Not served: array DML, PL/SQL index-by binds, more than one open
// cursor per session, pools (OCISessionGet), LOB and object functions.
#pragma once

#include "db/oci/OciApi.h"
#include "sandbox/server.h"

#include <memory>
#include <string>
#include <vector>

namespace standin {

using namespace db::oci;

inline constexpr ub4 kMagic = 0x4F434953;   // marks our handles, so bad pointers are refused

struct Env;

struct Handle {
    Handle(ub4 t, Env* e) : type(t), env(e) {}
    virtual ~Handle() { magic = 0; }
    ub4 magic = kMagic;
    ub4 type;
    Env* env;
};

// The last error of the calls made with this handle.
struct Error : Handle {
    using Handle::Handle;
    sb4 code = 0;
    std::string text;   // "ORA-nnnnn: ..." without the trailing newline
    void clear() { code = 0; text.clear(); }
    sword fail(int code, const std::string& message);   // records it, returns OCI_ERROR
};

struct Env : Handle {
    Env() : Handle(OCI_HTYPE_ENV, this), error(OCI_HTYPE_ERROR, this) {}
    Error error;   // errors of the environment itself
};

struct Session;

struct Server : Handle {
    using Handle::Handle;
    std::shared_ptr<sandbox::Server> server;
    Session* active = nullptr;   // what OCIBreak on the server handle interrupts
};

struct Session : Handle {
    using Handle::Handle;
    ~Session() override;
    std::string user, password;
    std::unique_ptr<sandbox::Session> session;
    unsigned generation = 0;     // of the connections when it logged on
    bool dropReported = false;
};

struct SvcCtx : Handle {
    using Handle::Handle;
    Server* server = nullptr;
    Session* session = nullptr;
};

// A bind or define: where OCI reads and writes one value (or an array of them).
struct Slot : Handle {
    using Handle::Handle;
    std::string name;          // binds: upper case, without the colon
    ub4 position = 0;          // defines: 1-based
    void* value = nullptr;
    sb8 size = 0;
    ub2 dty = 0;
    sb2* ind = nullptr;
    ub2* len2 = nullptr;
    ub4* len4 = nullptr;
    ub2* rcode = nullptr;
};

struct Param : Handle {
    using Handle::Handle;
    sandbox::Column column;
};

struct Stmt : Handle {
    using Handle::Handle;
    SvcCtx* svc = nullptr;
    std::string text;
    ub2 stmtType = 0;
    std::vector<std::unique_ptr<Slot>> binds;
    std::vector<std::unique_ptr<Slot>> defines;
    std::unique_ptr<sandbox::Cursor> cursor;
    std::vector<sandbox::Column> columns;
    bool executed = false;
    ub8 rowCount = 0;
    ub4 rowsFetched = 0;
};

// The handle `p` points to when it is one of ours of type `type`.
template <class T>
T* as(const void* p, ub4 type)
{
    auto* h = static_cast<Handle*>(const_cast<void*>(p));
    if (!h || h->magic != kMagic || h->type != type)
        return nullptr;
    return static_cast<T*>(h);
}

inline Error* errorOf(OCIError* e)
{
    Error* err = as<Error>(e, OCI_HTYPE_ERROR);
    if (err)
        err->clear();
    return err;
}

// Tests cut every connection open at the time (TarnelStandInDropConnections,
// exported beside the OCI functions). A cut session's next call fails with
// ORA-03113, the ones after it with ORA-03114, as a real client reports a
// connection the server end dropped. Returns OCI_SUCCESS for a live session.
unsigned ConnectionGeneration();
sword CheckNotDropped(Session& ses, Error& err);

// The OCI statement type of a text, from its first word.
ub2 StatementType(const std::string& text);

// The sandbox server that `dblink` names; ORA-12154 when it names none.
std::shared_ptr<sandbox::Server> ResolveServer(const std::string& dblink, Error& err);

// Values between OCI buffers and the sandbox. ReadValue throws
// sandbox::OraError for a buffer it cannot read; WriteValue returns 0, or
// the ORA- code of a truncation (1406, the value is still delivered in part),
// a NULL without indicator (1405) or a failed conversion.
sandbox::Value ReadValue(const Slot& s, size_t row);
int WriteValue(const Slot& s, size_t row, const sandbox::Value& v);
sandbox::BindType BindTypeOf(ub2 dty);

} // namespace standin
