// Save PL/SQL As, Load PL/SQL and Exit through the real window: the file
// dialogs and questions answered by the scripted modal interface.
#include "app/MainWindowFixture.h"

#include "debugger/SandboxProgram.h"
#include "editor/SourceFiles.h"

#include <Qsci/qsciscintilla.h>

#include <QTemporaryDir>
#include <QTest>

namespace {

using SourceFilesTest = MainWindowFixture;

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

TEST_F(SourceFilesTest, SaveThenLoadRoundTripsAKoreanCommentUnchanged)
{
    QTemporaryDir dir;
    Connect();
    TPLSQLTabSheet* tab = Open("BONUS_RATE");
    tab->SourceEdit->insertAt(QStringLiteral("-- 보너스 비율: 한글 주석 ✓\n"), 1, 0);
    const QString edited = tab->SourceEdit->text();
    ASSERT_TRUE(tab->SourceEdit->isModified());

    // Ctrl+S is Save PL/SQL As; the dialog suggests the program's name.
    const QString path = dir.filePath("bonus.sql");
    ui.SavePaths.push_back(path);
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(ui.Asked.size(), 1u);
    EXPECT_NE(ui.Asked[0].find("[bonus_rate.sql]"), std::string::npos) << ui.Asked[0];
    EXPECT_EQ(ReadBytes(path), edited.toUtf8());
    EXPECT_FALSE(tab->SourceEdit->isModified());

    // Edited again: Load asks first; Yes replaces the text with the file's.
    tab->SourceEdit->setText(QStringLiteral("something else"));
    ui.Confirmations.push_back(true);
    ui.OpenPaths.push_back(path);
    window->LoadPLSQL1->trigger();
    ASSERT_EQ(ui.Questions.size(), 1u);
    EXPECT_NE(ui.Questions[0].find("DEMO.BONUS_RATE"), std::string::npos);
    EXPECT_EQ(tab->SourceEdit->text(), edited);
    EXPECT_EQ(tab->SourceText().find("\r\n-- 보너스 비율: 한글 주석 ✓\r\n"), tab->SourceText().find("\r\n"));
    EXPECT_FALSE(tab->SourceEdit->isModified());
    EXPECT_TRUE(ui.Errors.empty());
}

TEST_F(SourceFilesTest, LoadAsksOnlyAfterAnEditAndNoOrCancelChangesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("other.sql");
    // A byte order mark and CR LF line ends, as Windows editors write them.
    WriteBytes(path, QByteArray("\xEF\xBB\xBF") + "BEGIN\r\n  NULL; -- 끝\r\nEND;\r\n");
    Connect();
    TPLSQLTabSheet* tab = Open("BONUS_RATE");
    const QString original = tab->SourceEdit->text();

    // Unedited: no question; a cancelled file dialog loads nothing.
    window->LoadPLSQL1->trigger();
    EXPECT_TRUE(ui.Questions.empty());
    EXPECT_EQ(ui.Asked.size(), 1u);
    EXPECT_EQ(tab->SourceEdit->text(), original);

    // Edited, answered No: no file dialog at all, the edit stays.
    tab->SourceEdit->insertAt(QStringLiteral("x"), 0, 0);
    const QString edited = tab->SourceEdit->text();
    ui.Confirmations.push_back(false);
    ui.OpenPaths.push_back(path);
    window->LoadPLSQL1->trigger();
    EXPECT_EQ(ui.Questions.size(), 1u);
    EXPECT_EQ(ui.Asked.size(), 1u);
    EXPECT_EQ(tab->SourceEdit->text(), edited);

    // Yes: the file's text, LF line ends, without the mark.
    ui.Confirmations.push_back(true);
    window->LoadPLSQL1->trigger();
    EXPECT_EQ(tab->SourceEdit->text(), QStringLiteral("BEGIN\n  NULL; -- 끝\nEND;\n"));

    // Without a tab the commands do nothing.
    ui.SavePaths.push_back(dir.filePath("never.sql"));
    window->Editor->EditorPages->removeTab(0);
    delete tab;
    window->SavePLSQLAs1->trigger();
    EXPECT_FALSE(QFile::exists(dir.filePath("never.sql")));
}

TEST_F(SourceFilesTest, FilesThatCannotBeReadOrWrittenShowAnErrorAndKeepTheText)
{
    QTemporaryDir dir;
    const QString latin1 = dir.filePath("latin1.sql");
    WriteBytes(latin1, QByteArray("-- caf\xE9\n"));
    Connect();
    TPLSQLTabSheet* tab = Open("BONUS_RATE");
    const QString original = tab->SourceEdit->text();

    const struct {
        const char* name;
        bool save;
        QString path;
        const char* error;
    } cases[] = {
        {"not UTF-8", false, latin1, "the file is not UTF-8 text"},
        {"missing file", false, dir.filePath("missing.sql"), "Cannot read"},
        {"folder that does not exist", true, dir.filePath("no/such/folder/x.sql"), "Cannot write"},
    };
    for (const auto& c : cases) {
        ui.Clear();
        (c.save ? ui.SavePaths : ui.OpenPaths).push_back(c.path);
        (c.save ? window->SavePLSQLAs1 : window->LoadPLSQL1)->trigger();
        ASSERT_EQ(ui.Errors.size(), 1u) << c.name;
        EXPECT_NE(ui.Errors[0].find(c.error), std::string::npos) << c.name << ": " << ui.Errors[0];
        EXPECT_EQ(tab->SourceEdit->text(), original) << c.name;
    }
}

TEST_F(SourceFilesTest, LoadIsRefusedForTheTabBeingDebugged)
{
    testrun::Watchdog watchdog;
    QTemporaryDir dir;
    const QString path = dir.filePath("x.sql");
    WriteBytes(path, "BEGIN NULL; END;\n");
    Connect();
    TPLSQLTabSheet* tab = Open("BONUS_RATE");
    const QString original = tab->SourceEdit->text();
    window->actRunToCursor->trigger();
    ASSERT_NE(window->ExecuteThread(), nullptr);
    ui.Clear();
    ui.OpenPaths.push_back(path);
    window->LoadPLSQL1->trigger();
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_NE(ui.Messages[0].find("is being debugged"), std::string::npos);
    EXPECT_EQ(tab->SourceEdit->text(), original);
    EXPECT_TRUE(ui.Asked.empty());

    // Exit ends the run and closes the window, as closing it does.
    EXPECT_TRUE(window->isVisible());
    window->Exit1->trigger();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->ExecuteThread(), nullptr);
}

} // namespace
