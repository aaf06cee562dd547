// CallStack: reading and parsing PRINT_BACKTRACE's listing.
#include "debugger/CallStack.h"

#include "db/OraError.h"
#include "db/OraSQL.h"

#include <algorithm>
#include <regex>

namespace {

const char* const ListingSQL =
    "DECLARE\n"
    "  l_listing VARCHAR2(32767);\n"
    "BEGIN\n"
    "  DBMS_DEBUG.PRINT_BACKTRACE(l_listing);\n"
    "  :listing := l_listing;\n"
    "END;";

// The table form, newest frame first, each frame as four fields ended by a
// double quote (index, owner, name, line): no name can hold a double quote.
// Past about 8,000 characters the older frames are left out, so that the
// text fits its bind whatever the names' characters.
const char* const TableSQL =
    "DECLARE\n"
    "  l_frames DBMS_DEBUG.BACKTRACE_TABLE;\n"
    "  l_text VARCHAR2(32767);\n"
    "  i BINARY_INTEGER;\n"
    "BEGIN\n"
    "  DBMS_DEBUG.PRINT_BACKTRACE(l_frames);\n"
    "  i := l_frames.LAST;\n"
    "  WHILE i IS NOT NULL LOOP\n"
    "    EXIT WHEN NVL(LENGTH(l_text), 0) > 8000;\n"
    "    l_text := l_text || i || '\"' || l_frames(i).OWNER || '\"' || l_frames(i).NAME || '\"' ||\n"
    "              l_frames(i).LINE# || '\"';\n"
    "    i := l_frames.PRIOR(i);\n"
    "  END LOOP;\n"
    "  :frames := l_text;\n"
    "END;";

int WholeNumber(const std::string& text)
{
    try {
        return text.empty() ? 0 : std::stoi(text);
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace

std::vector<TStackFrame> ParseBacktraceFields(const std::string& fields)
{
    std::vector<std::string> parts;
    for (std::size_t start = 0; start < fields.size();) {
        const std::size_t end = fields.find('"', start);
        if (end == std::string::npos)
            break;   // an unfinished field: the text was cut
        parts.push_back(fields.substr(start, end - start));
        start = end + 1;
    }
    std::vector<TStackFrame> frames;
    for (std::size_t i = 0; i + 4 <= parts.size(); i += 4) {
        TStackFrame frame;
        frame.Number = WholeNumber(parts[i]);
        frame.Owner = parts[i + 1];
        frame.Name = parts[i + 2];
        frame.Line = WholeNumber(parts[i + 3]);
        if (frame.Name.empty())
            frame.Owner.clear();
        frame.Text = std::to_string(frame.Number) + ": " +
                     (frame.Name.empty() ? std::string("anonymous block") : frame.Owner + "." + frame.Name) +
                     " line " + std::to_string(frame.Line);
        frames.push_back(std::move(frame));
    }
    std::stable_sort(frames.begin(), frames.end(),
                     [](const TStackFrame& a, const TStackFrame& b) { return a.Number > b.Number; });
    if (!frames.empty() && frames.back().Number > 1) {
        TStackFrame older;
        older.Text = "(" + std::to_string(frames.back().Number - 1) + " older frames not shown)";
        frames.push_back(std::move(older));
    }
    return frames;
}

std::vector<TStackFrame> ParseBacktrace(const std::string& listing)
{
    // "3: DEMO.FACTORIAL line 5" or "1: anonymous block line 1".
    static const std::regex frameLine(R"re(^\s*(\d+)\s*:\s*(.*?)\s+line\s+(\d+)\s*$)re", std::regex::icase);
    static const std::regex unitName(R"re(^"?([A-Za-z0-9_$#]+)"?\."?([A-Za-z0-9_$#]+)"?$)re");
    std::vector<TStackFrame> frames;
    std::size_t start = 0;
    while (start < listing.size()) {
        std::size_t end = listing.find('\n', start);
        if (end == std::string::npos)
            end = listing.size();
        std::string line = listing.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        TStackFrame frame;
        frame.Text = line;
        std::smatch m;
        if (std::regex_match(line, m, frameLine)) {
            frame.Number = std::stoi(m[1].str());
            frame.Line = std::stoi(m[3].str());
            const std::string unit = m[2].str();
            std::smatch u;
            if (std::regex_match(unit, u, unitName)) {
                frame.Owner = u[1].str();
                frame.Name = u[2].str();
            }
        }
        frames.push_back(std::move(frame));
    }
    // Newest first: by the server's numbers when every line had one, else
    // the listing is taken as oldest first, as the server numbers it.
    const bool numbered = std::all_of(frames.begin(), frames.end(), [](const TStackFrame& f) { return f.Number > 0; });
    if (numbered)
        std::stable_sort(frames.begin(), frames.end(),
                         [](const TStackFrame& a, const TStackFrame& b) { return a.Number > b.Number; });
    else
        std::reverse(frames.begin(), frames.end());
    return frames;
}

std::vector<TStackFrame> ReadBacktrace(TOraSession& debuggerSession, bool* tableForm)
{
    TOraSQL statement(&debuggerSession);
    if (!tableForm || *tableForm) {
        statement.SQL().SetText(TableSQL);
        statement.Params().Clear();
        statement.Params().Add("frames", TParamDirection::Out, TOraDataType::String, 32767);
        try {
            statement.Execute();
            return ParseBacktraceFields(statement.ParamByName("frames").AsString());
        } catch (const EOraError& e) {
            // A server without the table form refuses the block when it
            // compiles it (ORA-06550); anything else is a real failure.
            if (e.ErrorCode() != 6550)
                throw;
            if (tableForm)
                *tableForm = false;
        }
    }
    statement.SQL().SetText(ListingSQL);
    statement.Params().Clear();
    statement.Params().Add("listing", TParamDirection::Out, TOraDataType::String, 32767);
    statement.Execute();
    return ParseBacktrace(statement.ParamByName("listing").AsString());
}
