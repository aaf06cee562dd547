// trigger_dictionary.cpp - ORA_TRIGGER(owner, name, column), the SQL function
// behind ALL_TRIGGERS: the PL/SQL engine reads the trigger's stored head; the
// session keeps the last trigger read, as the view asks for it a column at a
// time.
#include "sandbox/session_impl.h"

#include <sqlite3.h>

namespace sandbox {

namespace {

std::string textOf(sqlite3_value* v)
{
    const unsigned char* p = sqlite3_value_text(v);
    return p ? reinterpret_cast<const char*>(p) : "";
}

} // namespace

void SessionImpl::describeTriggerColumn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* self = static_cast<SessionImpl*>(sqlite3_user_data(ctx));
    std::string owner = textOf(argv[0]), name = textOf(argv[1]), column = textOf(argv[2]);
    TriggerDescription& last = self->lastTrigger_;
    uint64_t now = self->server_->ddlGeneration.load();
    try {
        if (last.owner != owner || last.name != name || last.generation != now) {
            last = {owner, name, now, {}};
            if (self->server_->engine) last.columns = self->server_->engine->describeTrigger(*self, owner, name);
        }
    } catch (const std::exception& e) {
        last = {};
        sqlite3_result_error(ctx, e.what(), -1);
        return;
    }
    for (const auto& [col, value] : last.columns)
        if (col == column) {
            sqlite3_result_text(ctx, value.c_str(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
            return;
        }
    sqlite3_result_null(ctx);
}

void SessionImpl::registerTriggerDescription()
{
    sqlite3_create_function_v2(db_, "ORA_TRIGGER", 3, SQLITE_UTF8, this, describeTriggerColumn, nullptr, nullptr,
                               nullptr);
}

} // namespace sandbox
