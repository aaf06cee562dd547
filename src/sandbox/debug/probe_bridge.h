// probe_bridge.h - connects the interpreter's probe of a target session to
// its DebugTarget: events become stops, the stopped frames answer GET_VALUE
// and PRINT_BACKTRACE.
#pragma once

#include "sandbox/debug/debug_target.h"
#include "sandbox/plsql/debug_hook.h"

#include <atomic>
#include <memory>

namespace sandbox::plsql {
class PlsqlSession;
}

namespace sandbox::debug {

class ProbeBridge : public plsql::DebugHook {
public:
    // `sessionId` names the target session to the library cache, whose pins
    // keep other sessions from replacing the units a stopped call is in.
    ProbeBridge(std::shared_ptr<DebugTarget> target, plsql::PlsqlSession& session, int sessionId,
                std::shared_ptr<plsql::LibraryCache> cache)
        : target_(std::move(target)), session_(session), sessionId_(sessionId), cache_(std::move(cache)) {}
    ~ProbeBridge() override { unpin(); }

    // DEBUG_ON: debugging starts with the session's next top-level call, not
    // inside the call that switches it on.
    void arm() { state_ = State::Armed; }
    // DEBUG_OFF: the call that switches it off is still debugged to its end;
    // then the probe leaves the session. Armed but not yet started, it
    // leaves at once.
    void disarm();

    bool wants(plsql::DebugEvent e, int line) const override;
    const plsql::DebugFilter* filter() const override { return &target_->filter(); }
    Action onEvent(plsql::DebugContext& ctx) override;

    static ProgramInfo programOf(const plsql::DebugFrame& frame);

private:
    enum class State { Armed, Active };

    // The units of a call that stopped stay pinned until the call ends.
    void pin(plsql::DebugContext& ctx);
    void unpin();

    std::shared_ptr<DebugTarget> target_;
    plsql::PlsqlSession& session_;
    const int sessionId_;
    std::shared_ptr<plsql::LibraryCache> cache_;
    State state_ = State::Armed;
    bool offRequested_ = false;
};

} // namespace sandbox::debug
