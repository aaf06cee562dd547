// Attaching to the sandbox server, sessions, transactions and breaks.
#include "StandIn.h"

#include "db/TnsNames.h"
#include "db/OraParam.h"
#include "sandbox/boot/sandbox.h"
#include "sandbox/ora_error.h"

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <type_traits>
#include <utility>

using namespace standin;

namespace standin {
namespace {

bool isAlias(const std::string& name)
{
    auto path = db::TnsNamesPath();
    if (!path)
        return false;
    std::ifstream in(*path);
    std::stringstream text;
    text << in.rdbuf();
    for (const auto& alias : db::ParseTnsAliases(text.str()))
        if (db::SameName(alias, name))
            return true;
    return false;
}

} // namespace

std::shared_ptr<sandbox::Server> ResolveServer(const std::string& dblink, Error& err)
{
    std::string link = dblink;
    while (!link.empty() && std::isspace(static_cast<unsigned char>(link.back())))
        link.pop_back();
    const bool resolved = link.empty() || link.find('/') != std::string::npos || link.front() == '(' ||
                          isAlias(link);
    if (!resolved) {
        err.fail(12154, "ORA-12154: TNS:could not resolve the connect identifier specified");
        return nullptr;
    }
    // One server per database file for the whole process, as every client
    // of one database sees the same data; it lives until the process ends.
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<sandbox::Server>> servers;
    const char* file = std::getenv("TARNEL_STANDIN_DATABASE");
    std::string path = file ? file : "";
    std::lock_guard lock(mutex);
    auto& slot = servers[path];
    if (!slot)
        slot = sandbox::openSandbox(path);
    return slot;
}

ub2 StatementType(const std::string& text)
{
    size_t i = 0;
    for (;;) {
        while (i < text.size() && (std::isspace(static_cast<unsigned char>(text[i])) || text[i] == '('))
            ++i;
        if (text.compare(i, 2, "--") == 0) {
            i = text.find('\n', i);
            if (i == std::string::npos)
                return 0;
        } else if (text.compare(i, 2, "/*") == 0) {
            i = text.find("*/", i);
            if (i == std::string::npos)
                return 0;
            i += 2;
        } else {
            break;
        }
    }
    std::string word;
    while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])))
        word += static_cast<char>(std::toupper(static_cast<unsigned char>(text[i++])));
    static const std::map<std::string, ub2> types = {
        {"SELECT", OCI_STMT_SELECT}, {"WITH", OCI_STMT_SELECT},   {"UPDATE", OCI_STMT_UPDATE},
        {"DELETE", OCI_STMT_DELETE}, {"INSERT", OCI_STMT_INSERT}, {"CREATE", OCI_STMT_CREATE},
        {"DROP", OCI_STMT_DROP},     {"ALTER", OCI_STMT_ALTER},   {"BEGIN", OCI_STMT_BEGIN},
        {"DECLARE", OCI_STMT_DECLARE}, {"CALL", OCI_STMT_CALL},   {"EXPLAIN", 15},
        {"MERGE", OCI_STMT_MERGE},   {"ROLLBACK", OCI_STMT_ROLLBACK}, {"COMMIT", OCI_STMT_COMMIT},
    };
    auto it = types.find(word);
    return it == types.end() ? 0 : it->second;
}

std::atomic<unsigned> generation{0};

unsigned ConnectionGeneration()
{
    return generation.load();
}

sword CheckNotDropped(Session& ses, Error& err)
{
    if (ses.generation == generation.load())
        return OCI_SUCCESS;
    if (std::exchange(ses.dropReported, true))
        return err.fail(3114, "ORA-03114: not connected to ORACLE");
    return err.fail(3113, "ORA-03113: end-of-file on communication channel");
}

} // namespace standin

namespace {

Session* sessionOf(void* hndlp)
{
    if (auto* svc = as<SvcCtx>(hndlp, OCI_HTYPE_SVCCTX))
        return svc->session;
    if (auto* srv = as<Server>(hndlp, OCI_HTYPE_SERVER))
        return srv->active;
    return nullptr;
}

// Runs `text` on the service context's session; null only checks that
// there is one.
sword runOn(OCISvcCtx* svchp, OCIError* errhp, const char* text)
{
    Error* err = errorOf(errhp);
    auto* svc = as<SvcCtx>(svchp, OCI_HTYPE_SVCCTX);
    if (!err || !svc)
        return OCI_INVALID_HANDLE;
    if (!svc->session || !svc->session->session)
        return err->fail(3114, "ORA-03114: not connected to ORACLE");
    if (sword rc = CheckNotDropped(*svc->session, *err); rc != OCI_SUCCESS)
        return rc;
    if (!text)
        return OCI_SUCCESS;
    try {
        std::vector<sandbox::BindVar> none;
        svc->session->session->execute(text, none);
        return OCI_SUCCESS;
    } catch (const sandbox::OraError& e) {
        return err->fail(e.code(), e.what());
    }
}

} // namespace

