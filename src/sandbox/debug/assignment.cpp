// assignment.cpp - reading SET_VALUE's assignment statement.
#include "sandbox/debug/assignment.h"

#include "sandbox/plsql/lexer.h"

#include <vector>

namespace sandbox::debug {

std::optional<Assignment> parseAssignment(const std::string& text)
{
    using plsql::Tok;
    std::vector<plsql::Token> t = plsql::tokenize(text);
    size_t op = 0;
    while (t[op].kind != Tok::End && !t[op].isOp(":="))
        ++op;
    if (op == 0 || t[op].kind == Tok::End)
        return std::nullopt;
    if (t[0].kind != Tok::Ident && t[0].kind != Tok::Quoted)
        return std::nullopt;
    for (size_t i = 0; i < op; ++i)
        if (t[i].kind == Tok::Bad || t[i].kind == Tok::Bind)
            return std::nullopt;
    Assignment a;
    a.target = text.substr(t[0].begin, t[op - 1].end - t[0].begin);
    size_t i = op + 1;
    using Kind = plsql::DebugLiteral::Kind;
    std::string sign;
    if (t[i].isOp("-") || t[i].isOp("+"))
        sign = t[i++].text;
    if (t[i].kind == Tok::Number) {
        a.value = {Kind::Number, (sign == "-" ? "-" : "") + t[i].text};
    } else if (!sign.empty()) {
        return std::nullopt;
    } else if (t[i].kind == Tok::String) {
        a.value = {Kind::String, t[i].text};
    } else if (t[i].isWord("NULL")) {
        a.value = {Kind::Null, {}};
    } else if (t[i].isWord("TRUE") || t[i].isWord("FALSE")) {
        a.value = {Kind::Boolean, t[i].text};
    } else {
        return std::nullopt;   // not a scalar literal
    }
    ++i;
    if (t[i].isOp(";"))
        ++i;
    if (t[i].kind != Tok::End)
        return std::nullopt;
    return a;
}

} // namespace sandbox::debug
