// LineMap: decoding of DBMS_DEBUG.GET_LINE_MAP's bitmap, as the line-map
// statement returns it: hexadecimal text, two digits per byte (high half
// first); bit b of byte k set means line 8k+b is executable.
#pragma once

#include <stdexcept>
#include <string>

class TSampleDebugger;

// Raised for a pair of characters that is not a hexadecimal number.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// ResetExecutableLines(maxLine), then marks the lines of the bitmap. A single
// last character is ignored; bits above maxLine are ignored. Throws
// EConvertError at the first bad pair, keeping the lines marked before it.
void DecodeLineMap(TSampleDebugger& debugger, int maxLine, const std::string& lineMap);
