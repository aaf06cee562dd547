// BreakpointStops: the rules of disabled, conditional and counted breakpoints.
#include "debugger/BreakpointStops.h"

#include "debugger/ClientExpression.h"
#include "debugger/GridModelBreakpoint.h"

bool NeedsValues(const TBreakPointObject& breakpoint)
{
    return breakpoint.Enabled && !breakpoint.Condition.empty();
}

TStopDecision DecideBreakpointStop(TBreakPointObject& breakpoint, const TValueSource& read)
{
    const std::string at = "Breakpoint at line " + std::to_string(breakpoint.Line);
    if (!breakpoint.Enabled)
        return {false, at + " is disabled: continuing"};
    if (!breakpoint.Condition.empty()) {
        int holds = 0;
        try {
            holds = EvaluateCondition(breakpoint.Condition, read);
        } catch (const TExpressionError& e) {
            return {true, at + ": the condition " + breakpoint.Condition + " cannot be evaluated (" + e.what() +
                              "): stopped"};
        }
        if (holds != 1)
            return {false, at + ": " + breakpoint.Condition + (holds == 0 ? " is FALSE" : " is NULL") +
                               ": continuing"};
    }
    ++breakpoint.Hits;
    if (breakpoint.HitCount > 0 && breakpoint.Hits < breakpoint.HitCount)
        return {false, at + ": pass " + std::to_string(breakpoint.Hits) + " of " +
                           std::to_string(breakpoint.HitCount) + ": continuing"};
    return {};
}
