// interp_debug.cpp - the debug probe: turns interpreter events into
// DebugHook calls and lets the debugger read the frames and variables of the
// stopped program.
#include "sandbox/plsql/debug_vars.h"
#include "sandbox/plsql/exec.h"

namespace sandbox::plsql {
namespace {

class ExecDebugContext : public DebugContext {
public:
    ExecDebugContext(Exec& x, DebugEvent ev, const RaisedError* err)
        : x_(x), ev_(ev), err_(err), entering_(x.enteringFrame && ev == DebugEvent::Line)
    {
        for (Frame* f = x.frame; f; f = f->caller)
            if (f->routine || f->initializing)
                frames_.insert(frames_.begin(), f);
    }

    DebugEvent event() const override { return ev_; }
    bool cancelRequested() const override { return x_.svc.cancelRequested(); }
    int depth() const override { return static_cast<int>(frames_.size()); }
    bool entering() const override { return entering_; }

    DebugFrame frame(int depth) const override
    {
        DebugFrame d;
        const Frame* f = at(depth);
        if (!f)
            return d;
        d.depth = depth;
        d.line = f->line;
        d.initializing = f->initializing;
        const Unit* u = f->unit;
        if (!u || u->type == "ANONYMOUS BLOCK") {
            d.unitType = "ANONYMOUS BLOCK";
            if (f->routine && f->routine->level > 1)
                d.entrypoint = f->routine->name;
            return d;
        }
        d.owner = u->owner;
        d.name = u->name;
        d.unitType = u->type == "PACKAGE" ? "PACKAGE BODY" : u->type;
        if (!f->routine && u->type == "PACKAGE" && !f->inBody)
            d.unitType = "PACKAGE";   // a package specification's declarations
        // Only a nested subprogram has an entry point name; a package's own
        // subprograms are known by the package (and the line) alone.
        if (f->routine && f->routine->level > 1)
            d.entrypoint = f->routine->name;
        return d;
    }

    DebugValue value(int depth, const std::string& name, const std::string& format) const override
    {
        return vars_.read(DebugPlace{depth, {}, {}}, name, format);
    }
    DebugValue valueAt(const DebugPlace& place, const std::string& name, const std::string& format) const override
    {
        return vars_.read(place, name, format);
    }
    DebugValueStatus assign(const DebugPlace& place, const std::string& name, const DebugLiteral& value) override
    {
        return vars_.assign(place, name, value);
    }
    DebugValueStatus indexes(const DebugPlace& place, const std::string& name,
                             std::vector<int64_t>& out) const override
    {
        return vars_.indexes(place, name, out);
    }

    int errorCode() const override { return err_ ? err_->code : 0; }
    std::string errorMessage() const override { return err_ ? err_->message : std::string(); }

private:
    const Frame* at(int depth) const
    {
        if (depth < 1 || depth > static_cast<int>(frames_.size()))
            return nullptr;
        return frames_[depth - 1];
    }

    Exec& x_;
    DebugEvent ev_;
    const RaisedError* err_;
    const bool entering_;
    std::vector<Frame*> frames_;
    DebugVariables vars_{x_, frames_};
};

} // namespace

void Exec::lineEvent(int line)
{
    if (frame->hookLine == line)
        return;
    frame->hookLine = line;
    enteringFrame = !frame->lineReported;
    frame->lineReported = true;
    debugEvent(DebugEvent::Line);
    enteringFrame = false;
}

void Exec::debugEvent(DebugEvent ev, const RaisedError* err)
{
    if (!hook || !hook->wants(ev, frame ? frame->line : 0))
        return;
    // No events from inside the hook itself.
    DebugHook* h = hook;
    hook = nullptr;
    trap = false;
    ExecDebugContext ctx(*this, ev, err);
    DebugHook::Action a = DebugHook::Action::Continue;
    try {
        a = h->onEvent(ctx);
    } catch (...) {
        hook = h;
        trap = true;
        throw;
    }
    // The debugger may have been detached meanwhile.
    setHook(state.debugHook);
    if (a == DebugHook::Action::Abort)
        throw Cancelled{};
}

} // namespace sandbox::plsql
