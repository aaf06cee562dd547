// OciSession: logon, logoff and cancel over OCI's explicit handles, so that
// the server handle can be broken from another thread.
#include "db/oci/OciSession.h"

#include "db/oci/OciDriver.h"

#include <cstring>

namespace db::oci {
namespace {

// Overwrites a secret so it does not linger in freed memory.
void wipe(std::string& s)
{
    volatile char* p = s.data();
    for (size_t i = 0; i < s.size(); ++i)
        p[i] = 0;
    s.clear();
}

template <class H>
void alloc(const OciApi& api, OCIEnv* env, H*& handle, ub4 type)
{
    void* h = nullptr;
    if (api.HandleAlloc(env, &h, type, 0, nullptr) != OCI_SUCCESS || !h)
        throw EOraError(ClientMissingCode, "The Oracle client library could not allocate a handle (out of memory?)");
    handle = static_cast<H*>(h);
}

} // namespace

EOraError ErrorFrom(const OciApi& api, OCIError* err, sword rc)
{
    if (rc == OCI_INVALID_HANDLE)
        return EOraError(ClientMissingCode, "The Oracle client library rejected a handle (OCI_INVALID_HANDLE)");
    OraText buf[OCI_ERROR_MAXMSG_SIZE2] = {};
    sb4 code = 0;
    if (api.ErrorGet(err, 1, nullptr, &code, buf, sizeof buf, OCI_HTYPE_ERROR) != OCI_SUCCESS)
        return EOraError(ClientMissingCode, "The Oracle client library reported an error without a message (code " +
                                                std::to_string(rc) + ")");
    std::string text(reinterpret_cast<const char*>(buf));
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return EOraError(code, text);
}

OciSession::OciSession(std::shared_ptr<OciClient> client) : client_(std::move(client))
{
    alloc(api(), client_->env, err_, OCI_HTYPE_ERROR);
    alloc(api(), client_->env, breakErr_, OCI_HTYPE_ERROR);
}

OciSession::~OciSession()
{
    close();
    if (breakErr_)
        api().HandleFree(breakErr_, OCI_HTYPE_ERROR);
    if (err_)
        api().HandleFree(err_, OCI_HTYPE_ERROR);
}

void OciSession::check(sword rc) const
{
    if (rc != OCI_SUCCESS && rc != OCI_SUCCESS_WITH_INFO)
        throw ErrorFrom(api(), err_, rc);
}

void OciSession::logon(const std::string& user, std::string password, const std::string& server)
{
    struct Wipe {
        std::string& s;
        ~Wipe() { wipe(s); }
    } wipeOnExit{password};
    const OciApi& a = api();
    OCIEnv* env = client_->env;
    alloc(a, env, srv_, OCI_HTYPE_SERVER);
    alloc(a, env, svc_, OCI_HTYPE_SVCCTX);
    alloc(a, env, ses_, OCI_HTYPE_SESSION);
    try {
        check(a.ServerAttach(srv_, err_, reinterpret_cast<const OraText*>(server.data()),
                             static_cast<sb4>(server.size()), OCI_DEFAULT));
        attached_ = true;
        check(a.AttrSet(svc_, OCI_HTYPE_SVCCTX, srv_, 0, OCI_ATTR_SERVER, err_));
        check(a.AttrSet(ses_, OCI_HTYPE_SESSION, const_cast<char*>(user.data()), static_cast<ub4>(user.size()),
                        OCI_ATTR_USERNAME, err_));
        check(a.AttrSet(ses_, OCI_HTYPE_SESSION, password.data(), static_cast<ub4>(password.size()),
                        OCI_ATTR_PASSWORD, err_));
        sword rc = a.SessionBegin(svc_, err_, ses_, OCI_CRED_RDBMS, OCI_DEFAULT);
        // The library keeps its own copy; ours goes now, whatever happened.
        wipe(password);
        check(rc);
        begun_ = true;
        check(a.AttrSet(svc_, OCI_HTYPE_SVCCTX, ses_, 0, OCI_ATTR_SESSION, err_));
    } catch (...) {
        close();
        throw;
    }
}

void OciSession::cancel()
{
    std::lock_guard lock(breakMutex_);
    if (begun_ && busy_)
        api().Break(svc_, breakErr_);
}

void OciSession::close()
{
    std::lock_guard lock(breakMutex_);
    const OciApi& a = api();
    if (begun_)
        a.SessionEnd(svc_, err_, ses_, OCI_DEFAULT);   // logoff commits, as Oracle clients do
    if (attached_)
        a.ServerDetach(srv_, err_, OCI_DEFAULT);
    begun_ = attached_ = false;
    freeHandles();
}

void OciSession::freeHandles()
{
    const OciApi& a = api();
    if (ses_)
        a.HandleFree(ses_, OCI_HTYPE_SESSION);
    if (svc_)
        a.HandleFree(svc_, OCI_HTYPE_SVCCTX);
    if (srv_)
        a.HandleFree(srv_, OCI_HTYPE_SERVER);
    ses_ = nullptr;
    svc_ = nullptr;
    srv_ = nullptr;
}

} // namespace db::oci

namespace db {

std::unique_ptr<DriverSession> OciDriver::connect(const std::string& user, const std::string& password,
                                                  const std::string& server)
{
    auto session = std::make_unique<oci::OciSession>(oci::LoadClient());
    session->logon(user, password, server);
    return session;
}

} // namespace db
