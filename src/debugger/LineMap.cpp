// LineMap: the executable-line bitmap into a tab's run state.
#include "debugger/LineMap.h"

#include "debugger/uTarnelDebugger.h"

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

void DecodeLineMap(TSampleDebugger& debugger, int maxLine, const std::string& lineMap)
{
    debugger.ResetExecutableLines(maxLine);
    for (std::size_t k = 0; 2 * k + 1 < lineMap.size(); ++k) {
        const int high = HexDigit(lineMap[2 * k]);
        const int low = HexDigit(lineMap[2 * k + 1]);
        if (high < 0 || low < 0)
            throw EConvertError("'" + lineMap.substr(2 * k, 2) + "' is not a valid hexadecimal value");
        const int byte = high * 16 + low;
        for (int b = 7; b >= 0; --b) {
            const long line = 8L * static_cast<long>(k) + b;
            if ((byte & (1 << b)) && line <= maxLine && line < static_cast<long>(debugger.ExecutableLines.size()))
                debugger.ExecutableLines[static_cast<std::size_t>(line)] = true;
        }
    }
}
