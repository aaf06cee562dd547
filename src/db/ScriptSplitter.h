// ScriptSplitter: cuts a script into the statements a server accepts one at
// a time, as SQL*Plus does.
//
// A SQL statement ends at a ";" outside comments and literals (the ";" is not
// sent). A PL/SQL unit definition (CREATE [OR REPLACE] FUNCTION, PROCEDURE,
// PACKAGE [BODY], TRIGGER, TYPE [BODY], LIBRARY) or block (DECLARE, BEGIN,
// <<label>>) keeps its semicolons and ends at a line holding only "/" or at
// the end of the text. A "/" line also ends a pending SQL statement.
// Comments and blank lines before a statement are not part of it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/SqlLexer.h"

namespace db {

struct ScriptStatement {
    std::string text;
    int line = 1;            // line of the script where the statement starts, from 1
    bool plsql = false;      // a unit definition or an anonymous block
};

// The first words of a text's code, upper case ("<<" counts as a word),
// collected by a scan that resumes where it stopped when the text grows and
// stops once it has enough words: a long statement is walked once, not once
// per line.
class LeadingWords {
public:
    explicit LeadingWords(size_t count) : count_(count) {}
    // Scans what `text` gained since the last call; `text` must only have
    // grown at its end, at a word boundary.
    void Feed(std::string_view text);
    // The words so far, a word that runs to the end of the text included.
    std::vector<std::string> Words() const;

private:
    size_t count_;
    std::vector<std::string> words_;
    std::string current_;
    SqlLexState state_;
    size_t scanned_ = 0;
    size_t last_ = std::string_view::npos;   // index of the last code character
};

class ScriptSplitter {
public:
    // Takes the next line of the script (without its line break) and
    // returns the statements it completes.
    std::vector<ScriptStatement> AddLine(std::string_view line);
    // The statement still pending at the end of the script, if any.
    std::optional<ScriptStatement> Finish();
    // True while no statement has begun: only blanks and comments so far.
    bool Idle() const { return !started_; }
    // True when the pending text is a PL/SQL unit or block.
    bool PendingIsPlsql() const;
    // The state at the end of the last line: inside a literal or comment?
    bool InCode() const { return state_.inCode(); }

private:
    void addSegment(std::string_view line, std::vector<ScriptStatement>& out);
    ScriptStatement take();

    SqlLexState state_;
    std::string pending_;
    mutable LeadingWords head_{6};   // of pending_
    bool started_ = false;
    int startLine_ = 1;
    int lineNo_ = 0;
};

std::vector<ScriptStatement> SplitScript(std::string_view text);

// True when `text`, after blanks and comments, begins a PL/SQL unit
// definition or an anonymous block.
bool IsPlsqlText(std::string_view text);
// True for a CREATE of a PL/SQL unit, whose ":name" words (":new" in a
// trigger) are no binds.
bool IsUnitDefinition(std::string_view text);

} // namespace db
