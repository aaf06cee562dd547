// GetValue: reading one value of the stopped program by name through
// DBMS_DEBUG.GET_VALUE on the debugger session (frame 0: the current frame).
// The name may reach into records and collections ("REC.FIELD", "TAB(3)").
//
// Thread use: any thread; the session serialises the statements.
#pragma once

#include <functional>
#include <memory>
#include <string>

class TOraSession;
class TOraSQL;

// What GET_VALUE answered: the status (0 success) and, on success, the text.
struct TValueRead {
    int Status = 0;
    std::string Text;
};

// Reads a name; the expression evaluator and the pages take this form.
using TValueSource = std::function<TValueRead(const std::string& name)>;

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
    TValueRead Read(const std::string& name);
    // Read as a TValueSource (valid while the reader lives).
    TValueSource Source()
    {
        return [this](const std::string& name) { return Read(name); };
    }

private:
    std::unique_ptr<TOraSQL> statement_;
};