extern "C" {

sword OCIServerAttach(OCIServer* srvhp, OCIError* errhp, const OraText* dblink, sb4 dblink_len, ub4)
{
    Error* err = errorOf(errhp);
    auto* srv = as<Server>(srvhp, OCI_HTYPE_SERVER);
    if (!err || !srv)
        return OCI_INVALID_HANDLE;
    std::string link;
    if (dblink)
        link.assign(reinterpret_cast<const char*>(dblink),
                    dblink_len < 0 ? std::strlen(reinterpret_cast<const char*>(dblink)) : size_t(dblink_len));
    srv->server = ResolveServer(link, *err);
    return srv->server ? OCI_SUCCESS : OCI_ERROR;
}

sword OCIServerDetach(OCIServer* srvhp, OCIError* errhp, ub4)
{
    auto* srv = as<Server>(srvhp, OCI_HTYPE_SERVER);
    if (!errorOf(errhp) || !srv)
        return OCI_INVALID_HANDLE;
    srv->server.reset();
    srv->active = nullptr;
    return OCI_SUCCESS;
}

sword OCISessionBegin(OCISvcCtx* svchp, OCIError* errhp, OCISession* usrhp, ub4 credt, ub4)
{
    Error* err = errorOf(errhp);
    auto* svc = as<SvcCtx>(svchp, OCI_HTYPE_SVCCTX);
    auto* ses = as<Session>(usrhp, OCI_HTYPE_SESSION);
    if (!err || !svc || !ses)
        return OCI_INVALID_HANDLE;
    if (!svc->server || !svc->server->server)
        return err->fail(3114, "ORA-03114: not connected to ORACLE");
    if (credt != OCI_CRED_RDBMS)
        return err->fail(1017, "ORA-01017: invalid username/password; logon denied");
    sword rc = OCI_SUCCESS;
    try {
        ses->session = svc->server->server->logon(ses->user, ses->password);
        ses->generation = ConnectionGeneration();
        ses->dropReported = false;
        svc->session = ses;
        svc->server->active = ses;
    } catch (const sandbox::OraError& e) {
        rc = err->fail(e.code(), e.what());
    }
    // The server has checked it; no copy stays behind.
    std::fill(ses->password.begin(), ses->password.end(), '\0');
    ses->password.clear();
    return rc;
}

sword OCISessionEnd(OCISvcCtx* svchp, OCIError* errhp, OCISession* usrhp, ub4)
{
    auto* svc = as<SvcCtx>(svchp, OCI_HTYPE_SVCCTX);
    Session* ses = usrhp ? as<Session>(usrhp, OCI_HTYPE_SESSION) : svc ? svc->session : nullptr;
    if (!errorOf(errhp) || !svc || !ses)
        return OCI_INVALID_HANDLE;
    if (svc->server && svc->server->active == ses)
        svc->server->active = nullptr;
    ses->session.reset();   // logoff keeps the session's work, as Oracle's does
    if (svc->session == ses)
        svc->session = nullptr;
    return OCI_SUCCESS;
}

sword OCITransCommit(OCISvcCtx* svchp, OCIError* errhp, ub4)
{
    return runOn(svchp, errhp, "COMMIT");
}

sword OCITransRollback(OCISvcCtx* svchp, OCIError* errhp, ub4)
{
    return runOn(svchp, errhp, "ROLLBACK");
}

sword OCIBreak(void* hndlp, OCIError* errhp)
{
    Session* ses = sessionOf(hndlp);
    if (!errorOf(errhp))
        return OCI_INVALID_HANDLE;
    if (ses && ses->session)
        ses->session->cancel();
    return OCI_SUCCESS;
}

sword OCIReset(void* hndlp, OCIError* errhp)
{
    if (!errorOf(errhp) || (!as<SvcCtx>(hndlp, OCI_HTYPE_SVCCTX) && !as<Server>(hndlp, OCI_HTYPE_SERVER)))
        return OCI_INVALID_HANDLE;
    return OCI_SUCCESS;
}

sword OCIPing(OCISvcCtx* svchp, OCIError* errhp, ub4)
{
    return runOn(svchp, errhp, nullptr);
}

sword OCIServerVersion(void* hndlp, OCIError* errhp, OraText* bufp, ub4 bufsz, ub1)
{
    if (!errorOf(errhp) || !hndlp || !bufp || bufsz == 0)
        return OCI_INVALID_HANDLE;
    const char banner[] = "Oracle Database 19c Enterprise Edition Release 19.0.0.0.0 - Production\n"
                          "Version 19.3.0.0.0 (Tarnel sandbox)";
    size_t n = std::min<size_t>(sizeof banner - 1, bufsz - 1);
    std::memcpy(bufp, banner, n);
    bufp[n] = 0;
    return OCI_SUCCESS;
}

sword OCIServerRelease(void* hndlp, OCIError* errhp, OraText* bufp, ub4 bufsz, ub1 hndltype, ub4* version)
{
    sword rc = OCIServerVersion(hndlp, errhp, bufp, bufsz, hndltype);
    if (rc == OCI_SUCCESS && version)
        *version = (19u << 24) | (3u << 20);
    return rc;
}

// Test-only: cuts every connection open now (see CheckNotDropped).
void TarnelStandInDropConnections()
{
    standin::generation.fetch_add(1);
}

} // extern "C"

static_assert(std::is_same_v<decltype(&OCIServerAttach), OCIServerAttach_t>);
static_assert(std::is_same_v<decltype(&OCIServerDetach), OCIServerDetach_t>);
static_assert(std::is_same_v<decltype(&OCISessionBegin), OCISessionBegin_t>);
static_assert(std::is_same_v<decltype(&OCISessionEnd), OCISessionEnd_t>);
static_assert(std::is_same_v<decltype(&OCITransCommit), OCITransCommit_t>);
static_assert(std::is_same_v<decltype(&OCIBreak), OCIBreak_t>);
static_assert(std::is_same_v<decltype(&OCIReset), OCIReset_t>);
