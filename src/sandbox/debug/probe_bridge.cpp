// probe_bridge.cpp - translation between the interpreter's events and frames
// and DBMS_DEBUG's stops and program records.
#include "sandbox/debug/probe_bridge.h"

#include "sandbox/debug/assignment.h"
#include "sandbox/plsql/session_state.h"

#include <set>

namespace sandbox::debug {

namespace {

// Maps the interpreter's event to the debug target's kind of the same name; a value outside the
// listed cases falls through to Line.
EventKind kindOf(plsql::DebugEvent e)
{
    switch (e) {
    case plsql::DebugEvent::Start: return EventKind::Start;
    case plsql::DebugEvent::Line: return EventKind::Line;
    case plsql::DebugEvent::Call: return EventKind::Call;
    case plsql::DebugEvent::Return: return EventKind::Return;
    case plsql::DebugEvent::Exception: return EventKind::Exception;
    case plsql::DebugEvent::Handler: return EventKind::Handler;
    case plsql::DebugEvent::End: return EventKind::End;
    }
    return EventKind::Line;
}

// Turns the interpreter's result of a value lookup or an assignment into a DBMS_DEBUG status code;
// a status outside the listed cases becomes error_other.
int statusOf(plsql::DebugValueStatus s)
{
    using S = plsql::DebugValueStatus;
    switch (s) {
    case S::Ok: return success;
    case S::IsNull: return error_nullvalue;
    case S::NoSuchObject: return error_no_such_object;
    case S::IsCollection: return error_indexed_table;
    case S::BogusFrame: return error_bogus_frame;
    case S::IllegalIndex: return error_illegal_index;
    case S::NullCollection: return error_nullcollection;
    case S::NotScalar: return error_name_incomplete;
    case S::IllegalValue: return error_illegal_value;
    case S::IllegalNull: return error_illegal_null;
    // An index table holds BINARY_INTEGERs: VARCHAR2 keys cannot be listed.
    case S::NotIndexedByInteger: return error_unimplemented;
    case S::BadFormat: return error_other;
    }
    return error_other;
}

// The stopped program's frames, for as long as it stays stopped.
class ContextFrames : public FrameInspector {
public:
    // Holds the context by reference, so an object must not outlive the event it was made for;
    // onEvent builds one on its stack for each call into the target.
    explicit ContextFrames(plsql::DebugContext& ctx) : ctx_(ctx) {}

    // A bad place returns its status and leaves `value` untouched; after the lookup, `value` takes
    // the text even when the status is not success.
    int getValue(const VarPlace& place, const std::string& name, const std::string& format,
                 std::string& value) override
    {
        plsql::DebugPlace p;
        if (int status = placeOf(place, p); status != success)
            return status;
        plsql::DebugValue v = ctx_.valueAt(p, name, format);
        value = v.text;
        return statusOf(v.status);
    }

    // The place is checked before the text is parsed, so a wrong frame reports error_bogus_frame
    // even for a malformed assignment.
    int setValue(const VarPlace& place, const std::string& assignment) override
    {
        plsql::DebugPlace p;
        if (int status = placeOf(place, p); status != success)
            return status;
        auto a = parseAssignment(assignment);
        if (!a)
            return error_value_malformed;
        return statusOf(ctx_.assign(p, a->target, a->value));
    }

    int getIndexes(const VarPlace& place, const std::string& name, std::vector<int64_t>& indexes) override
    {
        plsql::DebugPlace p;
        if (int status = placeOf(place, p); status != success)
            return status;
        return statusOf(ctx_.indexes(p, name, indexes));
    }

    // Frames run from depth 1 (the oldest) to the current depth; at depth 0 the list is empty.
    std::vector<ProgramInfo> backtrace() override
    {
        std::vector<ProgramInfo> frames;
        for (int d = 1; d <= ctx_.depth(); ++d)
            frames.push_back(ProbeBridge::programOf(ctx_.frame(d)));
        return frames;
    }

private:
    // Frame 0 is the running frame; others count from the oldest (1). A
    // package handle needs the package's name.
    int placeOf(const VarPlace& place, plsql::DebugPlace& p) const
    {
        // A package handle takes precedence over the frame number, which is then ignored; a handle
        // without a name finds nothing.
        if (place.package) {
            if (place.package->name.empty())
                return error_no_such_object;
            p.owner = place.package->owner;
            p.package = place.package->name;
            return success;
        }
        // With three frames, frame 0 resolves to depth 3 and frame 2 to depth 2, while frame 4 or
        // -1 gives error_bogus_frame.
        p.depth = place.frame == 0 ? ctx_.depth() : place.frame;
        if (p.depth < 1 || p.depth > ctx_.depth())
            return error_bogus_frame;
        return success;
    }

