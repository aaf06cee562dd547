// RecordFields: a top-level scan of a SELECT's list and the dictionary's
// columns.
#include "debugger/RecordFields.h"

#include "catalog/TextRules.h"
#include "db/SmartQuery.h"

#include <map>
#include <memory>

namespace {

const char* const ColumnsSQL =
    "SELECT column_name FROM sys.all_tab_columns WHERE owner = :owner AND table_name = :name ORDER BY column_id";

bool WordChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           c == '#' || c == '.' || c == '"';
}

// Splits `text` at top-level occurrences of `comma` and finds the top-level
// word `word` (upper case): text outside brackets and quotes only.
struct TopLevel {
    std::vector<std::string> parts;
    std::size_t wordAt = std::string::npos;
};

TopLevel Scan(const std::string& text, const std::string& word)
{
    TopLevel out;
    int depth = 0;
    std::string part;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\'' || c == '"') {
            const std::size_t end = text.find(c, i + 1);
            const std::size_t stop = end == std::string::npos ? text.size() : end + 1;
            part += text.substr(i, stop - i);
            i = stop - 1;
            continue;
        }
        if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        if (depth == 0 && !word.empty() && (i == 0 || !WordChar(text[i - 1])) &&
            UpperAscii(std::string_view(text).substr(i, word.size())) == word &&
            (i + word.size() >= text.size() || !WordChar(text[i + word.size()]))) {
            out.wordAt = i;
            break;
        }
        if (depth == 0 && c == ',') {
            out.parts.push_back(part);
            part.clear();
            continue;
        }
        part += c;
    }
    out.parts.push_back(part);
    return out;
}

std::string Unquoted(std::string name)
{
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
        return name.substr(1, name.size() - 2);
    return UpperAscii(name);
}

bool IsName(std::string_view s)
{
    if (s.empty() || !((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z') || s[0] == '"'))
        return false;
    for (char c : s)
        if (!WordChar(c))
            return false;
    return true;
}

// The FROM list's tables by alias (and by name).
std::map<std::string, std::string> FromTables(const std::string& from)
{
    std::map<std::string, std::string> tables;
    const std::size_t where = Scan(from, "WHERE").wordAt;
    for (std::string item : Scan(from.substr(0, where), "").parts) {
        item = std::string(TrimBlanks(item));
        const std::size_t space = item.find_first_of(" \t\r\n");
        const std::string table = UpperAscii(item.substr(0, space));
        if (!IsName(table))
            continue;
        tables[table] = table;
        tables[table.substr(table.rfind('.') + 1)] = table;
        if (space != std::string::npos)
            tables[UpperAscii(TrimBlanks(item.substr(space)))] = table;
        if (tables.count("") == 0)
            tables[""] = table;   // the first table, for a bare *
    }
    return tables;
}

} // namespace

std::vector<std::string> SelectListNames(const std::string& select, const TColumnSource& columns)
{
    std::string text(TrimBlanks(select));
    while (!text.empty() && text.front() == '(' && text.back() == ')')
        text = std::string(TrimBlanks(std::string_view(text).substr(1, text.size() - 2)));
    if (UpperAscii(text.substr(0, 6)) != "SELECT")
        return {};
    text = text.substr(6);
    for (const char* quantifier : {"DISTINCT", "UNIQUE", "ALL"}) {
        const std::string head(TrimBlanks(text));
        const std::size_t n = std::string(quantifier).size();
        if (UpperAscii(head.substr(0, n)) == quantifier && head.size() > n && !WordChar(head[n]))
            text = head.substr(n);
    }
    const TopLevel list = Scan(text, "FROM");
    const auto tables = list.wordAt == std::string::npos ? std::map<std::string, std::string>{}
                                                          : FromTables(text.substr(list.wordAt + 4));
    std::vector<std::string> names;
    for (const std::string& raw : list.parts) {
        const std::string item(TrimBlanks(raw));
        if (item == "*" || (item.size() > 2 && item.compare(item.size() - 2, 2, ".*") == 0)) {
            const auto table = tables.find(item == "*" ? "" : UpperAscii(item.substr(0, item.size() - 2)));
            if (table != tables.end() && columns)
                for (const std::string& column : columns(table->second))
                    names.push_back(column);
            continue;
        }
        // "expr alias" or "expr AS alias": a name after the last top-level blank.
        // An operator before the last word makes it part of the expression.
        const std::size_t blank = item.find_last_of(" \t\r\n");
        if (blank != std::string::npos) {
            const std::string alias = item.substr(blank + 1);
            const std::string before(TrimBlanks(std::string_view(item).substr(0, blank)));
            const char last = before.empty() ? ' ' : before.back();
            if (IsName(alias) && alias.find('.') == std::string::npos && (WordChar(last) || last == ')' || last == '\''))
                names.push_back(Unquoted(alias));
            continue;
        }
        if (IsName(item))
            names.push_back(Unquoted(item.substr(item.rfind('.') + 1)));
    }
    return names;
}

TColumnSource DictionaryColumns(TOraSession& session, const std::string& defaultOwner)
{
    auto cache = std::make_shared<std::map<std::string, std::vector<std::string>>>();
    return [&session, defaultOwner, cache](const std::string& table) {
        const std::string key = UpperAscii(table);
        if (const auto known = cache->find(key); known != cache->end())
            return known->second;
        const std::size_t dot = key.find('.');
        TSmartQuery query(&session);
        query.SQL().SetText(ColumnsSQL);
        query.ParamByName("owner").SetAsString(dot == std::string::npos ? defaultOwner : key.substr(0, dot));
        query.ParamByName("name").SetAsString(dot == std::string::npos ? key : key.substr(dot + 1));
        query.Open();
        std::vector<std::string> names;
        for (query.First(); !query.Eof(); query.Next())
            names.push_back(query.Fields(0).AsString());
        query.Close();
        return (*cache)[key] = names;
    };
}
