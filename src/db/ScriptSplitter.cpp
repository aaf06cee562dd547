// ScriptSplitter: statement boundaries in scripts.
#include "db/ScriptSplitter.h"

#include <cctype>

namespace db {
namespace {

std::string upper(std::string_view s)
{
    std::string u(s);
    for (auto& c : u)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

bool isWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#';
}

std::vector<std::string> leadingWords(std::string_view text, size_t count)
{
    LeadingWords words(count);
    words.Feed(text);
    return words.Words();
}

// Whether the first words begin a PL/SQL unit definition or a block.
bool isPlsqlStart(const std::vector<std::string>& w)
{
    if (w.empty())
        return false;
    if (w[0] == "DECLARE" || w[0] == "BEGIN" || w[0] == "<<")
        return true;
    if (w[0] != "CREATE")
        return false;
    size_t i = 1;
    if (i + 1 < w.size() && w[i] == "OR" && w[i + 1] == "REPLACE")
        i += 2;
    if (i < w.size() && (w[i] == "EDITIONABLE" || w[i] == "NONEDITIONABLE"))
        ++i;
    if (i >= w.size())
        return false;
    const std::string& kind = w[i];
    return kind == "FUNCTION" || kind == "PROCEDURE" || kind == "PACKAGE" || kind == "TRIGGER"
        || kind == "TYPE" || kind == "LIBRARY";
}

std::string_view trimLine(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

} // namespace

void LeadingWords::Feed(std::string_view text)
{
    if (words_.size() >= count_ || scanned_ >= text.size())
        return;
    ScanSqlFrom(text, scanned_, state_, [&](size_t i) {
        char c = text[i];
        bool adjacent = last_ != std::string_view::npos && i == last_ + 1;
        last_ = i;
        if (isWordChar(c)) {
            if (!adjacent && !current_.empty()) {
                words_.push_back(upper(current_));
                current_.clear();
            }
            current_ += c;
        } else {
            if (!current_.empty()) {
                words_.push_back(upper(current_));
                current_.clear();
            }
            if (std::isspace(static_cast<unsigned char>(c)))
                return true;
            words_.push_back(c == '<' && i + 1 < text.size() && text[i + 1] == '<' ? "<<" : std::string(1, c));
        }
        return words_.size() < count_;
    });
    scanned_ = text.size();
}

std::vector<std::string> LeadingWords::Words() const
{
    std::vector<std::string> words = words_;
    if (words.size() < count_ && !current_.empty())
        words.push_back(upper(current_));
    return words;
}

bool IsPlsqlText(std::string_view text)
{
    return isPlsqlStart(leadingWords(text, 6));
}

bool IsUnitDefinition(std::string_view text)
{
    auto w = leadingWords(text, 1);
    return !w.empty() && w[0] == "CREATE" && IsPlsqlText(text);
}

bool ScriptSplitter::PendingIsPlsql() const
{
    if (!started_)
        return false;
    head_.Feed(pending_);
    return isPlsqlStart(head_.Words());
}

ScriptStatement ScriptSplitter::take()
{
    ScriptStatement s;
    std::string_view text = pending_;
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    s.text = std::string(text);
    s.line = startLine_;
    s.plsql = IsPlsqlText(s.text);
    pending_.clear();
    head_ = LeadingWords(6);
    started_ = false;
    return s;
}

std::vector<ScriptStatement> ScriptSplitter::AddLine(std::string_view line)
{
    ++lineNo_;
    std::vector<ScriptStatement> out;
    if (state_.inCode() && trimLine(line) == "/") {
        if (started_)
            out.push_back(take());
        return out;
    }
    addSegment(line, out);
    return out;
}

// Appends a line to the pending text, cutting at each ";" that ends a SQL
// statement; the rest of the line after a cut goes on from the cut.
void ScriptSplitter::addSegment(std::string_view line, std::vector<ScriptStatement>& out)
{
    std::string text(line);
    text += '\n';
    std::string_view rest = text;
    for (;;) {
        size_t copied = 0;
        size_t cutAt = std::string::npos;
        bool plsql = PendingIsPlsql();
        ScanSqlFrom(rest, 0, state_, [&](size_t i) {
            char c = rest[i];
            if (!started_) {
                if (std::isspace(static_cast<unsigned char>(c)))
                    return true;
                started_ = true;
                startLine_ = lineNo_;
                copied = i;   // leading blanks and comments are dropped
            }
            if (c == ';' && !plsql) {
                pending_ += rest.substr(copied, i - copied + 1);
                plsql = PendingIsPlsql();
                if (!plsql) {
                    pending_.pop_back();
                    cutAt = i + 1;
                    return false;
                }
                copied = i + 1;
            }
            return true;
        });
        if (cutAt == std::string::npos) {
            if (started_)
                pending_ += rest.substr(copied);
            return;
        }
        if (auto s = take(); !s.text.empty())
            out.push_back(std::move(s));
        rest.remove_prefix(cutAt);
        if (trimLine(rest).empty())
            return;
    }
}

std::optional<ScriptStatement> ScriptSplitter::Finish()
{
    if (!started_)
        return std::nullopt;
    return take();
}

std::vector<ScriptStatement> SplitScript(std::string_view text)
{
    ScriptSplitter splitter;
    std::vector<ScriptStatement> all;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        for (auto& s : splitter.AddLine(line))
            all.push_back(std::move(s));
        if (nl == std::string_view::npos)
            break;
        pos = nl + 1;
    }
    if (auto last = splitter.Finish())
        all.push_back(std::move(*last));
    return all;
}

} // namespace db
