// bench_window.cpp - the main window's two heavy paths, each against the
// data-access layer alone in the same run:
//  (a) Connect to a sandbox holding 100,000 catalogue objects until the three
//      browser lists and the highlighter are filled, against reading the same
//      rows through TSmartQuery (goal: ratio <= 2; peak resident memory of the
//      process after Connect under 200 MB);
//  (b) opening a 10,000-line program (source, arguments, line map, first
//      paint), against reading its source rows alone (goal: ratio <= 3).
#include "BenchSupport.h"
#include "app/frmMain.h"
#include "debugger/DebugModule.h"
#include "editor/frmPLSQLEditor.h"
#include "views/EntryListModel.h"
#include "views/ModalUi.h"

#include <Qsci/qsciscintilla.h>

#include "sandbox/boot/sandbox.h"

#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kObjects = 100000;
constexpr int kProgramLines = 10000;
constexpr int kRuns = 7;

// A fifth of the objects belong to DEMO, so its lists are long.
void fillCatalogue(const std::string& path)
{
    bench::FillCatalogue(path, kObjects,
                         [](int i) { return i % 5 == 0 ? std::string("DEMO") : "APP_OWNER_" + std::to_string(i % 20); });
}

long peakRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string path = "/tmp/tarnel-bench-window-" + std::to_string(::getpid()) + ".db";
    sandbox::openSandbox(path);   // creates the file with the demo schema
    fillCatalogue(path);

    bench::TQuietUi ui;
    ui.Server = "sandbox:" + path;
    SetModalUi(&ui);
    int status = 0;
    {
        TTarnelMainForm window;
        TDataModule1 data;
        window.show();

        // (a) Connect.
        TOraSession plain;
        bench::LogOnPlain(plain, ui.Server);
        TSmartQuery query(&plain);
        auto readRows = [&] {
            query.Close();
            query.SQL().SetText("SELECT owner,object_type,object_name  FROM sys.all_objects WHERE object_type IN "
                                "('VIEW','TABLE','TYPE','SEQUENCE','PACKAGE', 'PACKAGE BODY','FUNCTION','PROCEDURE') "
                                "ORDER BY 1,2,3");
            query.Open();
            std::size_t chars = 0;
            for (query.First(); !query.Eof(); query.Next())
                chars += query.Fields(0).AsString().size() + query.Fields(1).AsString().size() +
                         query.Fields(2).AsString().size();
            query.Close();
            return chars;
        };
        std::vector<double> connectMs, readMs;
        for (int i = 0; i < kRuns; ++i) {
            auto t0 = bench::Clock::now();
            window.Connect1Click();
            app.processEvents();
            connectMs.push_back(bench::MsSince(t0));
            t0 = bench::Clock::now();
            readRows();
            readMs.push_back(bench::MsSince(t0));
        }
        const long rssKiB = peakRssKiB();
        const double connectRatio = bench::Median(connectMs) / bench::Median(readMs);
        std::printf("bench_window (a): Connect with %d catalogue objects (%d functions listed)\n", kObjects,
                    window.ListBox1->model()->rowCount());
        std::printf("  Connect through the window:   %8.2f ms (median of %d)\n", bench::Median(connectMs), kRuns);
        std::printf("  TSmartQuery alone (reference): %8.2f ms\n", bench::Median(readMs));
        std::printf("  ratio %.2f (goal <= 2.00) %s\n", connectRatio, connectRatio <= 2.0 ? "OK" : "OVER GOAL");
        std::printf("  peak resident memory: %.1f MB (goal < 200 MB) %s\n", rssKiB / 1024.0,
                    rssKiB < 200 * 1024 ? "OK" : "OVER GOAL");

        // (b) Opening a 10,000-line program.
        std::string source = "CREATE OR REPLACE PROCEDURE big_one(p_n IN NUMBER) IS\n  v NUMBER := 0;\nBEGIN\n";
        for (int i = 0; i < kProgramLines - 4; ++i)
            source += "  v := v + p_n * " + std::to_string(i % 97) + ";\n";
        source += "END big_one;";
        TOraSQL create(&plain);
        create.SQL().SetText(source);
        create.Execute();

        auto readSource = [&] {
            query.Close();
            query.SQL().SetText("SELECT Text FROM SYS.All_Source  WHERE OWNER = :owner   AND NAME = :name   AND "
                                "TYPE = :type ORDER BY Type,Line");
            query.ParamByName("owner").SetAsString("DEMO");
            query.ParamByName("name").SetAsString("BIG_ONE");
            query.ParamByName("type").SetAsString("PROCEDURE");
            query.Open();
            std::size_t lines = 0;
            for (query.First(); !query.Eof(); query.Next())
                lines += query.Fields(0).AsString().empty() ? 0 : 1;
            query.Close();
            return lines;
        };
        std::vector<double> openMs, sourceMs;
        for (int i = 0; i < kRuns; ++i) {
            auto entry = std::make_shared<TProcedureItem>("DEMO", "BIG_ONE", ptProcedure);
            auto t0 = bench::Clock::now();
            TPLSQLTabSheet* tab = window.Editor->OpenProcedure(entry);
            tab->SourceEdit->repaint();
            openMs.push_back(bench::MsSince(t0));
            if (tab->LineCount() != kProgramLines)
                status = 1;
            t0 = bench::Clock::now();
            readSource();
            sourceMs.push_back(bench::MsSince(t0));
        }
        const double openRatio = bench::Median(openMs) / bench::Median(sourceMs);
        std::printf("bench_window (b): opening a %d-line program\n", kProgramLines);
        std::printf("  open through the window:          %8.2f ms (median of %d)\n", bench::Median(openMs), kRuns);
        std::printf("  source rows alone (reference):    %8.2f ms\n", bench::Median(sourceMs));
        std::printf("  ratio %.2f (goal <= 3.00) %s\n", openRatio, openRatio <= 3.0 ? "OK" : "OVER GOAL");
        window.Shutdown();
    }
    SetModalUi(nullptr);
    for (const char* suffix : {"", "-wal", "-shm"})
        std::remove((path + suffix).c_str());
    return status;
}
