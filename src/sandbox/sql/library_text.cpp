// library_text.cpp - the character functions of library.h: SUBSTR, INSTR,
// LENGTH, UPPER, LOWER, INITCAP, the trims and pads, REPLACE, TRANSLATE,
// CONCAT, CHR, ASCII. Lengths and positions count characters of UTF-8 text.
#include "sandbox/sql/library.h"

#include "sandbox/ora_error.h"
#include "sandbox/sql/lexer.h"
#include "sandbox/sql/library_support.h"

#include <algorithm>
#include <cctype>

namespace sandbox::sql {

Value fnSubstr(const Args& a)
{
    need(a, 2, 3);
    if (anyNull(a)) return {};
    std::string s = text(a[0]);
    auto cs = charStarts(s);
    long len = static_cast<long>(cs.size()) - 1;
    long pos = toInt(a[1]);
    if (pos == 0) pos = 1;
    if (pos < 0) pos = len + pos + 1;
    if (pos < 1 || pos > len) return {};
    long count = a.size() == 3 ? toInt(a[2]) : len;
    if (count < 1) return {};
    long endc = std::min(len, pos - 1 + count);
    return str(s.substr(cs[static_cast<size_t>(pos - 1)], cs[static_cast<size_t>(endc)] - cs[static_cast<size_t>(pos - 1)]));
}

Value fnInstr(const Args& a)
{
    need(a, 2, 4);
    if (anyNull(a)) return {};
    std::string s = text(a[0]), sub = text(a[1]);
    auto cs = charStarts(s);
    long len = static_cast<long>(cs.size()) - 1;
    long pos = a.size() >= 3 ? toInt(a[2]) : 1;
    long occ = a.size() == 4 ? toInt(a[3]) : 1;
    if (occ < 1) throw OraError::make(1428, "argument '" + std::to_string(occ) + "' is out of range");
    if (pos == 0) return Value::integer(0);
    std::vector<long> hits;
    for (long c = 0; c < len; ++c)
        if (s.compare(cs[static_cast<size_t>(c)], sub.size(), sub) == 0) hits.push_back(c + 1);
    if (pos > 0) {
        long seen = 0;
        for (long h : hits)
            if (h >= pos && ++seen == occ) return Value::integer(h);
    } else {
        long start = len + pos + 1, seen = 0;
        for (auto it = hits.rbegin(); it != hits.rend(); ++it)
            if (*it <= start && ++seen == occ) return Value::integer(*it);
    }
    return Value::integer(0);
}

Value fnLength(const Args& a)
{
    need(a, 1, 1);
    if (anyNull(a)) return {};
    return Value::integer(static_cast<int64_t>(charStarts(text(a[0])).size() - 1));
}

Value fnUpper(const Args& a)
{
    need(a, 1, 1);
    if (anyNull(a)) return {};
    return str(upper(text(a[0])));
}

Value fnLower(const Args& a)
{
    need(a, 1, 1);
    if (anyNull(a)) return {};
    std::string s = text(a[0]);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return str(s);
}

Value fnInitcap(const Args& a)
{
    need(a, 1, 1);
    if (anyNull(a)) return {};
    std::string s = text(a[0]);
    bool start = true;
    for (char& c : s) {
        bool alnum = std::isalnum(static_cast<unsigned char>(c));
        if (alnum) c = static_cast<char>(start ? std::toupper(static_cast<unsigned char>(c)) : std::tolower(static_cast<unsigned char>(c)));
        start = !alnum;
    }
    return str(s);
}

static std::string trimSide(std::string s, const std::string& set, bool left, bool right)
{
    bool ascii = std::all_of(set.begin(), set.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        // An ASCII byte is never part of a longer UTF-8 character.
        if (left) {
            size_t b = s.find_first_not_of(set);
            s = b == std::string::npos ? "" : s.substr(b);
        }
        if (right) {
            size_t e = s.find_last_not_of(set);
            s = e == std::string::npos ? "" : s.substr(0, e + 1);
        }
        return s;
    }
    // Whole characters only: a byte of a multi-byte character is no member.
    auto setStarts = charStarts(set);
    auto member = [&](std::string_view c) {
        for (size_t k = 0; k + 1 < setStarts.size(); ++k)
            if (std::string_view(set).substr(setStarts[k], setStarts[k + 1] - setStarts[k]) == c) return true;
        return false;
    };
    auto cs = charStarts(s);
    size_t first = 0, last = cs.size() - 1;   // characters [first, last)
    auto at = [&](size_t k) { return std::string_view(s).substr(cs[k], cs[k + 1] - cs[k]); };
    if (left)
        while (first < last && member(at(first))) ++first;
    if (right)
        while (last > first && member(at(last - 1))) --last;
    return s.substr(cs[first], cs[last] - cs[first]);
}

Value fnLtrim(const Args& a)
{
    need(a, 1, 2);
    if (anyNull(a)) return {};
    return str(trimSide(text(a[0]), a.size() == 2 ? text(a[1]) : " ", true, false));
}

Value fnRtrim(const Args& a)
{
    need(a, 1, 2);
    if (anyNull(a)) return {};
    return str(trimSide(text(a[0]), a.size() == 2 ? text(a[1]) : " ", false, true));
}

Value fnTrim(const Args& a)
{
    if (a.size() == 1) return a[0].isNull() ? Value() : str(trimSide(text(a[0]), " ", true, true));
    need(a, 3, 3);
    if (anyNull(a)) return {};
    std::string mode = text(a[0]), ch = text(a[1]);
    if (charStarts(ch).size() != 2) throw OraError::make(30001, "trim set should have only one character");
    return str(trimSide(text(a[2]), ch, mode != "T", mode != "L"));
}

static Value padImpl(const Args& a, bool left)
{
    need(a, 2, 3);
    if (anyNull(a)) return {};
    std::string s = text(a[0]);
    long width = toInt(a[1]);
    std::string p = a.size() == 3 ? text(a[2]) : " ";
    if (width <= 0) return {};
    // VARCHAR2's limit: nobody gets a gigabyte of padding.
    if (width > 32767) throw OraError::make(1489, "result of string concatenation is too long");
    auto cs = charStarts(s);
    long len = static_cast<long>(cs.size()) - 1;
    if (len >= width) return str(s.substr(0, cs[static_cast<size_t>(width)]));
    std::string fill;
    auto pcs = charStarts(p);
    long plen = static_cast<long>(pcs.size()) - 1;
    for (long k = 0; k < width - len; ++k) {
        size_t c = static_cast<size_t>(k % plen);
        fill += p.substr(pcs[c], pcs[c + 1] - pcs[c]);
    }
    return str(left ? fill + s : s + fill);
}

Value fnLpad(const Args& a) { return padImpl(a, true); }
Value fnRpad(const Args& a) { return padImpl(a, false); }

Value fnReplace(const Args& a)
{
    need(a, 2, 3);
    if (a[0].isNull()) return {};
    std::string s = text(a[0]), from = text(a[1]), to = a.size() == 3 ? text(a[2]) : "";
    if (from.empty()) return str(s);
    std::string r;
    size_t i = 0;
    for (;;) {
        size_t k = s.find(from, i);
        if (k == std::string::npos) break;
        r += s.substr(i, k - i) + to;
        i = k + from.size();
    }
    r += s.substr(i);
    return str(r);
}

Value fnConcat(const Args& a)
{
    need(a, 2, 2);
    return str(text(a[0]) + text(a[1]));
}

Value fnChr(const Args& a)
{
    need(a, 1, 1);
    if (anyNull(a)) return {};
    int c = toInt(a[0]);
    if (c < 0 || c > 0x10FFFF) return {};
    std::string s;
    appendUtf8(s, static_cast<uint32_t>(c));
    return str(s);
}

Value fnAscii(const Args& a)
{
    need(a, 1, 1);
    if (anyNull(a)) return {};
    std::string s = text(a[0]);
    return Value::integer(static_cast<unsigned char>(s[0]));
}


// TRANSLATE(s, from, to): each character of `from` becomes the one at the
// same place in `to`, or goes when `to` is shorter.
Value fnTranslate(const Args& a)
{
    need(a, 3, 3);
    if (anyNull(a)) return {};
    std::string s = text(a[0]), from = text(a[1]), to = text(a[2]), out;
    auto fs = charStarts(from), ts = charStarts(to), ss = charStarts(s);
    auto charAt = [](const std::string& t, const std::vector<size_t>& cs, size_t k) {
        return t.substr(cs[k], cs[k + 1] - cs[k]);
    };
    for (size_t k = 0; k + 1 < ss.size(); ++k) {
        std::string c = charAt(s, ss, k);
        size_t hit = 0;
        while (hit + 1 < fs.size() && charAt(from, fs, hit) != c) ++hit;
        if (hit + 1 == fs.size()) out += c;
        else if (hit + 1 < ts.size()) out += charAt(to, ts, hit);
    }
    return str(out);
}

} // namespace sandbox::sql
