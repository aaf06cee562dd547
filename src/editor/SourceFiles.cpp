// SourceFiles: saving and loading a tab's text.
#include "editor/SourceFiles.h"

#include "catalog/DBObjects.h"
#include "editor/frmPLSQLEditor.h"
#include "views/ModalUi.h"

#include <Qsci/qsciscintilla.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

// The folder of the last file saved or loaded; the next dialog starts there.
QString& LastFolder()
{
    static QString folder;
    return folder;
}

void Remember(const QString& path)
{
    LastFolder() = QFileInfo(path).absolutePath();
}

[[noreturn]] void Fail(const QString& what, const QString& path, const QString& reason)
{
    throw ESourceFileError(QStringLiteral("%1 %2: %3").arg(what, QDir::toNativeSeparators(path), reason).toStdString());
}

} // namespace

void SaveSourceFile(const QString& path, const QString& text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        Fail(QStringLiteral("Cannot write"), path, file.errorString());
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit())
        Fail(QStringLiteral("Cannot write"), path, file.errorString());
}

QString LoadSourceFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("Cannot read"), path, file.errorString());
    if (file.size() > MaxSourceFileBytes)
        Fail(QStringLiteral("Cannot load"), path,
             QStringLiteral("the file is larger than %1 MB").arg(MaxSourceFileBytes / (1024 * 1024)));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        Fail(QStringLiteral("Cannot read"), path, file.errorString());
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        Fail(QStringLiteral("Cannot load"), path, QStringLiteral("the file is not UTF-8 text"));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar('\r'), QChar('\n'));
    return text;
}

QString SourceFileFilter()
{
    return QStringLiteral("PL/SQL files (*.sql *.pls *.plb *.pks *.pkb *.prc *.fnc);;All files (*)");
}

bool SaveTabAs(TPLSQLTabSheet& tab, IModalUi& ui)
{
    QString name = QString::fromStdString(tab.ProcedureItem->ProcedureName).toLower() + QStringLiteral(".sql");
    if (!LastFolder().isEmpty())
        name = QDir(LastFolder()).filePath(name);
    const QString path = ui.AskSaveFile(QStringLiteral("Save PL/SQL As"), name, SourceFileFilter());
    if (path.isEmpty())
        return false;
    SaveSourceFile(path, tab.SourceEdit->text());
    tab.SourceEdit->setModified(false);
    Remember(path);
    return true;
}

bool LoadIntoTab(TPLSQLTabSheet& tab, IModalUi& ui)
{
    if (tab.SourceEdit->isModified()) {
        const QString question =
            QStringLiteral("The text of %1 was changed. Loading a file replaces it; the changes are lost. Load?")
                .arg(QString::fromStdString(tab.ProcedureItem->ProcedureFullName()));
        if (!ui.Confirm(question))
            return false;
    }
    const QString path = ui.AskOpenFile(QStringLiteral("Load PL/SQL"), SourceFileFilter());
    if (path.isEmpty())
        return false;
    const QString text = LoadSourceFile(path);
    tab.SourceEdit->setText(text);
    tab.SourceEdit->setModified(false);
    tab.RepaintAll();
    Remember(path);
    return true;
}
