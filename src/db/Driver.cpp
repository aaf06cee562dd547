// Driver: choosing the driver that serves a server name.
#include "db/Driver.h"

#include "db/SandboxDriver.h"
#include "db/oci/OciDriver.h"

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

} // namespace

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
    if (IsSandboxServer(server))
        return std::make_shared<SandboxDriver>();
    return std::make_shared<OciDriver>();
}

} // namespace db
