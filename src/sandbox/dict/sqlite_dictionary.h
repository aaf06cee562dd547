// sqlite_dictionary.h - the Dictionary the PL/SQL engine stores units in,
// kept in the SYS tables behind ALL_OBJECTS, ALL_SOURCE, ALL_ARGUMENTS and
// ALL_ERRORS, on the connection of one session.
#pragma once

#include "sandbox/engine.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace sandbox {
class SessionImpl;
}

namespace sandbox::dict {

class SqliteDictionary : public Dictionary {
public:
    explicit SqliteDictionary(SessionImpl& session) : session_(session) {}

    std::optional<ObjectInfo> findObject(const std::string& owner, const std::string& name,
                                         const std::string& type) override;
    std::vector<ObjectInfo> objectsNamed(const std::string& owner, const std::string& name) override;
    ObjectInfo storeUnit(const std::string& owner, const std::string& name, const std::string& type,
                         const std::vector<std::string>& sourceLines, const std::vector<ArgumentRow>& arguments,
                         const std::vector<ErrorRow>& errors) override;
    void setCompileResult(const std::string& owner, const std::string& name, const std::string& type,
                          const std::vector<ErrorRow>& errors) override;
    bool recordRecompile(const std::string& owner, const std::string& name, const std::string& type,
                         const std::vector<ErrorRow>& errors) override;
    void setStatus(int64_t objectId, bool valid) override;
    void dropObject(const std::string& owner, const std::string& name, const std::string& type) override;
    std::vector<std::string> sourceLines(const std::string& owner, const std::string& name,
                                         const std::string& type) override;
    bool userExists(const std::string& user) override;
    std::vector<ObjectInfo> objectsOfType(const std::string& type) override;
    void setTypeAttributes(const std::string& owner, const std::string& name,
                           const std::vector<std::pair<std::string, std::string>>& attributes) override;
    void setDependencies(const std::string& owner, const std::string& name, const std::string& type,
                         const std::vector<std::string>& referenced) override;
    void setTriggerEnabled(const std::string& owner, const std::string& name, bool enabled) override;
    bool triggerEnabled(const std::string& owner, const std::string& name) override;

    // Helpers for the session's own DDL (inside SessionImpl::runDdl).
    // Adds an ALL_OBJECTS row; ORA-00955 when the name is taken in its namespace.
    int64_t addObject(const std::string& owner, const std::string& name, const std::string& type);
    void removeObject(int64_t objectId);
    void touchObject(int64_t objectId);
    // Throws ORA-01918 when the user does not exist.
    void requireUser(const std::string& user);

private:
    static std::string disabledKey(const std::string& owner, const std::string& name);
    // Where SYS.PROPS$ keeps a type's attributes ("TYPE$<object id>.<attribute>")
    // and a unit's references ("DEP$<object id>.<n>" -> "OWNER.NAME").
    static std::string typeKeyPrefix(int64_t objectId);
    static std::string dependencyKeyPrefix(int64_t objectId);
    // Replaces the SYS.PROPS$ rows under `prefix` with `rows` (keys after the prefix).
    void replaceProps(const std::string& prefix, const std::vector<std::pair<std::string, std::string>>& rows);
    void writeErrors(int64_t objectId, const std::vector<ErrorRow>& errors);
    sqlite3* db() const;

    SessionImpl& session_;
    sqlite3* bookkeeping_ = nullptr;   // the connection recordRecompile writes on, while it runs
};

} // namespace sandbox::dict
