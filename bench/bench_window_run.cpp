// bench_window_run.cpp - compiling and debugging through the real window,
// each against the same statements through the data-access layer alone, in
// the same run:
//  (a) Compile of a 10,000-line procedure (script, error query, line map,
//      repaint) against the same three statements alone (goal: ratio <= 1.5),
//      and the time to compile a 20,000-line procedure (goal: under 1 s);
//  (b) one Step through the window (the action until the mark has moved and
//      the log holds its nine lines) against the bare step round trip
//      (sqContinue with flags 32 through the data module) (goal: <= 1.5);
//  (c) while a continue waits about three seconds on the server, the longest
//      gap between two ticks of a 10 ms UI timer (goal: under 50 ms).
#include "BenchSupport.h"
#include "app/frmMain.h"
#include "debugger/DebugModule.h"
#include "debugger/DebugRun.h"
#include "editor/frmPLSQLEditor.h"
#include "views/EntryListModel.h"
#include "views/ModalUi.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using bench::Clock;
using bench::Median;
using bench::MsSince;

std::string BigProcedure(const std::string& name, int lines)
{
    std::string text = "CREATE OR REPLACE PROCEDURE " + name + "(p_n IN NUMBER) IS\n  v NUMBER := 0;\nBEGIN\n";
    for (int i = 0; i < lines - 4; ++i)
        text += "  v := v + p_n * " + std::to_string(i % 97) + ";\n";
    return text + "END " + name + ";";
}

