// OciDriver: the driver for real Oracle servers, through the Oracle client
// library (OCI) loaded at run time. A server name is what OCIServerAttach
// takes: a tnsnames.ora alias, an Easy Connect "host[:port]/service" or a
// full "(DESCRIPTION=...)".
#pragma once

#include "db/Driver.h"

namespace db {

class OciDriver : public Driver {
public:
    // Throws EOraError: the server's error (ORA-01017, ORA-12154, ...), or
    // the missing-client message when the library cannot be loaded.
    std::unique_ptr<DriverSession> connect(const std::string& user, const std::string& password,
                                           const std::string& server) override;
};

} // namespace db
