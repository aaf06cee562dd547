// screenshot_main.cpp - tarnel-screenshot: the real main window, driven to a
// typical state (connected to the sandbox as DEMO, a demo function open with
// breakpoints, stopped in a debug run with its log) and saved as a PNG. Used by
// scripts/screenshot under Xvfb to look at the window as a user sees it.
#include "app/frmMain.h"
#include "catalog/DBOraclePLSQL.h"
#include "debugger/DebugModule.h"
#include "editor/frmPLSQLEditor.h"
#include "views/EntryListModel.h"
#include "views/ModalUi.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QTimer>

#include <cstdlib>
#include <iostream>

namespace {

// Answers the connect dialog as DEMO/demo@sandbox and prints any box.
class TScriptedUi : public IModalUi {
public:
    void ShowMessage(const QString&) override {}
    void ShowPlainMessage(const QString& text) override { ShowError(text); }
    void ShowError(const QString& text) override { std::cerr << "error: " << text.toStdString() << '\n'; }
    int ExecDialog(QDialog&) override { return QDialog::Rejected; }
    bool Execute(TConnectDialogModel& model) override
    {
        model.Username = "DEMO";
        model.Password = "demo";
        model.Server = "sandbox";
        return model.Submit() == TConnectDialogModel::Outcome::Connected;
    }
};

void Select(TEntryListBox* list, const std::string& name)
{
    for (int row = 0; row < list->Items()->rowCount(); ++row)
        if (list->Items()->Entries()[static_cast<std::size_t>(row)].Text == name)
            list->setCurrentIndex(list->Items()->index(row));
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    app.setApplicationName("Tarnel");
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("tarnel.png");
    // A second argument shows that page of the lower page control, with two
    // watches and the breakpoint on line 3 disabled.
    const int page = argc > 2 ? std::atoi(argv[2]) : -1;

    TScriptedUi ui;
    SetModalUi(&ui);
    int result = 1;
    {
        TTarnelMainForm window;
        TDataModule1 dataModule;
        window.resize(1100, 720);
        window.show();
        window.Connect1Click();
        Select(window.ListBox1, "ANNUAL_PAY");
        window.ListBox1DblClick(window.ListBox1);
        window.UpdateCommandState();
        TPLSQLTabSheet* tab = window.Editor->GetActiveTab();
        if (tab) {
            // A real debug run of ANNUAL_PAY(7839), stopped at its breakpoint.
            tab->Debugger->ToggleBreakpoint(12);
            tab->Debugger->ToggleBreakpoint(3);
            tab->ParamModel->GetItem(1)->SetValue("7839");
            tab->ProcedureItem->Script = BuildCallBlock(*tab->ProcedureItem);
            if (page >= 0) {
                tab->Debugger->SetBreakpointEnabled(3, false);
                window.AddWatch("v_total");
                window.AddWatch("v_sal * 12 + NVL(v_comm, 0)");
            }
            window.actRunToCursor->trigger();
            window.actRunToExceptionExecute();   // on to the breakpoint on line 12
        }
        window.Editor->PageControl2->setCurrentIndex(page >= 0 ? page : 3);
        QTimer::singleShot(800, &app, [&] {
            QPixmap shot = window.grab();
            result = shot.save(out) ? 0 : 1;
            std::cout << (result == 0 ? "saved " : "could not save ") << out.toStdString() << '\n';
            app.quit();
        });
        app.exec();
        if (tab && window.ExecuteThread()) {
            window.actCancel->trigger();
            while (window.ExecuteThread())
                window.actDebugStep->trigger();
        }
        window.Shutdown();
    }
    SetModalUi(nullptr);
    return result;
}
