// OciLibrary: dlopen of the client library, dlsym of the functions the driver
// calls, and the environment handle every session of the process shares.
#include "db/oci/OciLibrary.h"

#include "db/OraError.h"
#include "db/oci/OciTesting.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <vector>

namespace db::oci {
namespace {

// The unversioned name first (Instant Client and full installs provide it),
// then the versioned files of releases whose zips lacked that link.
const char* const kLibraryNames[] = {
    "libclntsh.so", "libclntsh.so.23.1", "libclntsh.so.21.1", "libclntsh.so.20.1", "libclntsh.so.19.1",
    "libclntsh.so.18.1", "libclntsh.so.12.1", "libclntsh.so.11.1",
};

struct LoaderState {
    std::mutex mutex;
    std::shared_ptr<OciClient> client;
    std::optional<std::string> testPath;
};

LoaderState& state()
{
    static LoaderState s;
    return s;
}

// "No such file" says nothing the message does not already say; any other
// loader error (a missing libaio, a wrong architecture) is what the user
// needs to see.
bool isNotFound(const std::string& error)
{
    return error.find("No such file") != std::string::npos;
}

void* openFirst(const std::vector<std::string>& candidates, std::string& path, std::string& detail)
{
    for (const auto& name : candidates) {
        if (void* h = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            path = name;
            return h;
        }
        const char* err = dlerror();
        std::string text = err ? err : name + ": cannot be loaded";
        if (detail.empty() || (isNotFound(detail) && !isNotFound(text)))
            detail = text;
    }
    return nullptr;
}

template <class F>
void resolve(void* handle, const char* name, F& fn, std::vector<std::string>& missing)
{
    fn = reinterpret_cast<F>(dlsym(handle, name));
    if (!fn)
        missing.push_back(name);
}

// Resolves every function; a library too old to have one is unusable.
void resolveAll(OciClient& c)
{
    std::vector<std::string> missing;
    OciApi& a = c.api;
    resolve(c.handle, "OCIEnvNlsCreate", a.EnvNlsCreate, missing);
    resolve(c.handle, "OCIHandleAlloc", a.HandleAlloc, missing);
    resolve(c.handle, "OCIHandleFree", a.HandleFree, missing);
    resolve(c.handle, "OCIDescriptorFree", a.DescriptorFree, missing);
    resolve(c.handle, "OCIServerAttach", a.ServerAttach, missing);
    resolve(c.handle, "OCIServerDetach", a.ServerDetach, missing);
    resolve(c.handle, "OCISessionBegin", a.SessionBegin, missing);
    resolve(c.handle, "OCISessionEnd", a.SessionEnd, missing);
    resolve(c.handle, "OCIAttrSet", a.AttrSet, missing);
    resolve(c.handle, "OCIAttrGet", a.AttrGet, missing);
    resolve(c.handle, "OCIStmtPrepare2", a.StmtPrepare2, missing);
    resolve(c.handle, "OCIStmtRelease", a.StmtRelease, missing);
    resolve(c.handle, "OCIBindByName", a.BindByName, missing);
    resolve(c.handle, "OCIStmtExecute", a.StmtExecute, missing);
    resolve(c.handle, "OCIDefineByPos", a.DefineByPos, missing);
    resolve(c.handle, "OCIStmtFetch2", a.StmtFetch2, missing);
    resolve(c.handle, "OCIParamGet", a.ParamGet, missing);
    resolve(c.handle, "OCIErrorGet", a.ErrorGet, missing);
    resolve(c.handle, "OCITransCommit", a.TransCommit, missing);
    resolve(c.handle, "OCITransRollback", a.TransRollback, missing);
    resolve(c.handle, "OCIBreak", a.Break, missing);
    resolve(c.handle, "OCIReset", a.Reset, missing);
    if (missing.empty())
        return;
    std::string names;
    for (const auto& m : missing)
        names += (names.empty() ? "" : ", ") + m;
    throw EOraError(ClientMissingCode,
                    "The Oracle client library " + c.path + " lacks " + names +
                        ": it is older than the release 11.2 this program needs.\n"
                        "Install a current Oracle Instant Client (Basic or Basic Light) and set "
                        "LD_LIBRARY_PATH to its directory.");
}

void createEnvironment(OciClient& c)
{
    OCIEnv* env = nullptr;
    sword rc = c.api.EnvNlsCreate(&env, OCI_THREADED, nullptr, nullptr, nullptr, nullptr, 0, nullptr, AL32UTF8,
                                  AL32UTF8);
    if (rc == OCI_SUCCESS || rc == OCI_SUCCESS_WITH_INFO) {
        c.env = env;
        return;
    }
    std::string text = "ORA-?????: the Oracle client environment could not be created";
    sb4 code = 0;
    if (env) {
        OraText buf[OCI_ERROR_MAXMSG_SIZE2] = {};
        if (c.api.ErrorGet(env, 1, nullptr, &code, buf, sizeof buf, OCI_HTYPE_ENV) == OCI_SUCCESS)
            text = reinterpret_cast<const char*>(buf);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    throw EOraError(code ? code : ClientMissingCode, text);
}

std::shared_ptr<OciClient> load(const std::optional<std::string>& testPath)
{
    std::vector<std::string> candidates;
    if (testPath) {
        candidates.push_back(*testPath);
    } else {
        for (const char* name : kLibraryNames)
            candidates.emplace_back(name);
        if (const char* home = std::getenv("ORACLE_HOME"); home && *home)
            for (const char* name : kLibraryNames)
                candidates.push_back(std::string(home) + "/lib/" + name);
    }
    auto client = std::make_shared<OciClient>();
    std::string detail;
    client->handle = openFirst(candidates, client->path, detail);
    if (!client->handle)
        throw EOraError(ClientMissingCode, MissingClientMessage(detail));
    resolveAll(*client);
    createEnvironment(*client);
    return client;
}

} // namespace

std::string MissingClientMessage(const std::string& detail)
{
    return "The Oracle client library (libclntsh.so) could not be loaded, so only the server \"sandbox\" "
           "can be reached.\n"
           "Install Oracle Instant Client (Basic or Basic Light) and set LD_LIBRARY_PATH to its directory, "
           "or set ORACLE_HOME to an Oracle client installation (its lib folder is searched).\n"
           "(" + detail + ")";
}

std::shared_ptr<OciClient> LoadClient()
{
    LoaderState& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.client)
        s.client = load(s.testPath);   // a failure is retried on the next connect
    return s.client;
}

void SetClientLibraryForTests(const std::string& path)
{
    LoaderState& s = state();
    std::lock_guard lock(s.mutex);
    s.testPath = path;
    s.client.reset();
}

} // namespace db::oci
