// regexp.cpp - Oracle regular expressions on PCRE2 (8-bit code units, UTF-8).
#include "sandbox/sql/regexp.h"

#include "sandbox/ora_error.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <list>
#include <memory>
#include <optional>
#include <utility>

namespace sandbox::sql {

namespace {

[[noreturn]] void badArgument() { throw OraError::make(1760, "illegal argument for function"); }

bool isMeta(char c)
{
    switch (c) {
    case '.': case '[': case ']': case '(': case ')': case '*': case '+': case '?': case '{': case '}':
    case '|': case '^': case '$': case '\\':
        return true;
    default: return false;
    }
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// A character of the pattern, as a literal PCRE2 reads back as itself.
std::string literal(std::string_view ch)
{
    if (ch.size() == 1 && (isMeta(ch[0]) || ch[0] == '-' || ch[0] == '#' || isSpace(ch[0])))
        return "\\" + std::string(ch);
    return std::string(ch);
}

// Bytes of the UTF-8 character starting at s[i].
size_t charLength(std::string_view s, size_t i)
{
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    return std::min(n, s.size() - i);
}

// The bracket expression starting at p[i] ('['); appends its PCRE2 form to
// `out` and returns the index past its ']'.
size_t bracket(std::string_view p, size_t i, std::string& out)
{
    out += '[';
    ++i;
    if (i < p.size() && p[i] == '^') {
        out += '^';
        ++i;
    }
    bool first = true;
    while (i < p.size()) {
        char c = p[i];
        if (c == ']' && !first) {
            out += ']';
            return i + 1;
        }
        first = false;
        if (c == '[' && i + 1 < p.size() && (p[i + 1] == ':' || p[i + 1] == '=' || p[i + 1] == '.')) {
            char kind = p[i + 1];
            size_t close = p.find(std::string{kind, ']'}, i + 2);
            if (close == std::string_view::npos) throw OraError::make(12726, "unmatched bracket in regular expression");
            std::string_view name = p.substr(i + 2, close - i - 2);
            if (kind == ':') {
                static const char* classes[] = {"alpha", "digit", "alnum", "upper", "lower", "space", "punct",
                                                "print", "graph", "cntrl", "xdigit", "blank"};
                bool known = false;
                for (const char* k : classes) known = known || name == k;
                if (!known) throw OraError::make(12729, "invalid character class in regular expression");
                out += "[:" + std::string(name) + ":]";
            } else {
                // An equivalence class or collating element of one character
                // stands for that character (no linguistic sort here).
                if (name.empty() || charLength(name, 0) != name.size())
                    throw OraError::make(kind == '=' ? 12730 : 12731,
                                         kind == '=' ? "invalid equivalence class in regular expression"
                                                     : "invalid collation class in regular expression");
                out += name == "]" || name == "\\" || name == "^" || name == "-" || name == "["
                           ? "\\" + std::string(name)
                           : std::string(name);
            }
            i = close + 2;
            continue;
        }
        if (c == '\\' || c == '[') {
            out += '\\';   // itself inside brackets
            out += c;
            ++i;
            continue;
        }
        size_t n = charLength(p, i);
        out.append(p.substr(i, n));
        i += n;
    }
    throw OraError::make(12726, "unmatched bracket in regular expression");
}

} // namespace

std::string translateRegexp(std::string_view p, bool dropWhitespace)
{
    std::string out;
    int depth = 0;
    for (size_t i = 0; i < p.size();) {
        char c = p[i];
        if (dropWhitespace && isSpace(c)) {
            ++i;
            continue;
        }
        if (c == '\\') {
            if (i + 1 >= p.size()) {
                out += "\\\\";   // a trailing backslash stands for itself
                ++i;
                continue;
            }
            size_t n = charLength(p, i + 1);
            std::string_view next = p.substr(i + 1, n);
            char d = next[0];
            if (std::string_view("dDwWsSAZz").find(d) != std::string_view::npos || (d >= '1' && d <= '9'))
                out += "\\" + std::string(next);
            else
                out += literal(next);   // \. is a dot; \t is a 't' (a backslash before the ordinary is ignored)
            i += 1 + n;
            continue;
        }
        if (c == '[') {
            i = bracket(p, i, out);
            continue;
        }
        if (c == '(') {
            ++depth;
            out += c;
            ++i;
            continue;
        }
        if (c == ')') {
            if (--depth < 0) throw OraError::make(12725, "unmatched parentheses in regular expression");
            out += c;
            ++i;
            continue;
        }
        if (c == '#' || (isSpace(c) && !dropWhitespace)) {
            out += literal(std::string_view(&p[i], 1));
            ++i;
            continue;
        }
        size_t n = charLength(p, i);
        out.append(p.substr(i, n));
        i += n;
    }
    if (depth != 0) throw OraError::make(12725, "unmatched parentheses in regular expression");
    return out;
}

namespace {

struct CodeDeleter {
    void operator()(pcre2_code* c) const { pcre2_code_free(c); }
};
struct DataDeleter {
    void operator()(pcre2_match_data* d) const { pcre2_match_data_free(d); }
};
using Code = std::shared_ptr<pcre2_code>;

uint32_t optionsOf(std::string_view params, bool& dropWhitespace)
{
    bool caseless = false, dotall = false, multiline = false;
    dropWhitespace = false;
    for (char c : params) {
        switch (c) {
        case 'i': caseless = true; break;
        case 'c': caseless = false; break;
        case 'n': dotall = true; break;
        case 'm': multiline = true; break;
        case 'x': dropWhitespace = true; break;
        default: badArgument();
        }
    }
    uint32_t o = PCRE2_UTF | PCRE2_UCP;
    if (caseless) o |= PCRE2_CASELESS;
    if (dotall) o |= PCRE2_DOTALL;
    if (multiline) o |= PCRE2_MULTILINE;
    else o |= PCRE2_DOLLAR_ENDONLY;
    return o;
}

Code compile(std::string_view pattern, std::string_view params)
{
    // A few patterns recur row after row: keep the last ones compiled.
    thread_local std::list<std::pair<std::string, Code>> cache;
    std::string key = std::string(params) + '\0' + std::string(pattern);
    for (auto it = cache.begin(); it != cache.end(); ++it)
        if (it->first == key) {
            cache.splice(cache.begin(), cache, it);
            return it->second;
        }
    bool dropWhitespace = false;
    uint32_t options = optionsOf(params, dropWhitespace);
    std::string translated = translateRegexp(pattern, dropWhitespace);
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated.data()), translated.size(), options,
                                     &error, &offset, nullptr);
    if (!code) {
        switch (error) {
        case PCRE2_ERROR_MISSING_CLOSING_PARENTHESIS:
        case PCRE2_ERROR_UNMATCHED_CLOSING_PARENTHESIS:
            throw OraError::make(12725, "unmatched parentheses in regular expression");
        case PCRE2_ERROR_MISSING_SQUARE_BRACKET:
            throw OraError::make(12726, "unmatched bracket in regular expression");
        case PCRE2_ERROR_BAD_SUBPATTERN_REFERENCE:
            throw OraError::make(12727, "invalid back reference in regular expression");
        case PCRE2_ERROR_CLASS_RANGE_ORDER:
            throw OraError::make(12728, "invalid range in regular expression");
        case PCRE2_ERROR_QUANTIFIER_OUT_OF_ORDER:
        case PCRE2_ERROR_QUANTIFIER_TOO_BIG:
            throw OraError::make(12732, "invalid interval value in regular expression");
        case PCRE2_ERROR_PATTERN_TOO_LARGE:
            throw OraError::make(12733, "regular expression too long");
        default:
            throw OraError::make(12722, "regular expression internal error");
        }
    }
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);   // faster when available; plain matching otherwise
    Code c(code, CodeDeleter());
    cache.emplace_front(std::move(key), c);
    if (cache.size() > 32) cache.pop_back();
    return c;
}

