// debug_session.h - a debugged call driven through DBMS_DEBUG as a debugger
// does: the fixture's session is the target (its call runs on a thread of
// its own), a second session of the same server is the debugger.
#pragma once

#include "plsql_fixture.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <initializer_list>
#include <string>
#include <vector>

// DBMS_DEBUG's break flags (as the package's constants name them).
constexpr int kBreakException = 2, kBreakAnyCall = 12, kBreakNextLine = 32, kBreakHandler = 2048;

class DebugSessionTest : public PlsqlTest {
protected:
    void TearDown() override
    {
        if (target_.valid())
            finish();
    }

    // Switches the target to debug mode, starts `block` on it, attaches the
    // debugger and reads the first event (the start of the call).
    void startTarget(const std::string& block)
    {
        std::vector<sandbox::BindVar> id = outBinds({"id"});
        run("BEGIN :id := DBMS_DEBUG.INITIALIZE; DBMS_DEBUG.DEBUG_ON; END;", id);
        debugger = server->logon("DEMO", "demo");
        auto detachedNow = detached_.get_future().share();
        // The debugged call, then DEBUG_OFF once the debugger has left.
        target_ = std::async(std::launch::async, [this, block, detachedNow] {
            std::string e = error(block);
            detachedNow.wait_for(std::chrono::seconds(60));
            run("BEGIN DBMS_DEBUG.DEBUG_OFF; END;");
            return e;
        });
        std::vector<sandbox::BindVar> attach(1);
        attach[0].name = "id";
        attach[0].value = id[0].value;
        debugger->execute("DECLARE info DBMS_DEBUG.RUNTIME_INFO; r BINARY_INTEGER; BEGIN "
                          "DBMS_DEBUG.ATTACH_SESSION(:id); r := DBMS_DEBUG.SYNCHRONIZE(info, 0); END;",
                          attach);
    }

    // CONTINUE with `flags`: the stop as "line@depth reason [NAME[.ENTRYPOINT]]", or "end".
    std::string cont(int flags)
    {
        auto b = outBinds({"line", "depth", "reason", "term", "name", "entry"});
        b.insert(b.begin(), sandbox::BindVar{});
        b[0].name = "flags";
        b[0].value = sandbox::Value::integer(flags);
        auto v = debuggerCall("DECLARE info DBMS_DEBUG.RUNTIME_INFO; r BINARY_INTEGER; BEGIN "
                              "r := DBMS_DEBUG.CONTINUE(info, :flags, DBMS_DEBUG.info_getStackDepth + "
                              "DBMS_DEBUG.info_getLineInfo); :line := info.line#; :depth := info.stackdepth; "
                              ":reason := info.reason; :term := info.terminated; :name := info.program.name; "
                              ":entry := info.program.entrypointname; END;",
                              b);
        if (v[4] == "1")
            return "end";
        return v[1] + "@" + v[2] + " " + v[3] + (v[5].empty() ? "" : " " + v[5]) + (v[6].empty() ? "" : "." + v[6]);
    }

    // Steps over lines until the target stops on `line` of the running frame
    // (at most `limit` steps); false when it never does.
    bool stepTo(int line, int limit = 50)
    {
        for (int i = 0; i < limit; ++i) {
            std::string stop = cont(kBreakNextLine);
            if (stop == "end")
                return false;
            if (stop.rfind(std::to_string(line) + "@", 0) == 0)
                return true;
        }
        return false;
    }

    // Runs `block` on the debugger session; each bind's value as text.
    std::vector<std::string> debuggerCall(const std::string& block, std::vector<sandbox::BindVar>& binds)
    {
        debugger->execute(block, binds);
        std::vector<std::string> out;
        for (const auto& b : binds)
            out.push_back(b.value.toText());
        return out;
    }

    // Runs `block` on the debugger session with text OUT binds of these names.
    std::vector<std::string> ask(const std::string& block, std::initializer_list<const char*> outs)
    {
        auto b = outBinds(outs);
        return debuggerCall(block, b);
    }

    // Detaches the debugger and waits for the debugged call to end: its
    // error text ("" when it succeeded). A call that never ends stops the
    // test program (a watchdog, not a hang).
    std::string finish()
    {
        std::vector<sandbox::BindVar> none;
        if (debugger)
            debugger->execute("BEGIN DBMS_DEBUG.DETACH_SESSION; END;", none);
        detached_.set_value();
        if (target_.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            std::fprintf(stderr, "watchdog: the target never finished\n");
            std::_Exit(3);
        }
        return target_.get();
    }

    std::unique_ptr<sandbox::Session> debugger;

private:
    std::promise<void> detached_;
    std::future<std::string> target_;
};
