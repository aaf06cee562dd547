// Changing values at a stop through the Variables page (SET_VALUE), sparse
// collections (GET_INDEXES) and the variables of the package a program
// stopped in (GET_VALUE / SET_VALUE with a package handle), through the
// real window.
#include "app/MainWindowFixture.h"

#include "debugger/DebugRun.h"
#include "debugger/SandboxProgram.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>

namespace {

class ModifyValueTest : public MainWindowFixture {
protected:
    // Creates the units on a server of the test's own, then opens `name`
    // (a procedure) with a breakpoint on `line` and runs to it.
    TPLSQLTabSheet* StopIn(const std::vector<std::string>& units, const std::string& name, int line)
    {
        FreshServer();
        Connect();
        for (const std::string& unit : units)
            Execute(unit);
        Connect();
        TPLSQLTabSheet* tab = Open(name, window->ListBox2);
        tab->Debugger->ToggleBreakpoint(line);
        window->actRunToCursor->trigger();
        EXPECT_NE(window->ExecuteThread(), nullptr);
        window->actRunToException->trigger();
        EXPECT_EQ(tab->Debugger->CurrentLine, line);
        return tab;
    }

    // The Variables page brought to the front (it is read when shown).
    std::map<std::string, std::string> Variables() const
    {
        window->Editor->PageControl2->setCurrentIndex(6);
        std::map<std::string, std::string> values;
        QTreeWidget* view = window->Editor->VariablesView;
        for (int i = 0; i < view->topLevelItemCount(); ++i)
            values[view->topLevelItem(i)->text(0).toStdString()] = view->topLevelItem(i)->text(1).toStdString();
        return values;
    }

    std::vector<std::string> Names() const
    {
        window->Editor->PageControl2->setCurrentIndex(6);
        std::vector<std::string> names;
        QTreeWidget* view = window->Editor->VariablesView;
        for (int i = 0; i < view->topLevelItemCount(); ++i)
            names.push_back(view->topLevelItem(i)->text(0).toStdString());
        return names;
    }

    // Double-clicks a variable's value, types `value` and presses Enter.
    void Edit(const std::string& name, const QString& value)
    {
        QTreeWidget* view = window->Editor->VariablesView;
        window->Editor->PageControl2->setCurrentIndex(6);
        QTreeWidgetItem* item = nullptr;
        for (int i = 0; i < view->topLevelItemCount(); ++i)
            if (view->topLevelItem(i)->text(0).toStdString() == name)
                item = view->topLevelItem(i);
        ASSERT_NE(item, nullptr) << name;
        // F2 on the current row opens its value for editing.
        view->setFocus();
        view->setCurrentItem(item);
        QTest::keyClick(view, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << name << " is not editable";
        editor->setText(value);
        const std::size_t sent = Count(Log(), "SET_VALUE ");
        QTest::keyClick(editor, Qt::Key_Return);
        // The change goes to the server once the edit has closed.
        for (int i = 0; i < 100 && Count(Log(), "SET_VALUE ") == sent; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(Count(Log(), "SET_VALUE "), sent + 1) << name;
    }

    void EndRun()
    {
        while (window->ExecuteThread())
            window->actRunToException->trigger();
    }

    static std::size_t Count(const std::string& text, const std::string& part)
    {
        std::size_t n = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }

    std::string Output() const { return window->Editor->Memo2->toPlainText().toStdString(); }
    std::string Log() const { return window->Editor->Memo1->toPlainText().toStdString(); }
};

TEST_F(ModifyValueTest, ChangedLocalsChangeWhatTheProgramComputes)
{
    testrun::Watchdog watchdog;
    StopIn({"CREATE OR REPLACE PROCEDURE modify_me IS\n"
            "  v_total NUMBER := 10;\n"
            "  v_note  VARCHAR2(8) := 'a';\n"
            "  v_code  VARCHAR2(8) := '1';\n"
            "BEGIN\n"
            "  v_total := v_total * 2;\n"
            "  DBMS_OUTPUT.PUT_LINE(v_total || ' ' || v_note || ' ' || v_code);\n"
            "END modify_me;"},
           "MODIFY_ME", 6);
    Edit("V_TOTAL", "21");
    EXPECT_EQ(Variables()["V_TOTAL"], "21");
    Edit("V_NOTE", "it's");     // the quote goes in as a character
    Edit("V_CODE", "007");      // text stays text
    EXPECT_EQ(Variables()["V_NOTE"], "it's");
    EXPECT_NE(Log().find("SET_VALUE V_TOTAL := 21; : success (0)"), std::string::npos) << Log();
    EXPECT_NE(Log().find("SET_VALUE V_NOTE := 'it''s'; : success (0)"), std::string::npos) << Log();

    // Refused by the server: the status in a box, the value as it was.
    ui.Messages.clear();
    Edit("V_NOTE", "far too long for eight");
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0], "V_NOTE was not changed: error_illegal_value (5)");
    EXPECT_EQ(Variables()["V_NOTE"], "it's");
    // Text that tries to end the literal is the value, nothing else runs.
    Edit("V_CODE", "1'; v_total := '0");
    EXPECT_EQ(Variables()["V_TOTAL"], "21");

