// Driver: choosing the driver that serves a server name.
#include "db/Driver.h"

#include "db/OraError.h"
#include "db/oci/OciDriver.h"

#include <atomic>
#include <cctype>

namespace db {
namespace {

bool startsWithNoCase(const std::string& s, const char* prefix)
{
    size_t i = 0;
    for (; prefix[i]; ++i)
        if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i])
            return false;
    return true;
}

std::atomic<std::shared_ptr<Driver> (*)()> sandboxFactory{nullptr};

} // namespace

void RegisterSandboxDriver(std::shared_ptr<Driver> (*make)())
{
    sandboxFactory = make;
}

bool IsSandboxServer(const std::string& server)
{
    if (server.empty())
        return true;
    if (!startsWithNoCase(server, "sandbox"))
        return false;
    return server.size() == 7 || server[7] == ':';
}

std::shared_ptr<Driver> DriverForServer(const std::string& server)
{
    if (IsSandboxServer(server)) {
        if (auto make = sandboxFactory.load())
            return make();
        throw EOraError::Make(12154, "TNS:could not resolve the connect identifier specified "
                                     "(this program was built without the embedded sandbox server)");
    }
    return std::make_shared<OciDriver>();
}

} // namespace db
