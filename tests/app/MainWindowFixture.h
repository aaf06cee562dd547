// MainWindowFixture: the real main window with its data module on the
// offscreen platform, answered through a scripted modal interface, and
// helpers to drive it as a user would.
#pragma once

#include "app/frmMain.h"
#include "debugger/DebugModule.h"
#include "editor/frmPLSQLEditor.h"
#include "views/EntryListModel.h"
#include "views/GuiTestApp.h"
#include "views/ScriptedModalUi.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <memory>
#include <string>
#include <vector>

class MainWindowFixture : public ::testing::Test {
protected:
    MainWindowFixture() : app_(GuiTestApp()), modal_(ui) {}

    void SetUp() override
    {
        window = std::make_unique<TTarnelMainForm>();
        data = std::make_unique<TDataModule1>();
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
    }

    void TearDown() override
    {
        window->Shutdown();
        data.reset();
        window.reset();
        if (!dbFile_.isEmpty())
            for (const char* suffix : {"", "-wal", "-shm", "-journal"})
                QFile::remove(dbFile_ + suffix);
    }

    // Connects this test to a server of its own (a new database file with
    // the demo schema), for tests that create or change objects.
    void FreshServer()
    {
        dbFile_ = QDir::temp().filePath(QStringLiteral("tarnel-test-%1-%2.db")
                                            .arg(QCoreApplication::applicationPid())
                                            .arg(++serial_));
        QFile::remove(dbFile_);
        ui.Server = "sandbox:" + dbFile_.toStdString();
    }

    // Connect through the scripted dialog.
    void Connect(const std::string& user = "DEMO", const std::string& password = "demo")
    {
        ui.User = user;
        ui.Password = password;
        window->Connect1Click();
    }

    static std::vector<std::string> Lines(TEntryListBox* list)
    {
        std::vector<std::string> out;
        for (const auto& entry : list->Items()->Entries())
            out.push_back(entry.Text);
        return out;
    }

    static void Select(TEntryListBox* list, const std::string& name)
    {
        const auto& entries = list->Items()->Entries();
        for (std::size_t row = 0; row < entries.size(); ++row)
            if (entries[row].Text == name) {
                list->setCurrentIndex(list->Items()->index(static_cast<int>(row)));
                return;
            }
        FAIL() << name << " is not in " << list->objectName().toStdString();
    }

    // Double-clicks a program of the Function (or Procedure) list.
    TPLSQLTabSheet* Open(const std::string& name, TEntryListBox* list = nullptr)
    {
        list = list ? list : window->ListBox1;
        Select(list, name);
        window->ListBox1DblClick(list);
        return window->Editor->GetActiveTab();
    }

    // Runs a statement on the debugger session (DDL for a test's own units).
    void Execute(const std::string& text)
    {
        TOraSQL statement(&data->OraSession);
        statement.SQL().SetText(text);
        statement.Execute();
    }

    static void ProcessEvents() { QCoreApplication::processEvents(); }

    TScriptedModalUi ui;
    std::unique_ptr<TTarnelMainForm> window;
    std::unique_ptr<TDataModule1> data;

private:
    inline static int serial_ = 0;
    QString dbFile_;
    QApplication& app_;
    ScopedModalUi modal_;
};
