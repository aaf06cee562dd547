// translate_compare.cpp - comparisons of a column with a bind or a text
// literal, where the translator cannot know whether the column holds
// NUMBERs or text.
#include "sandbox/sql/number_codec.h"
#include "sandbox/sql/translator_impl.h"

namespace sandbox::sql {

// A NUMBER column holds blobs (number_codec.h), which SQLite sorts after
// every text, so `col < '10'` would compare the stored number with the
// text. Oracle reads the text as a NUMBER there (ORA-01722 when it spells
// none) and as text beside a text column. Each branch below is a plain range
// on the column, so an index on the column serves each one:
//   text rows:   col op b                           AND col < x''
//   number rows: col op ORA_RANGE_NUMBER(b)         AND col >= x''
//   bad text:    col >= ORA_NOT_NUMBER(b) AND ORA_BAD_NUMBER(b)
// ORA_NOT_NUMBER is NULL unless b is text that spells no number, so the last
// range is empty unless the column holds numbers that b cannot be compared
// with; ORA_BAD_NUMBER then raises ORA-01722 at the first of them. A literal
// that spells a number needs no such branch (and a CHECK constraint allows
// no function that is not deterministic).
std::string textOrNumberRange(const std::string& col, const std::vector<RangeBound>& bounds)
{
    std::string text, number, bad;
    for (const RangeBound& b : bounds) {
        text += col + " " + b.op + " " + b.value + " AND ";
        number += col + " " + b.op + " " + (b.convert ? "ORA_RANGE_NUMBER(" + b.value + ")" : b.value) + " AND ";
        if (b.checked)
            bad += " OR " + col + " >= ORA_NOT_NUMBER(" + b.value + ") AND ORA_BAD_NUMBER(" + b.value + ")";
    }
    return "(" + text + col + " < x'' OR " + number + col + " >= x''" + bad + ")";
}

// The items of `col IN (...)`: a bind or a text literal also as the NUMBER
// it spells, so that the list matches a number column and a text column
// alike, and SQLite still looks each item up in the column's index.
std::string Translator::inListOfTextOrNumber(Nodes items)
{
    std::string out;
    for (Nodes item : splitCommas(items)) {
        if (item.empty()) fail(936, "missing expression");
        std::string v = expr(item);
        bool spellsNumber = item.size() == 1 && item[0].tok.kind == Tok::String && Number::parse(item[0].tok.text);
        bool bind = item.size() == 1 && (item[0].tok.kind == Tok::Bind || (v.size() > 1 && v[0] == '?'));
        out += (out.empty() ? "" : ", ") + v;
        if (spellsNumber || bind) out += ", ORA_BIND_NUMBER(" + v + ")";
    }
    return "(" + out + ")";
}

} // namespace sandbox::sql
