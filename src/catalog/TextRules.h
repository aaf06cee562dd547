// TextRules: how the system trims and upper-cases text it compares: blanks
// and control characters (codes 0 to 32) are trimmed; only the letters a to
// z change case (other bytes, UTF-8 included, stay as they are).
#pragma once

#include <string>
#include <string_view>

inline bool IsBlankOrControl(char c)
{
    return static_cast<unsigned char>(c) <= 0x20;
}

inline std::string_view TrimRightBlanks(std::string_view s)
{
    while (!s.empty() && IsBlankOrControl(s.back()))
        s.remove_suffix(1);
    return s;
}

inline std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && IsBlankOrControl(s.front()))
        s.remove_prefix(1);
    return TrimRightBlanks(s);
}

inline std::string UpperAscii(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}