// One match: byte offsets of the whole match and its groups (unset: -1).
struct Match {
    std::vector<std::pair<long, long>> groups;
};

// The `occurrence`-th match (1-based) at or after byte `start`.
std::optional<Match> find(const Code& code, const std::string& s, size_t start, int64_t occurrence)
{
    std::unique_ptr<pcre2_match_data, DataDeleter> data(pcre2_match_data_create_from_pattern(code.get(), nullptr));
    // A pattern that backtracks without end is stopped, not left to hang the session.
    thread_local std::unique_ptr<pcre2_match_context, void (*)(pcre2_match_context*)> limits = [] {
        pcre2_match_context* c = pcre2_match_context_create(nullptr);
        pcre2_set_match_limit(c, 5000000);
        pcre2_set_depth_limit(c, 100000);
        return std::unique_ptr<pcre2_match_context, void (*)(pcre2_match_context*)>(c, pcre2_match_context_free);
    }();
    size_t at = start;
    uint32_t flags = 0;
    for (int64_t k = 1;; ++k) {
        if (at > s.size()) return std::nullopt;
        int rc = pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(s.data()), s.size(), at, flags, data.get(),
                             limits.get());
        if (rc == PCRE2_ERROR_NOMATCH) return std::nullopt;
        if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT)
            throw OraError::make(12722, "regular expression internal error (the match takes too many steps)");
        if (rc < 0) throw OraError::make(12722, "regular expression internal error");
        PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data.get());
        if (k == occurrence) {
            Match m;
            uint32_t n = pcre2_get_ovector_count(data.get());
            for (uint32_t g = 0; g < n; ++g)
                m.groups.emplace_back(ov[2 * g] == PCRE2_UNSET ? -1 : static_cast<long>(ov[2 * g]),
                                      ov[2 * g + 1] == PCRE2_UNSET ? -1 : static_cast<long>(ov[2 * g + 1]));
            return m;
        }
        // The next search starts after this match; after an empty match one
        // character further, so that it cannot match there again.
        size_t end = ov[1];
        if (end == ov[0]) {
            if (end >= s.size()) return std::nullopt;
            at = end + charLength(s, end);
        } else {
            at = end;
        }
    }
}

