// trigger_describe.cpp - a stored trigger as ALL_TRIGGERS shows it, read
// from its stored head (the SQL side's view asks for it column by column).
#include "sandbox/plsql/engine_impl.h"
#include "sandbox/plsql/trigger_head.h"

#include <algorithm>
#include <cctype>

namespace sandbox::plsql {

namespace {

std::string upperCopy(std::string_view s)
{
    std::string u(s);
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

std::string trimmed(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

} // namespace

std::vector<std::pair<std::string, std::string>> EngineImpl::describeTrigger(SessionServices& s,
                                                                            const std::string& owner,
                                                                            const std::string& name)
{
    Dictionary& d = s.dictionary();
    std::string source = joinSource(d.sourceLines(owner, name, "TRIGGER"));
    std::vector<std::pair<std::string, std::string>> r;
    r.emplace_back("STATUS", d.triggerEnabled(owner, name) ? "ENABLED" : "DISABLED");
    r.emplace_back("ACTION_TYPE", "PL/SQL");
    r.emplace_back("BASE_OBJECT_TYPE", "TABLE");
    TriggerHead head = parseTriggerHead(source);
    if (head.error)
        return r;
    const TriggerDef& t = head.def;
    r.emplace_back("TRIGGER_TYPE", std::string(t.before ? "BEFORE" : "AFTER") + (t.rowLevel ? " EACH ROW" : " STATEMENT"));
    std::string events;
    for (auto [on, word] : {std::pair{t.onInsert, "INSERT"}, {t.onUpdate, "UPDATE"}, {t.onDelete, "DELETE"}})
        if (on)
            events += (events.empty() ? "" : " OR ") + std::string(word);
    r.emplace_back("TRIGGERING_EVENT", events);
    r.emplace_back("TABLE_OWNER", t.tableOwner.empty() ? owner : t.tableOwner);
    r.emplace_back("TABLE_NAME", t.tableName);
    r.emplace_back("REFERENCING_NAMES", "REFERENCING NEW AS " + t.newName + " OLD AS " + t.oldName);
    if (!t.when.empty())
        r.emplace_back("WHEN_CLAUSE", trimmed(t.when));
    // DESCRIPTION: the head from the trigger's name up to its WHEN clause or body.
    std::string upper = upperCopy(source);
    size_t from = upper.rfind("TRIGGER", 0) == 0 ? 7 : 0;
    size_t to = std::min(head.bodyStart, source.size());
    if (!t.when.empty()) {
        size_t w = upper.rfind("WHEN", source.rfind(t.when, to));
        if (w != std::string::npos && w > from)
            to = w;
    }
    r.emplace_back("DESCRIPTION", trimmed(std::string_view(source).substr(from, to - from)) + "\n");
    r.emplace_back("TRIGGER_BODY", source.substr(std::min(head.bodyStart, source.size())));
    return r;
}

} // namespace sandbox::plsql
