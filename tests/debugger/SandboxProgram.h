// SandboxProgram: what the tests of runs need around a program of the demo
// schema: a data module connected as DEMO, the program's catalogue entry with
// its argument model and tab run state (line map loaded), a recorder of the
// statements sent, and a watchdog against hangs.
#pragma once

#include "catalog/DBObjects.h"
#include "catalog/PLSQLParameter.h"
#include "catalog/SmartQueryReader.h"
#include "db/OraScript.h"
#include "db/StatementObserver.h"
#include "debugger/DebugModule.h"
#include "debugger/LineMap.h"
#include "debugger/uTarnelDebugger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testrun {

using namespace std::chrono_literals;

// Ends the test program when a run hangs, well before any server timeout
// (60 s) could pass unnoticed.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit = 40s)
        : thread_([this, limit] {
              const auto deadline = std::chrono::steady_clock::now() + limit;
              while (!done_ && std::chrono::steady_clock::now() < deadline)
                  std::this_thread::sleep_for(20ms);
              if (!done_) {
                  std::fprintf(stderr, "run hung: watchdog expired\n");
                  std::_Exit(2);
              }
          })
    {
    }
    ~Watchdog()
    {
        done_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

inline void Connect(TDataModule1& dm)
{
    dm.OraSession.SetConnectPrompt(false);
    dm.OraSession.SetConnectString("DEMO/demo@sandbox");
    dm.OraSession.ConnectDirect();
}

// Creates (or replaces) stored programs; fails the test on a rejected one
// unless errors are wanted.
inline void CreatePrograms(const std::string& script, bool errorsWanted = false)
{
    TOraSession setup;
    setup.SetConnectPrompt(false);
    setup.SetConnectString("DEMO/demo@sandbox");
    TOraScript create(&setup);
    create.SQL().SetText(script);
    create.OnError = [errorsWanted](const EOraError& e) {
        if (!errorsWanted)
            ADD_FAILURE() << e.what();
    };
    create.Execute();
}

// One program as its tab holds it.
struct Program {
    Program(TDataModule1& dm, const std::string& name, TDBObjectType kind)
        : item(std::make_shared<TProcedureItem>("DEMO", name, kind))
    {
        Reload(dm);
    }

    void Reload(TDataModule1& dm)
    {
        dm.OraMeta.Close();
        dm.OraMeta.SQL().SetText(ArgumentsSQL);
        dm.OraMeta.ParamByName("owner").SetAsString(item->ProcedureOwner);
        dm.OraMeta.ParamByName("name").SetAsString(item->ProcedureName);
        dm.OraMeta.ParamByName("type").SetAsString(std::string(DBObjectTypeNames[item->ProcedureTypes]));
        dm.OraMeta.Open();
        TSmartQueryReader reader(dm.OraMeta);
        params.LoadArguments(reader, item);

        TOraSQL& q = dm.sqGetLineNum;
        q.ParamByName("program_namespace").SetAsInteger(1);
        q.ParamByName("program_name").SetAsString(item->ProcedureName);
        q.ParamByName("program_owner").SetAsString(item->ProcedureOwner);
        q.ParamByName("LibUnitType").SetAsInteger(0);
        q.Execute();
        EXPECT_EQ(q.ParamByName("Status").AsInteger(), 0) << item->ProcedureName;
        DecodeLineMap(debugger, q.ParamByName("MaxLine").AsInteger(), q.ParamByName("LineMap").AsString());
    }

    TParamObject& Row(const std::string& argumentName)
    {
        for (auto& row : params.Items())
            if (CallName(*row) == argumentName)
                return *row;
        throw std::out_of_range("no argument " + argumentName);
    }
    static std::string CallName(const TParamObject& row) { return row.IsResultRow() ? "ret" : row.ArgumentName; }

    void SetValues(const std::map<std::string, std::string>& values)
    {
        for (const auto& [name, value] : values)
            Row(name).SetValue(value);
    }

    std::shared_ptr<TProcedureItem> item;
    TParamModel params;
    TSampleDebugger debugger;
};

// A statement as the server saw it, named after the data module's component
// that sends it ("call" for a program's call, "other" for anything else).
struct Sent {
    std::string name;
    std::string session;
    std::string text;
    std::vector<db::ObservedBind> binds;

    std::string Bind(const std::string& bind) const
    {
        for (const auto& b : binds)
            if (db::SameName(b.name, bind))
                return b.value.value_or("NULL");
        return "<none>";
    }
};

class Recorder {
public:
    explicit Recorder(TDataModule1& dm)
        : names_{
              {dm.sqSetPLSQLDebug.SQL().Text(), "sqSetPLSQLDebug"},
              {dm.sqInitialize.SQL().Text(), "sqInitialize"},
              {dm.sqDebugOn.SQL().Text(), "sqDebugOn"},
              {dm.sqDebugOff.SQL().Text(), "sqDebugOff"},
              {dm.sqAttach.SQL().Text(), "sqAttach"},
              {dm.sqContinue.SQL().Text(), "sqContinue"},
              {dm.sqContinue2.SQL().Text(), "sqContinue2"},
              {dm.sqSetBreakpoint.SQL().Text(), "sqSetBreakpoint"},
              {dm.sqDeleteBreakpoint.SQL().Text(), "sqDeleteBreakpoint"},
              {dm.sqDetach.SQL().Text(), "sqDetach"},
          },
          observer_([this](const db::ObservedStatement& s) {
              Sent sent{Name(s), s.session, s.text, s.binds};
              std::lock_guard lock(mutex_);
              sent_.push_back(std::move(sent));
          })
    {
    }

    std::vector<Sent> All() const
    {
        std::lock_guard lock(mutex_);
        return sent_;
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& s : All())
            names.push_back(s.name);
        return names;
    }
    // The statements of the UI thread, without the worker's three.
    std::vector<std::string> UiNames() const
    {
        std::vector<std::string> names;
        for (const auto& s : All())
            if (s.name != "call" && s.name != "sqDebugOff" && s.name != "sqDetach")
                names.push_back(s.name);
        return names;
    }
    std::vector<std::string> WorkerNames() const
    {
        std::vector<std::string> names;
        for (const auto& s : All())
            if (s.name == "call" || s.name == "sqDebugOff" || s.name == "sqDetach")
                names.push_back(s.name);
        return names;
    }
    std::vector<Sent> Named(const std::string& name) const
    {
        std::vector<Sent> out;
        for (const auto& s : All())
            if (s.name == name)
                out.push_back(s);
        return out;
    }
    std::vector<std::string> ContinueFlags() const
    {
        std::vector<std::string> flags;
        for (const auto& s : Named("sqContinue"))
            flags.push_back(s.Bind("breakflags"));
        return flags;
    }
    void Clear()
    {
        std::lock_guard lock(mutex_);
        sent_.clear();
    }

private:
    std::string Name(const db::ObservedStatement& s) const
    {
        if (auto it = names_.find(s.text); it != names_.end())
            return it->second;
        if (s.text.rfind("ALTER ", 0) == 0 && s.text.find(" COMPILE  DEBUG") != std::string::npos)
            return "sqAlterCompileDebug";
        if (s.text.rfind("begin ", 0) == 0 || s.text.rfind("DECLARE", 0) == 0 || s.text.rfind("BEGIN", 0) == 0)
            return "call";
        return "other";
    }

    std::map<std::string, std::string> names_;
    mutable std::mutex mutex_;
    std::vector<Sent> sent_;
    db::ScopedStatementObserver observer_;
};

} // namespace testrun