    plsql::DebugContext& ctx_;
};

} // namespace

// A frame without a name is an anonymous block: it is reported in the cursor namespace and type,
// with only the line set.
ProgramInfo ProbeBridge::programOf(const plsql::DebugFrame& f)
{
    ProgramInfo p;
    p.line = f.line;
    if (f.name.empty()) {
        p.nameSpace = namespace_cursor;
        p.libunitType = libunittype_cursor;
        return p;
    }
    p.name = f.name;
    p.owner = f.owner;
    p.entrypointName = f.entrypoint;
    if (f.unitType == "PACKAGE BODY") {
        p.nameSpace = namespace_pkg_body;
        p.libunitType = libunittype_package_body;
    } else if (f.unitType == "TRIGGER") {
        p.nameSpace = namespace_trigger;
        p.libunitType = libunittype_trigger;
    } else {
        // Anything that is neither a package body nor a trigger lands in the top-level namespace;
        // an unlisted unit type such as "TYPE" gets namespace 1 and libunittype_unknown.
        p.nameSpace = namespace_pkgspec_or_toplevel;
        p.libunitType = f.unitType == "PROCEDURE" ? libunittype_procedure
                        : f.unitType == "FUNCTION" ? libunittype_function
                        : f.unitType == "PACKAGE"  ? libunittype_package
                                                   : libunittype_unknown;
    }
    return p;
}

// Runs as the `parking` callback, just before the target parks; the set keeps one entry per unit,
// so a recursive call is pinned once, and anonymous frames are not pinned.
void ProbeBridge::pin(plsql::DebugContext& ctx)
{
    if (!cache_)
        return;
    std::set<std::string> units;
    for (int d = 1; d <= ctx.depth(); ++d) {
        plsql::DebugFrame f = ctx.frame(d);
        if (!f.name.empty())
            units.insert(f.owner + "." + f.name);
    }
    cache_->pin(sessionId_, units);
}

// Releases every pin held under this session's id.
void ProbeBridge::unpin()
{
    if (cache_)
        cache_->release(sessionId_);
}

// Pins go first in both cases. Still armed (no debugged call has started), the probe unhooks
// itself right away, and only when it is the session's current hook; otherwise the flag lets
// onEvent unhook it at the end of the running call.
void ProbeBridge::disarm()
{
    unpin();
    if (state_ == State::Armed) {
        if (session_.debugHook.get() == this)
            session_.debugHook = nullptr;
        return;
    }
    offRequested_ = true;
}

// While armed, only the Start of the next call matters; after that, the target's lock-free
// pre-check decides.
bool ProbeBridge::wants(plsql::DebugEvent e, int line) const
{
    if (state_ == State::Armed)
        return e == plsql::DebugEvent::Start;
    return target_->mayStop(kindOf(e), line);
}

plsql::DebugHook::Action ProbeBridge::onEvent(plsql::DebugContext& ctx)
{
    const EventKind kind = kindOf(ctx.event());
    // Events of the call that said DEBUG_ON are let through; the first Start switches the bridge
    // to Active, and that Start is reported.
    if (state_ == State::Armed) {
        if (kind != EventKind::Start)
            return Action::Continue;  // the rest of the call that said DEBUG_ON
        state_ = State::Active;
    }

    Location where;
    if (ctx.depth() >= 1) {
        plsql::DebugFrame top = ctx.frame(ctx.depth());
        where.program = programOf(top);
        where.line = top.line;
        where.stackDepth = ctx.depth();
        where.entering = ctx.entering();
        where.instantiating = top.initializing;
    }
    if (kind == EventKind::Exception)
        where.oer = ctx.errorCode();

    // Drops pins left by an earlier call before this call can stop and pin again.
    if (kind == EventKind::Start)
        unpin();   // whatever a call before this one left
    ContextFrames frames(ctx);
    // May block while the debugger holds the target; the cancel check is polled while it is
    // parked, and the pins are taken just before it parks.
    Resume r = target_->onEvent(
        kind, where, &frames, [&ctx] { return ctx.cancelRequested(); }, [this, &ctx] { pin(ctx); });
    // The call ends here (its end, or an abort that unwinds it): its units are free.
    if (kind == EventKind::End || r == Resume::Abort)
        unpin();

    // Back to Armed and unhooked, so a later DEBUG_ON has to re-arm the bridge and install it as
    // the hook again.
    if (kind == EventKind::End && offRequested_) {
        // The call that said DEBUG_OFF is over: leave the session. The bridge
        // itself stays owned by the session's debug state.
        offRequested_ = false;
        state_ = State::Armed;
        session_.debugHook = nullptr;
    }
    return r == Resume::Abort ? Action::Abort : Action::Continue;
}

} // namespace sandbox::debug