// Byte offset of the 1-based character position `pos` (past the end: size).
size_t byteOffset(const std::string& s, int64_t pos)
{
    size_t i = 0;
    for (int64_t k = 1; k < pos && i < s.size(); ++k) i += charLength(s, i);
    return std::min(i, s.size());
}

int64_t charPosition(const std::string& s, size_t byte)
{
    int64_t n = 1;
    for (size_t i = 0; i < byte && i < s.size(); i += charLength(s, i)) ++n;
    return n;
}

// A numeric argument as an integer, within Oracle's bounds for it.
int64_t intArg(const Value& v, int64_t min)
{
    std::optional<Number> n = v.toNumber();
    if (!n) badArgument();
    std::optional<int64_t> i = n->trunc(0).toInt64();
    int64_t x = i ? *i : (n->isNegative() ? INT64_MIN : INT64_MAX);
    if (x < min) throw OraError::make(1428, "argument '" + n->toString() + "' is out of range");
    return x;
}

void needArgs(const std::vector<Value>& a, size_t lo, size_t hi)
{
    if (a.size() < lo || a.size() > hi) throw OraError::make(909, "invalid number of arguments");
}

std::string params(const std::vector<Value>& a, size_t i) { return i < a.size() ? a[i].toText() : std::string(); }

} // namespace

Value regexpLike(const std::vector<Value>& a)
{
    needArgs(a, 2, 3);
    std::string p = params(a, 2);
    if (a[0].isNull() || a[1].isNull()) {
        bool unused;
        optionsOf(p, unused);
        return {};
    }
    Code code = compile(a[1].toText(), p);
    return Value::boolean(find(code, a[0].toText(), 0, 1).has_value());
}

Value regexpSubstr(const std::vector<Value>& a)
{
    needArgs(a, 2, 6);
    // A NULL match parameter means the defaults; any other NULL, a NULL result.
    for (size_t i = 0; i < a.size(); ++i)
        if (i != 4 && a[i].isNull()) return {};
    int64_t pos = a.size() > 2 ? intArg(a[2], 1) : 1;
    int64_t occ = a.size() > 3 ? intArg(a[3], 1) : 1;
    int64_t sub = a.size() > 5 ? intArg(a[5], 0) : 0;
    if (sub > 9) throw OraError::make(1428, "argument '" + std::to_string(sub) + "' is out of range");
    std::string s = a[0].toText();
    Code code = compile(a[1].toText(), params(a, 4));
    std::optional<Match> m = find(code, s, byteOffset(s, pos), occ);
    if (!m || static_cast<size_t>(sub) >= m->groups.size()) return {};
    auto [b, e] = m->groups[static_cast<size_t>(sub)];
    if (b < 0) return {};
    return Value::string(s.substr(static_cast<size_t>(b), static_cast<size_t>(e - b)));
}

