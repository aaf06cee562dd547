// trigger_head.h - the head of a DML trigger as ALL_SOURCE keeps it (from the
// TRIGGER keyword): timing, events, table, REFERENCING names, row level,
// WHEN condition, and where the PL/SQL body starts.
#pragma once

#include "sandbox/engine.h"
#include "sandbox/plsql/parser.h"

#include <optional>
#include <string>
#include <string_view>

namespace sandbox::plsql {

struct TriggerHead {
    TriggerDef def;             // owner / tableOwner empty when not written
    size_t bodyStart = 0;       // byte offset of the body's DECLARE or BEGIN
    int bodyLine = 1;           // its line in the stored text
    std::optional<CompileError> error;   // a head that does not parse
};

TriggerHead parseTriggerHead(std::string_view source);

// The body as the compiler reads it: the text from the line the body starts
// on, with what precedes the body on that line blanked and the colon of
// :NEW / :OLD (the REFERENCING names) turned into a blank, so that they are
// plain record names and every line and column stays where it was (trigger
// line numbers count from the body's first line, as Oracle's do).
std::string triggerBodyText(std::string_view source, const TriggerHead& head);

} // namespace sandbox::plsql
