// CallStack: reading and parsing PRINT_BACKTRACE's listing.
#include "debugger/CallStack.h"

#include "db/OraSQL.h"

#include <algorithm>
#include <regex>

namespace {

const char* const BacktraceSQL =
    "DECLARE\n"
    "  l_listing VARCHAR2(32767);\n"
    "BEGIN\n"
    "  DBMS_DEBUG.PRINT_BACKTRACE(l_listing);\n"
    "  :listing := l_listing;\n"
    "END;";

} // namespace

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

std::vector<TStackFrame> ReadBacktrace(TOraSession& debuggerSession)
{
    TOraSQL statement(&debuggerSession);
    statement.SQL().SetText(BacktraceSQL);
    statement.Params().Clear();
    statement.Params().Add("listing", TParamDirection::Out, TOraDataType::String, 32767);
    statement.Execute();
    return ParseBacktrace(statement.ParamByName("listing").AsString());
}
