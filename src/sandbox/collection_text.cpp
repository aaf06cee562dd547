// collection_text.cpp - writing and reading the text form of a collection.
#include "sandbox/collection_text.h"

#include "sandbox/sql/formats.h"

#include <cctype>

namespace sandbox {

namespace {

// Upper-case hex digits, two per byte, as RAW's text form writes them.
std::optional<std::string> hexBytes(std::string_view hex)
{
    auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1; };
    if (hex.empty() || hex.size() % 2)
        return std::nullopt;
    std::string out;
    for (size_t k = 0; k < hex.size(); k += 2) {
        int hi = digit(hex[k]), lo = digit(hex[k + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

// A quoted string at t[i] ('it''s'); advances i past it.
std::optional<std::string> quoted(std::string_view t, size_t& i)
{
    if (i >= t.size() || t[i] != '\'')
        return std::nullopt;
    std::string out;
    for (++i; i < t.size(); ++i) {
        if (t[i] != '\'') {
            out += t[i];
        } else if (i + 1 < t.size() && t[i + 1] == '\'') {
            out += '\'';
            ++i;
        } else {
            ++i;
            return out;
        }
    }
    return std::nullopt;
}

} // namespace

std::string collectionText(const std::string& typeName, const std::vector<Value>& elements)
{
    std::string out = typeName + "(";
    for (size_t k = 0; k < elements.size(); ++k) {
        if (k)
            out += ", ";
        const Value& v = elements[k];
        switch (v.kind()) {
        case Value::Kind::Null: out += "NULL"; break;
        case Value::Kind::Number: out += v.asNumber().toString(); break;
        case Value::Kind::Date: out += "DATE '" + sql::storedDate(v.asDate()) + "'"; break;
        case Value::Kind::Raw: out += "HEXTORAW('" + v.toText() + "')"; break;
        default: {
            out += '\'';
            for (char c : v.toText()) {
                out += c;
                if (c == '\'')
                    out += '\'';
            }
            out += '\'';
            break;
        }
        }
    }
    return out + ")";
}

std::optional<std::vector<Value>> collectionElements(std::string_view t)
{
    size_t i = t.find('(');
    if (i == std::string_view::npos || i == 0 || t.back() != ')')
        return std::nullopt;
    for (size_t k = 0; k < i; ++k) {
        unsigned char c = static_cast<unsigned char>(t[k]);
        if (!std::isalnum(c) && c != '_' && c != '$' && c != '#' && c != '.' && c != '"' && c < 0x80)
            return std::nullopt;
    }
    ++i;
    std::vector<Value> out;
    if (i < t.size() && t[i] == ')')
        return i + 1 == t.size() ? std::optional(out) : std::nullopt;
    for (;;) {
        if (t.substr(i, 4) == "NULL") {
            out.emplace_back();
            i += 4;
        } else if (t[i] == '\'') {
            auto s = quoted(t, i);
            if (!s)
                return std::nullopt;
            out.push_back(Value::string(std::move(*s)));
        } else if (t.substr(i, 9) == "HEXTORAW(") {
            i += 9;
            auto s = quoted(t, i);
            auto bytes = s ? hexBytes(*s) : std::nullopt;
            if (!bytes || i >= t.size() || t[i] != ')')
                return std::nullopt;
            ++i;
            out.push_back(Value::raw(std::move(*bytes)));
        } else if (t.substr(i, 5) == "DATE ") {
            i += 5;
            auto s = quoted(t, i);
            auto d = s && s->size() == 19 ? sql::parseStoredDate(*s) : std::nullopt;
            if (!d)
                return std::nullopt;
            out.push_back(Value::date(*d));
        } else {
            size_t end = t.find_first_of(",)", i);
            if (end == std::string_view::npos)
                return std::nullopt;
            auto n = Number::parse(t.substr(i, end - i));
            if (!n)
                return std::nullopt;
            out.push_back(Value::number(*n));
            i = end;
        }
        if (i + 1 == t.size() && t[i] == ')')
            return out;
        if (t.substr(i, 2) != ", ")
            return std::nullopt;
        i += 2;
    }
}

} // namespace sandbox