    EndRun();
    EXPECT_EQ(Output(), "42 it's 007");
}

TEST_F(ModifyValueTest, ASparseCollectionShowsEveryElementItHas)
{
    testrun::Watchdog watchdog;
    StopIn({"CREATE OR REPLACE PROCEDURE sparse_proc IS\n"
            "  TYPE t_tab IS TABLE OF VARCHAR2(10) INDEX BY PLS_INTEGER;\n"
            "  v_tab t_tab;\n"
            "BEGIN\n"
            "  v_tab(-5) := 'minus';\n"
            "  v_tab(3) := 'three';\n"
            "  v_tab(100) := NULL;\n"
            "  NULL;\n"
            "END sparse_proc;"},
           "SPARSE_PROC", 8);
    EXPECT_EQ(Names(), (std::vector<std::string>{"V_TAB", "V_TAB(-5)", "V_TAB(3)", "V_TAB(100)"}));
    EXPECT_EQ(Variables()["V_TAB(-5)"], "minus");
    EXPECT_EQ(Variables()["V_TAB(100)"], "NULL");
    Edit("V_TAB(3)", "drei");
    EXPECT_EQ(Variables()["V_TAB(3)"], "drei");
    window->actCancel->trigger();
    EndRun();
}

TEST_F(ModifyValueTest, ThePackageOfTheStopShowsItsVariablesAndTakesNewValues)
{
    testrun::Watchdog watchdog;
    TPLSQLTabSheet* tab = StopIn({"CREATE OR REPLACE PACKAGE counter_pkg IS\n"
                                  "  g_count NUMBER := 0;\n"
                                  "  PROCEDURE bump;\n"
                                  "END counter_pkg;",
                                  "CREATE OR REPLACE PACKAGE BODY counter_pkg IS\n"
                                  "  g_step NUMBER := 5;\n"
                                  "  TYPE t_seen IS TABLE OF NUMBER INDEX BY PLS_INTEGER;\n"
                                  "  g_seen t_seen;\n"
                                  "  PROCEDURE bump IS\n"
                                  "    v_before NUMBER := g_count;\n"
                                  "  BEGIN\n"
                                  "    g_count := v_before + g_step;\n"
                                  "    g_seen(g_count) := v_before;\n"
                                  "  END bump;\n"
                                  "END counter_pkg;",
                                  "CREATE OR REPLACE PROCEDURE use_counter IS\n"
                                  "BEGIN\n"
                                  "  counter_pkg.bump;\n"
                                  "  counter_pkg.bump;\n"
                                  "  DBMS_OUTPUT.PUT_LINE(counter_pkg.g_count);\n"
                                  "END use_counter;"},
                                 "USE_COUNTER", 4);
    // Into the second call of bump, on its first statement (line 8 of the body).
    auto inBump = [&] {
        const TPLSQLRunInfo& stop = window->ActiveDebugRun()->RunInfo;
        return stop.Name == "COUNTER_PKG" && stop.Line == 8;
    };
    for (int guard = 0; guard < 6 && window->ExecuteThread() && !inBump(); ++guard)
        window->miDebugStepInto->trigger();
    ASSERT_TRUE(window->ExecuteThread() && inBump()) << Log();
    const auto values = Variables();
    EXPECT_EQ(values.at("V_BEFORE"), "5");
    EXPECT_EQ(values.at("COUNTER_PKG.G_COUNT"), "5");
    EXPECT_EQ(values.at("COUNTER_PKG.G_STEP"), "5");
    EXPECT_EQ(values.at("COUNTER_PKG.G_SEEN"), "(collection)");
    EXPECT_EQ(values.at("COUNTER_PKG.G_SEEN(5)"), "0");

    Edit("COUNTER_PKG.G_STEP", "100");
    EXPECT_EQ(Variables()["COUNTER_PKG.G_STEP"], "100");
    EndRun();
    EXPECT_EQ(Output(), "105") << Log().substr(Log().size() > 600 ? Log().size() - 600 : 0)
                               << ::testing::PrintToString(ui.Errors) << ::testing::PrintToString(ui.Messages);
    (void)tab;
}

} // namespace
