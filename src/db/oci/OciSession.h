// OciSession: one logged-on OCI connection: its server, service context,
// session and error handles, the statements run on it and its cancel.
#pragma once

#include "db/Driver.h"
#include "db/OraError.h"
#include "db/oci/OciLibrary.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace db::oci {

// The error an OCI call left in `err` as EOraError ("ORA-nnnnn: text").
EOraError ErrorFrom(const OciApi& api, OCIError* err, sword rc);

class OciSession : public DriverSession {
public:
    explicit OciSession(std::shared_ptr<OciClient> client);
    ~OciSession() override;

    // Attaches to `server` and begins the session. The password is cleared
    // from every buffer of ours once the server has it.
    void logon(const std::string& user, std::string password, const std::string& server);

    DriverResult execute(const std::string& text, std::vector<DriverBind>& binds) override;
    void cancel() override;
    void close() override;

    const OciApi& api() const { return client_->api; }
    OCIError* err() const { return err_; }
    OCISvcCtx* svc() const { return svc_; }
    // Throws the call's error unless it succeeded (with or without info).
    void check(sword rc) const;

    // Marks a round trip in progress: cancel breaks only a running call, as
    // a break sent to an idle connection could stop the next one instead.
    class ServerCall {
    public:
        explicit ServerCall(const OciSession& s) : busy_(s.busy_) { busy_ = true; }
        ~ServerCall() { busy_ = false; }
        ServerCall(const ServerCall&) = delete;
        ServerCall& operator=(const ServerCall&) = delete;

    private:
        std::atomic<bool>& busy_;
    };

private:
    void freeHandles();

    std::shared_ptr<OciClient> client_;
    OCIError* err_ = nullptr;
    OCIError* breakErr_ = nullptr;   // cancel runs on another thread
    OCIServer* srv_ = nullptr;
    OCISvcCtx* svc_ = nullptr;
    OCISession* ses_ = nullptr;
    bool attached_ = false, begun_ = false;
    std::mutex breakMutex_;          // cancel against close
    mutable std::atomic<bool> busy_{false};
};

} // namespace db::oci