Value regexpInstr(const std::vector<Value>& a)
{
    needArgs(a, 2, 7);
    int64_t pos = a.size() > 2 && !a[2].isNull() ? intArg(a[2], 1) : 1;
    int64_t occ = a.size() > 3 && !a[3].isNull() ? intArg(a[3], 1) : 1;
    int64_t after = a.size() > 4 && !a[4].isNull() ? intArg(a[4], 0) : 0;
    int64_t sub = a.size() > 6 && !a[6].isNull() ? intArg(a[6], 0) : 0;
    if (after > 1) throw OraError::make(1428, "argument '" + std::to_string(after) + "' is out of range");
    if (a[0].isNull() || a[1].isNull()) return {};
    for (size_t i = 2; i < a.size(); ++i)
        if (i != 5 && a[i].isNull()) return {};
    std::string s = a[0].toText();
    Code code = compile(a[1].toText(), params(a, 5));
    std::optional<Match> m = find(code, s, byteOffset(s, pos), occ);
    if (!m || static_cast<size_t>(sub) >= m->groups.size() || m->groups[static_cast<size_t>(sub)].first < 0)
        return Value::integer(0);
    auto [b, e] = m->groups[static_cast<size_t>(sub)];
    return Value::integer(charPosition(s, static_cast<size_t>(after ? e : b)));
}

Value regexpCount(const std::vector<Value>& a)
{
    needArgs(a, 2, 4);
    int64_t pos = a.size() > 2 && !a[2].isNull() ? intArg(a[2], 1) : 1;
    if (a[0].isNull() || a[1].isNull() || (a.size() > 2 && a[2].isNull())) return {};
    std::string s = a[0].toText();
    Code code = compile(a[1].toText(), params(a, 3));
    int64_t n = 0;
    size_t start = byteOffset(s, pos);
    while (std::optional<Match> m = find(code, s, start, 1)) {
        ++n;
        size_t b = static_cast<size_t>(m->groups[0].first), e = static_cast<size_t>(m->groups[0].second);
        if (e == b) {
            if (e >= s.size()) break;
            start = e + charLength(s, e);
        } else {
            start = e;
        }
    }
    return Value::integer(n);
}

namespace {

// Oracle's replacement text for one match: \1 .. \9 are its groups, \\ a
// backslash; everything else stands for itself.
void appendReplacement(std::string& out, const std::string& r, const std::string& s, const Match& m)
{
    for (size_t i = 0; i < r.size(); ++i) {
        if (r[i] == '\\' && i + 1 < r.size() && r[i + 1] >= '0' && r[i + 1] <= '9') {
            size_t g = static_cast<size_t>(r[i + 1] - '0');
            if (g < m.groups.size() && m.groups[g].first >= 0)
                out.append(s, static_cast<size_t>(m.groups[g].first),
                           static_cast<size_t>(m.groups[g].second - m.groups[g].first));
            ++i;
        } else if (r[i] == '\\' && i + 1 < r.size() && r[i + 1] == '\\') {
            out += '\\';
            ++i;
        } else {
            out += r[i];
        }
    }
}

} // namespace

Value regexpReplace(const std::vector<Value>& a)
{
    needArgs(a, 2, 6);
    if (a[0].isNull()) return {};
    if ((a.size() > 3 && a[3].isNull()) || (a.size() > 4 && a[4].isNull())) return {};
    int64_t pos = a.size() > 3 ? intArg(a[3], 1) : 1;
    int64_t occ = a.size() > 4 ? intArg(a[4], 0) : 0;
    std::string s = a[0].toText();
    if (a[1].isNull()) return Value::string(s);   // no pattern: the source as it is
    std::string replacement = a.size() > 2 ? a[2].toText() : std::string();
    Code code = compile(a[1].toText(), params(a, 5));
    // Replace in the part from `pos` on; occurrence 0 replaces every match.
    size_t at = byteOffset(s, pos);
    std::string out = s.substr(0, at);
    int64_t k = 0;
    while (at <= s.size()) {
        std::optional<Match> m = find(code, s, at, 1);
        if (!m) break;
        ++k;
        size_t b = static_cast<size_t>(m->groups[0].first), e = static_cast<size_t>(m->groups[0].second);
        out.append(s, at, b - at);
        if (occ == 0 || k == occ) appendReplacement(out, replacement, s, *m);
        else out.append(s, b, e - b);
        at = e;
        if (e == b) {
            // After an empty match the next character is kept and skipped.
            if (e >= s.size()) break;
            size_t n = charLength(s, e);
            out.append(s, e, n);
            at = e + n;
        }
        if (occ != 0 && k >= occ) break;
    }
    if (at < s.size()) out.append(s, at, std::string::npos);
    return Value::string(out);
}

} // namespace sandbox::sql
