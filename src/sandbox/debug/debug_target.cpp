// debug_target.cpp - stopping rules and the hand-over between the target
// thread and the debugger thread.
#include "sandbox/debug/debug_target.h"

#include <climits>

namespace sandbox::debug {

namespace {

bool sameUnit(const ProgramInfo& a, const ProgramInfo& b)
{
    if (a.name != b.name || a.owner != b.owner)
        return false;
    // A breakpoint set without a namespace matches any; package bodies
    // (namespace 2) are told apart from their specification.
    return !a.nameSpace || !b.nameSpace || *a.nameSpace == *b.nameSpace;
}

bool flagSet(int flags, int flag) { return (flags & flag) == flag; }

// The reason of a step's stop on a line. The first line of a subprogram
// just called is its entry, and the first of a package's initialization
// its instantiation, as Oracle reports them; the anonymous block's first
// line follows the call's own start, and is an ordinary line.
int lineReason(const Location& where)
{
    if (where.entering && where.instantiating)
        return reason_instantiate;
    if (where.entering && where.stackDepth > 1)
        return reason_enter;
    return reason_line;
}

} // namespace

DebugTarget::DebugTarget(std::string id) : id_(std::move(id))
{
    publish();
}

bool DebugTarget::transition(std::initializer_list<State> from, State to)
{
    for (State s : from)
        if (state_ == s) {
            state_ = to;
            changed_.notify_all();
            return true;
        }
    return false;
}

DebugTarget::State DebugTarget::state() const
{
    std::lock_guard lock(mutex_);
    return state_;
}

void DebugTarget::setDebugMode(bool on)
{
    std::lock_guard lock(mutex_);
    if (state_ == State::Closing)
        return;
    debugMode_ = on;
    if (on)
        silenced_ = false;
    // A call that runs now goes on as it is; the switch applies after it.
    transition({State::Idle, State::Armed}, afterCall());
    changed_.notify_all();
}

void DebugTarget::close()
{
    std::lock_guard lock(mutex_);
    debugMode_ = false;
    state_ = State::Closing;
    changed_.notify_all();
}

bool DebugTarget::debugMode() const
{
    std::lock_guard lock(mutex_);
    return debugMode_;
}

void DebugTarget::setTargetTimeout(int seconds)
{
    std::lock_guard lock(mutex_);
    targetTimeout_ = seconds > 0 ? seconds : default_timeout;
}

void DebugTarget::setTimeoutBehaviour(int behaviour)
{
    std::lock_guard lock(mutex_);
    timeoutBehaviour_ = behaviour;
}

int DebugTarget::timeoutBehaviour() const
{
    std::lock_guard lock(mutex_);
    return timeoutBehaviour_;
}

// ---- target side ----------------------------------------------------------------

void DebugTarget::setLibraryCache(std::shared_ptr<plsql::LibraryCache> cache)
{
    std::lock_guard lock(mutex_);
    cache_ = std::move(cache);
}

bool DebugTarget::stale(const Breakpoint& b) const
{
    return cache_ && !b.unit.empty() && cache_->definition(b.unit) != b.definition;
}

int DebugTarget::matchingBreakpoint(const Location& where) const
{
    for (size_t i = 0; i < breakpoints_.size(); ++i) {
        const Breakpoint& b = breakpoints_[i];
        if (b.used && b.enabled && b.line == where.line && sameUnit(b.program, where.program) && !stale(b))
            return static_cast<int>(i) + 1;
    }
    return 0;
}

bool DebugTarget::shouldStop(EventKind kind, const Location& where, int& reason, int& breakpoint) const
{
    switch (kind) {
    case EventKind::Start:
        reason = reason_interpreter_starting;
        return true;
    case EventKind::Return:
        // The return point (a unit's END) is a line of its own: breakpoints
        // and steps stop there as on any line.
        if (flagSet(flags_, break_return)) {
            reason = reason_return;
            breakpoint = matchingBreakpoint(where);
            return true;
        }
        [[fallthrough]];
    case EventKind::Line:
        if ((breakpoint = matchingBreakpoint(where)) != 0) {
            reason = reason_breakpoint;
            return true;
        }
        reason = lineReason(where);
        if (flagSet(flags_, break_any_call))                                   // step into
            return true;
        if (flagSet(flags_, break_next_line) && where.stackDepth <= flagsDepth_)   // step over
            return true;
        if (flagSet(flags_, break_any_return) && where.stackDepth < flagsDepth_)   // step out
            return true;
        return false;
    case EventKind::Exception:
        reason = reason_exception;
        return flagSet(flags_, break_exception);
    case EventKind::Handler:
        reason = reason_handler;
        return flagSet(flags_, break_handler);
    case EventKind::Call:
    case EventKind::End:
        return false;
    }
    return false;
}

void DebugTarget::recordEnd()
{
    transition({State::Running, State::Parked}, afterCall());
    terminated_ = true;
    if (endRecorded_)
        return;
    endRecorded_ = true;
    stop_ = Stop{EventKind::End, Location{}, reason_exit, 0};
    lastEnd_ = stop_;
    endNumber_ = ++eventNumber_;
    changed_.notify_all();
}

Resume DebugTarget::onEvent(EventKind kind, const Location& where, FrameInspector* frames,
                            const std::function<bool()>& cancelled, const std::function<void()>& parking)
{
    std::unique_lock lock(mutex_);
    if (kind == EventKind::Start) {
        // A call starts in debug mode (or inside a debugged one); otherwise
        // it is not debugged at all.
        if (!transition({State::Armed, State::Running}, State::Running))
            return Resume::Run;
        terminated_ = false;
        endRecorded_ = false;
    }
    if (state_ != State::Running)
        return Resume::Run;   // no debugged call: nothing to report
    if (silenced_) {
        // nodebug_on_timeout: the call runs on, and nothing more is reported.
        if (kind == EventKind::End)
            transition({State::Running}, afterCall());
        return Resume::Run;
    }
    if (abort_ && kind != EventKind::End) {
        abort_ = false;
        publish();
        recordEnd();
        return Resume::Abort;
    }
    if (kind == EventKind::End) {
        // The end of a call is an event the debugger learns of, but the
        // target does not wait there.
        recordEnd();
        return Resume::Run;
    }
    int reason = reason_none, breakpoint = 0;
    if (!shouldStop(kind, where, reason, breakpoint))
        return Resume::Run;
    // A debugger that attached and then detached will not come back for us.
    if (detachedAfterAttach_)
        return Resume::Run;

    if (parking)
        parking();
    stop_ = Stop{kind, where, reason, breakpoint};
    transition({State::Running}, State::Parked);
    frames_ = frames;
    ++eventNumber_;
    changed_.notify_all();

    const uint64_t resume = resumeNumber_;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(targetTimeout_);
    // The session's cancel has no way to wake us: look at it now and then.
    const auto poll = std::chrono::milliseconds(50);
    while (resumeNumber_ == resume && !detachedAfterAttach_ && state_ == State::Parked) {
        if (cancelled && cancelled()) {
            abort_ = true;
            break;
        }
        auto now = std::chrono::steady_clock::now();
        auto until = cancelled ? std::min(deadline, now + poll) : deadline;
        if (changed_.wait_until(lock, until) != std::cv_status::timeout || std::chrono::steady_clock::now() < deadline)
            continue;
        if (resumeNumber_ != resume)
            break;
        if (timeoutBehaviour_ == retry_on_timeout) {
            deadline = std::chrono::steady_clock::now() + std::chrono::seconds(targetTimeout_);
            continue;
        }
        if (timeoutBehaviour_ == nodebug_on_timeout) {
            debugMode_ = false;
            silenced_ = true;
        } else if (timeoutBehaviour_ == abort_on_timeout) {
            abort_ = true;
        }
        publish();
        break;
    }
    transition({State::Parked}, State::Running);
    frames_ = nullptr;
    changed_.notify_all();
    if (abort_) {
        abort_ = false;
        publish();
        // The call ends here: the debugger hears of it now, whatever the
        // target session does next.
        recordEnd();
        return Resume::Abort;
    }
    return Resume::Run;
}

void DebugTarget::publish()
{
    quickFlags_ = flags_;
    quickAbort_ = abort_;
    uint64_t lines = 0;
    for (const Breakpoint& b : breakpoints_)
        if (b.used && b.enabled)
            lines |= uint64_t{1} << (static_cast<unsigned>(b.line) % 64);
    quickLines_ = lines;
    filter_.lineBits = lines;
    filter_.everyLine = abort_ || (flags_ & (break_next_line | break_any_call | break_any_return));
}

bool DebugTarget::mayStop(EventKind kind, int line) const
{
    if (quickAbort_)
        return true;
    const int flags = quickFlags_;
    const bool breakpointLine = quickLines_ & (uint64_t{1} << (static_cast<unsigned>(line) % 64));
    switch (kind) {
    case EventKind::Start:
    case EventKind::End:
        return true;
    case EventKind::Line:
        return breakpointLine || (flags & (break_next_line | break_any_call | break_any_return));
    case EventKind::Return:
        return breakpointLine || (flags & (break_return | break_next_line | break_any_call | break_any_return));
    case EventKind::Exception:
        return flags & break_exception;
    case EventKind::Handler:
        return flags & break_handler;
    case EventKind::Call:
        return false;
    }
    return true;
}

// ---- debugger side ----------------------------------------------------------------

void DebugTarget::attach()
{
    std::lock_guard lock(mutex_);
    attached_ = true;
    detachedAfterAttach_ = false;
    sawEnd_ = false;
    // What happened before is history for this debugger, except the stop the
    // target waits at now.
    seenNumber_ = state_ == State::Parked ? eventNumber_ - 1 : eventNumber_;
    changed_.notify_all();
}

void DebugTarget::detach()
{
    std::lock_guard lock(mutex_);
    if (attached_)
        detachedAfterAttach_ = true;
    attached_ = false;
    flags_ = 0;
    publish();
    changed_.notify_all();
}

bool DebugTarget::attached() const
{
    std::lock_guard lock(mutex_);
    return attached_;
}

bool DebugTarget::eventPossible() const
{
    return state_ == State::Armed || state_ == State::Running || state_ == State::Parked;
}

bool DebugTarget::waitForStop(std::unique_lock<std::mutex>& lock, int timeoutSeconds)
{
    if (timeoutSeconds <= 0)
        timeoutSeconds = default_timeout;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    return changed_.wait_until(lock, deadline, [&] {
        return eventNumber_ > seenNumber_ || !attached_ || !eventPossible();
    }) && eventNumber_ > seenNumber_;
}

void DebugTarget::consume(RuntimeInfo& info, int infoRequested)
{
    if (endNumber_ > seenNumber_ && endNumber_ < eventNumber_) {
        seenNumber_ = endNumber_;
        sawEnd_ = true;
        fill(lastEnd_, info, infoRequested);
        return;
    }
    seenNumber_ = eventNumber_;
    sawEnd_ = stop_.kind == EventKind::End;
    fill(stop_, info, infoRequested);
}

void DebugTarget::fill(const Stop& stop, RuntimeInfo& info, int infoRequested) const
{
    info = RuntimeInfo{};
    const bool ended = stop.kind == EventKind::End;
    info.terminated = ended ? 1 : 0;
    info.reason = stop.reason;
    // Nothing is refreshed for a program that has ended, and nothing is known
    // yet at the start of a call.
    if (ended || stop.kind == EventKind::Start)
        return;
    if (infoRequested & info_getStackDepth)
        info.stackDepth = stop.where.stackDepth;
    if (infoRequested & info_getBreakpoint)
        info.breakpoint = stop.breakpoint;
    if (infoRequested & info_getLineinfo) {
        info.line = stop.where.line;
        info.program = stop.where.program;
        info.program.line = stop.where.line;
    }
    if ((infoRequested & info_getOerInfo) && stop.kind == EventKind::Exception)
        info.oer = stop.where.oer;
}

int DebugTarget::synchronize(RuntimeInfo& info, int infoRequested, int timeoutSeconds)
{
    std::unique_lock lock(mutex_);
    if (!attached_)
        return error_communication;
    if (!waitForStop(lock, timeoutSeconds))
        return error_timeout;
    consume(info, infoRequested);
    return success;
}

int DebugTarget::continueRun(RuntimeInfo& info, int breakflags, int infoRequested, int timeoutSeconds)
{
    std::unique_lock lock(mutex_);
    if (!attached_)
        return error_communication;
    if (sawEnd_) {
        // The debugged call has ended and the debugger knows it: nothing to
        // run, answer at once. A call that started since is SYNCHRONIZE's.
        fill(lastEnd_, info, infoRequested);
        return success;
    }
    if (state_ == State::Parked) {
        flags_ = breakflags;
        // From the start of a call every depth counts as deeper-or-level.
        flagsDepth_ = stop_.kind == EventKind::Start ? INT_MAX : stop_.where.stackDepth;
        abort_ = flagSet(breakflags, abort_execution);
        publish();
        seenNumber_ = eventNumber_;
        ++resumeNumber_;
        if (abort_) {
            // Aborted: the exit event comes at once, as Oracle forces it.
            recordEnd();
            consume(info, infoRequested);
            return success;
        }
        changed_.notify_all();
    } else if (terminated_ && state_ != State::Running && seenNumber_ == eventNumber_) {
        // The debugged call has ended already: nothing to run, answer at once.
        fill(stop_, info, infoRequested);
        return success;
    }
    if (!waitForStop(lock, timeoutSeconds))
        return error_timeout;
    consume(info, infoRequested);
    return success;
}

int DebugTarget::runtimeInfo(RuntimeInfo& info, int infoRequested)
{
    std::lock_guard lock(mutex_);
    if (!attached_)
        return error_communication;
    fill(stop_, info, infoRequested);
    return success;
}

bool DebugTarget::targetProgramRunning() const
{
    std::lock_guard lock(mutex_);
    return state_ == State::Running || state_ == State::Parked;
}

bool DebugTarget::ping()
{
    std::lock_guard lock(mutex_);
    return attached_ && state_ == State::Parked;
}

int DebugTarget::withFrames(const std::function<int(FrameInspector&)>& read)
{
    // The target cannot leave its stop while the lock is held: its frames
    // stay valid for the whole read.
    std::lock_guard lock(mutex_);
    if (state_ != State::Parked || !frames_)
        return error_no_debug_info;
    return read(*frames_);
}

int DebugTarget::getValue(const VarPlace& place, const std::string& name, const std::string& format,
                          std::string& value)
{
    return withFrames([&](FrameInspector& f) { return f.getValue(place, name, format, value); });
}

int DebugTarget::setValue(const VarPlace& place, const std::string& assignment)
{
    return withFrames([&](FrameInspector& f) { return f.setValue(place, assignment); });
}

int DebugTarget::getIndexes(const VarPlace& place, const std::string& name, std::vector<int64_t>& indexes)
{
    return withFrames([&](FrameInspector& f) { return f.getIndexes(place, name, indexes); });
}

int DebugTarget::backtrace(std::vector<ProgramInfo>& frames)
{
    return withFrames([&](FrameInspector& f) {
        frames = f.backtrace();
        return success;
    });
}

// ---- breakpoints ------------------------------------------------------------------

int DebugTarget::setBreakpoint(const ProgramInfo& program, int line, int& number,
                               const std::function<bool(const ProgramInfo&, int)>& isExecutable,
                               const std::function<bool(const ProgramInfo&)>& unitExists)
{
    ProgramInfo unit = program;
    // A handle with nothing filled in names the unit that is running now.
    if (!unit.nameSpace && unit.name.empty() && unit.owner.empty() && unit.dbLink.empty()) {
        std::lock_guard lock(mutex_);
        if (state_ != State::Parked)
            return error_bad_handle;
        unit = stop_.where.program;
    } else if (!unitExists(unit)) {
        return error_bad_handle;
    }
    // The checks may compile a unit and run SQL: never under the lock the
    // target's every event takes.
    if (!isExecutable(unit, line))
        return error_illegal_line;
    std::lock_guard lock(mutex_);
    size_t slot = 0;
    while (slot < breakpoints_.size() && breakpoints_[slot].used)
        ++slot;
    if (slot == breakpoints_.size())
        breakpoints_.emplace_back();
    Breakpoint b{unit, line, true, true, {}, 0};
    if (!unit.name.empty()) {
        b.unit = unit.owner + "." + unit.name;
        b.definition = cache_ ? cache_->definition(b.unit) : 0;
    }
    breakpoints_[slot] = std::move(b);
    number = static_cast<int>(slot) + 1;
    publish();
    return success;
}

int DebugTarget::changeBreakpoint(int number, const std::function<void(Breakpoint&)>& change, bool deleting)
{
    std::lock_guard lock(mutex_);
    if (number < 1 || number > static_cast<int>(breakpoints_.size()))
        return error_no_such_breakpt;
    Breakpoint& b = breakpoints_[static_cast<size_t>(number) - 1];
    if (!b.used)
        return error_idle_breakpt;
    if (stale(b)) {
        // Its unit was redefined: it stops nowhere. Deleting it frees the
        // number all the same, and says why.
        if (deleting) {
            b.used = false;
            publish();
        }
        return error_stale_breakpt;
    }
    change(b);
    publish();
    return success;
}

int DebugTarget::deleteBreakpoint(int number)
{
    return changeBreakpoint(number, [](Breakpoint& b) { b.used = false; }, true);
}

int DebugTarget::enableBreakpoint(int number, bool enable)
{
    return changeBreakpoint(number, [enable](Breakpoint& b) { b.enabled = enable; });
}

std::vector<BreakpointInfo> DebugTarget::breakpoints() const
{
    std::lock_guard lock(mutex_);
    std::vector<BreakpointInfo> out;
    for (size_t i = 0; i < breakpoints_.size(); ++i) {
        const Breakpoint& b = breakpoints_[i];
        if (!b.used)
            continue;
        BreakpointInfo info;
        info.number = static_cast<int>(i) + 1;
        info.name = b.program.name;
        info.owner = b.program.owner;
        info.dbLink = b.program.dbLink;
        info.line = b.line;
        info.libunitType = b.program.libunitType.value_or(0);
        info.status = breakpoint_status_active | (b.enabled ? 0 : breakpoint_status_disabled);
        out.push_back(info);
    }
    return out;
}

} // namespace sandbox::debug