TPLSQLTabSheet* OpenByName(TTarnelMainForm& window, TEntryListBox* list, const std::string& name)
{
    const auto& entries = list->Items()->Entries();
    for (std::size_t row = 0; row < entries.size(); ++row)
        if (entries[row].Text == name) {
            list->setCurrentIndex(list->Items()->index(static_cast<int>(row)));
            window.ListBox1DblClick(list);
            return window.Editor->GetActiveTab();
        }
    return nullptr;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::TQuietUi ui;
    SetModalUi(&ui);
    int status = 0;
    {
        TTarnelMainForm window;
        TDataModule1 data;
        window.show();
        TOraSession plain;
        bench::LogOnPlain(plain, "sandbox");
        auto run = [&](const std::string& text) {
            TOraSQL s(&plain);
            s.SQL().SetText(text);
            s.Execute();
        };
        run(BigProcedure("big10k", 10000));
        run(BigProcedure("big20k", 20000));
        run("CREATE OR REPLACE PROCEDURE step_loop IS\n  n NUMBER := 0;\nBEGIN\n  FOR i IN 1 .. 1000000 LOOP\n"
            "    n := n + 1;\n  END LOOP;\nEND step_loop;");
        window.Connect1Click();

        // (a) Compile.
        TPLSQLTabSheet* tab = OpenByName(window, window.ListBox2, "BIG10K");
        TOraScript script(&plain);
        TSmartQuery errors(&plain);
        TOraSQL& lineMap = data.sqGetLineNum;
        auto alone = [&](const std::string& text) {
            script.SQL().SetText(text);
            script.Execute();
            errors.Close();
            errors.SQL().SetText("SELECT Line, Position, substr(text,1,200) text   FROM ALL_ERRORS  WHERE "
                                 "name=:objName    and type=:objType    and owner=:objOwner  ORDER BY Sequence ");
            errors.ParamByName("objName").SetAsString("BIG10K");
            errors.ParamByName("objType").SetAsString("PROCEDURE");
            errors.ParamByName("objOwner").SetAsString("DEMO");
            errors.Open();
            errors.Close();
            lineMap.ParamByName("program_namespace").SetAsInteger(1);
            lineMap.ParamByName("program_name").SetAsString("BIG10K");
            lineMap.ParamByName("program_owner").SetAsString("DEMO");
            lineMap.ParamByName("LibUnitType").SetAsInteger(0);
            lineMap.Execute();
        };
        const std::string text10k = tab->SourceText();
        std::vector<double> windowMs, aloneMs;
        for (int i = 0; i < 5; ++i) {
            auto t0 = Clock::now();
            window.actCompile->trigger();
            tab->SourceEdit->repaint();
            windowMs.push_back(MsSince(t0));
            t0 = Clock::now();
            alone(text10k);
            aloneMs.push_back(MsSince(t0));
        }
        const double compileRatio = Median(windowMs) / Median(aloneMs);
        std::printf("bench_window_run (a): Compile of a 10,000-line procedure\n");
        std::printf("  through the window:            %8.2f ms (median of 5)\n", Median(windowMs));
        std::printf("  the statements alone:          %8.2f ms\n", Median(aloneMs));
        std::printf("  ratio %.2f (goal <= 1.50) %s\n", compileRatio, compileRatio <= 1.5 ? "OK" : "OVER GOAL");
        TPLSQLTabSheet* tab20 = OpenByName(window, window.ListBox2, "BIG20K");
        auto t0 = Clock::now();
        window.actCompile->trigger();
        tab20->SourceEdit->repaint();
        const double ms20 = MsSince(t0);
        std::printf("  Compile of a 20,000-line procedure through the window: %.2f ms (goal < 1000 ms) %s\n", ms20,
                    ms20 < 1000 ? "OK" : "OVER GOAL");
        if (!tab20->ErrorModel->Items().empty())
            status = 1;

        // (b) One Step through the window against the bare round trip.
        TPLSQLTabSheet* loop = OpenByName(window, window.ListBox2, "STEP_LOOP");
        window.actRunToCursor->trigger();
        TOraSQL& bare = data.sqContinue;
        std::vector<double> stepMs, bareMs;
        for (int i = 0; i < 41; ++i) {
            const int before = window.Editor->Memo1->blockCount();
            t0 = Clock::now();
            window.actDebugStep->trigger();
            stepMs.push_back(MsSince(t0));
            if (window.Editor->Memo1->blockCount() != before + 9 || loop->CurrentLineMark < 1)
                status = 1;
            t0 = Clock::now();
            bare.ParamByName("default_timeout").SetAsInteger(60);
            bare.ParamByName("do_sync").SetAsInteger(0);
            bare.ParamByName("breakflags").SetAsInteger(32);
            bare.Execute();
            bareMs.push_back(MsSince(t0));
        }
        const double stepRatio = Median(stepMs) / Median(bareMs);
        std::printf("bench_window_run (b): one Step\n");
        std::printf("  through the window:            %8.3f ms (median of 41)\n", Median(stepMs));
        std::printf("  bare sqContinue (flags 32):    %8.3f ms\n", Median(bareMs));
        std::printf("  ratio %.2f (goal <= 1.50) %s\n", stepRatio, stepRatio <= 1.5 ? "OK" : "OVER GOAL");
        // The same with the Variables page shown (read at every stop; the
        // unit's source once per run): for information, no goal.
        window.Editor->PageControl2->setCurrentWidget(window.Editor->VariablesView->parentWidget());
        std::vector<double> shownMs;
        for (int i = 0; i < 21; ++i) {
            t0 = Clock::now();
            window.actDebugStep->trigger();
            shownMs.push_back(MsSince(t0));
        }
        if (window.Editor->VariablesView->topLevelItemCount() == 0)
            status = 1;
        std::printf("  with the Variables page shown: %8.3f ms (median of 21), ratio %.2f (no goal)\n",
                    Median(shownMs), Median(shownMs) / Median(bareMs));
        window.Editor->PageControl2->setCurrentIndex(0);

        // (c) A continue that waits about three seconds: calibrate the loop,
        // then run to a breakpoint after it while a 10 ms timer ticks.
        window.actCancel->trigger();
        while (window.ExecuteThread())
            window.actDebugStep->trigger();
        t0 = Clock::now();
        run("DECLARE n NUMBER := 0; BEGIN FOR i IN 1 .. 200000 LOOP n := n + 1; END LOOP; END;");
        const double perPass = MsSince(t0) / 200000;
        const long passes = std::max(1000L, static_cast<long>(3000 / std::max(perPass, 1e-6) / 1.3));
        run("CREATE OR REPLACE PROCEDURE slow_one IS\n  n NUMBER := 0;\nBEGIN\n  FOR i IN 1 .. " +
            std::to_string(passes) + " LOOP\n    n := n + 1;\n  END LOOP;\n  n := 0;\nEND slow_one;");
        window.Connect1Click();
        TPLSQLTabSheet* slow = OpenByName(window, window.ListBox2, "SLOW_ONE");
        slow->Debugger->ToggleBreakpoint(7);
        window.actRunToCursor->trigger();
        QTimer ticker;
        auto last = Clock::now();
        double worst = 0;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            worst = std::max(worst, MsSince(last));
            last = Clock::now();
        });
        ticker.start(10);
        last = Clock::now();
        t0 = Clock::now();
        window.actRunToExceptionExecute();   // flags 2: on to the breakpoint after the loop
        const double waited = MsSince(t0);
        ticker.stop();
        std::printf("bench_window_run (c): a continue that waited %.0f ms on the server (stopped at line %d)\n",
                    waited, slow->CurrentLineMark);
        std::printf("  longest gap between 10 ms timer ticks: %.1f ms (goal < 50 ms) %s\n", worst,
                    worst < 50 ? "OK" : "OVER GOAL");
        window.actCancel->trigger();
        while (window.ExecuteThread())
            window.actDebugStep->trigger();
        window.Shutdown();
    }
    SetModalUi(nullptr);
    return status;
}
