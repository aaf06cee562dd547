// GetValue: reading one value of the stopped program by name through
// DBMS_DEBUG.GET_VALUE on the debugger session (frame 0: the current frame).
// The name may reach into records and collections ("REC.FIELD", "TAB(3)").
//
// Thread use: any thread; the session serialises the statements.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TOraSession;
class TOraSQL;

// What GET_VALUE answered: the status (0 success) and, on success, the text.
struct TValueRead {
    int Status = 0;
    std::string Text;
};

// Reads a name; the expression evaluator and the pages take this form.
using TValueSource = std::function<TValueRead(const std::string& name)>;
// The indexes of a collection in order (at most a limit); nullopt when the
// server cannot list them (the caller then probes).
using TIndexSource = std::function<std::optional<std::vector<long long>>(const std::string& name)>;

// Where a name is read: the current frame (no package), or a package's
// variables (GET_VALUE's program_info overload).
struct TValueScope {
    std::string Owner;
    std::string Package;
};

// GET_VALUE statuses the client acts on.
inline constexpr int StatusNoSuchObject = 3;    // error_no_such_object
inline constexpr int StatusIndexedTable = 18;   // error_indexed_table
inline constexpr int StatusNullValue = 32;      // error_nullvalue

// What a GET_VALUE status other than success means, as the pages show it.
std::string GetValueStatusText(int status);

// One prepared GET_VALUE statement, executed once per name.
class TValueReader {
public:
    explicit TValueReader(TOraSession& debuggerSession);
    ~TValueReader();
    TValueReader(const TValueReader&) = delete;
    TValueReader& operator=(const TValueReader&) = delete;

    // Throws EOraError.
    TValueRead Read(const std::string& name, const TValueScope& scope = {});
    // GET_INDEXES: up to `limit` indexes; nullopt for a status other than
    // success. Throws EOraError.
    std::optional<std::vector<long long>> Indexes(const std::string& name, const TValueScope& scope, int limit);
    // As sources (valid while the reader lives).
    TValueSource Source(TValueScope scope = {})
    {
        return [this, scope](const std::string& name) { return Read(name, scope); };
    }
    TIndexSource IndexSource(TValueScope scope, int limit)
    {
        return [this, scope, limit](const std::string& name) { return Indexes(name, scope, limit); };
    }

private:
    TOraSession& session_;
    std::unique_ptr<TOraSQL> statement_, packageStatement_, indexStatement_;
};
