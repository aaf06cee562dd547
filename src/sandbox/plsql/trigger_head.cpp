// trigger_head.cpp - reads the head of CREATE TRIGGER with the PL/SQL lexer.
#include "sandbox/plsql/trigger_head.h"

#include "sandbox/plsql/lexer.h"

namespace sandbox::plsql {

namespace {

class HeadReader {
public:
    explicit HeadReader(std::string_view src) : src_(src), toks_(tokenize(src)) {}

    TriggerHead read()
    {
        TriggerHead h;
        try {
            readInto(h);
        } catch (const CompileError& e) {
            h.error = e;
        }
        return h;
    }

private:
    const Token& cur() const { return toks_[i_]; }
    const Token& peek() const { return toks_[i_ + 1 < toks_.size() ? i_ + 1 : i_]; }
    void next()
    {
        if (i_ + 1 < toks_.size())
            ++i_;
    }
    bool accept(std::string_view word)
    {
        if (!cur().isWord(word))
            return false;
        next();
        return true;
    }
    [[noreturn]] void syntax(const std::string& expecting) const
    {
        throw CompileError{cur().line, cur().col,
                           "PLS-00103: Encountered the symbol \"" + tokenDisplay(cur()) +
                               "\" when expecting one of the following:\n\n   " + expecting + "\n",
                           103};
    }
    [[noreturn]] void restriction(const std::string& what) const
    {
        throw CompileError{cur().line, cur().col, "PLS-00999: implementation restriction (may be temporary) " + what,
                           999};
    }
    std::string name()
    {
        if (cur().kind != Tok::Ident && cur().kind != Tok::Quoted)
            syntax("an identifier");
        std::string n = cur().text;
        next();
        return n;
    }
    // [owner.]name into owner / name
    void path(std::string& owner, std::string& n)
    {
        n = name();
        if (cur().isOp(".")) {
            next();
            owner = n;
            n = name();
        }
    }

    void readInto(TriggerHead& h)
    {
        TriggerDef& d = h.def;
        if (!accept("TRIGGER"))
            syntax("TRIGGER");
        path(d.owner, d.name);
        if (accept("BEFORE")) {
            d.before = true;
        } else if (accept("AFTER")) {
            d.before = false;
        } else if (cur().isWord("INSTEAD")) {
            restriction("INSTEAD OF triggers");
        } else if (cur().isWord("FOR")) {
            restriction("compound triggers");
        } else {
            syntax("after before for instead");
        }
        do {
            if (accept("INSERT")) {
                d.onInsert = true;
            } else if (accept("DELETE")) {
                d.onDelete = true;
            } else if (accept("UPDATE")) {
                d.onUpdate = true;
                if (accept("OF")) {
                    do
                        d.updateOf.push_back(name());
                    while (cur().isOp(",") && (next(), true));
                }
            } else if (isReservedWord(cur().text) || cur().kind == Tok::Ident) {
                restriction("triggers on " + cur().text + " events");
            } else {
                syntax("delete insert update");
            }
        } while (accept("OR"));
        if (!accept("ON"))
            syntax("on or");
        if (cur().isWord("DATABASE") || cur().isWord("SCHEMA"))
            restriction("triggers on DATABASE or SCHEMA");
        path(d.tableOwner, d.tableName);
        if (accept("REFERENCING")) {
            bool any = false;
            for (;;) {
                bool isNew = cur().isWord("NEW"), isOld = cur().isWord("OLD"), isParent = cur().isWord("PARENT");
                if (!isNew && !isOld && !isParent)
                    break;
                next();
                accept("AS");
                std::string alias = name();
                if (isNew)
                    d.newName = alias;
                else if (isOld)
                    d.oldName = alias;
                any = true;
            }
            if (!any)
                syntax("new old parent");
        }
        if (accept("FOR")) {
            if (!accept("EACH") || !accept("ROW"))
                syntax("row");
            d.rowLevel = true;
        }
        if (cur().isWord("FOLLOWS") || cur().isWord("PRECEDES"))
            restriction("FOLLOWS and PRECEDES");
        if (accept("DISABLE"))
            d.enabled = false;
        else
            accept("ENABLE");
        if (cur().isWord("WHEN")) {
            if (!d.rowLevel)
                throw CompileError{cur().line, cur().col,
                                   "ORA-04077: WHEN clause cannot be used with table level triggers", 4077};
            next();
            if (!cur().isOp("("))
                syntax("(");
            size_t open = cur().end;
            int depth = 0;
            for (;; next()) {
                if (cur().kind == Tok::End)
                    syntax(")");
                if (cur().isOp("("))
                    ++depth;
                if (cur().isOp(")") && --depth == 0)
                    break;
            }
            d.when = std::string(src_.substr(open, cur().begin - open));
            next();
        }
        if (cur().isWord("COMPOUND"))
            restriction("compound triggers");
        if (cur().isWord("CALL"))
            restriction("CALL routine as a trigger body");
        if (!cur().isWord("DECLARE") && !cur().isWord("BEGIN") && !cur().isOp("<<"))
            syntax("begin declare when enable disable follows");
        h.bodyStart = cur().begin;
        h.bodyLine = cur().line;
    }

    std::string_view src_;
    std::vector<Token> toks_;
    size_t i_ = 0;
};

} // namespace

TriggerHead parseTriggerHead(std::string_view source) { return HeadReader(source).read(); }

std::string triggerBodyText(std::string_view source, const TriggerHead& head)
{
    size_t lineStart = source.rfind('\n', head.bodyStart == 0 ? 0 : head.bodyStart - 1);
    lineStart = lineStart == std::string_view::npos || head.bodyStart == 0 ? 0 : lineStart + 1;
    std::string body(source.substr(lineStart));
    for (size_t k = 0; k < head.bodyStart - lineStart; ++k)
        if (body[k] != '\t')
            body[k] = ' ';
    const TriggerDef& d = head.def;
    for (const Token& t : tokenize(body))
        if (t.kind == Tok::Bind && (upper(t.text) == d.newName || upper(t.text) == d.oldName))
            body[t.begin] = ' ';
    return body;
}

} // namespace sandbox::plsql
