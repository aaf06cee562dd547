// QtModalUi: Qt's message boxes and dialogs behind the modal interface.
#include "app/QtModalUi.h"

#include "db/gui/ConnectDialog.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QThread>

namespace {

// Boxes belong to the UI thread: a call from another thread (a statement
// running inside a wait that reports an error or asks to connect) is handed
// to it and waits for the answer. The UI thread is then inside a wait's
// event loop, which runs it.
template <class F>
auto OnUiThread(F&& f) -> decltype(f())
{
    if (QThread::currentThread() == qApp->thread())
        return f();
    decltype(f()) result{};
    QMetaObject::invokeMethod(qApp, [&] { result = f(); }, Qt::BlockingQueuedConnection);
    return result;
}

void ShowBox(QWidget* owner, QMessageBox::Icon icon, const QString& caption, const QString& text)
{
    OnUiThread([&] {
        QMessageBox box(icon, caption, text, QMessageBox::Ok, owner);
        return box.exec();
    });
}

} // namespace

void TQtModalUi::ShowMessage(const QString& text)
{
    ShowBox(owner_, QMessageBox::NoIcon, QStringLiteral("Tarnel"), text);
}

void TQtModalUi::ShowPlainMessage(const QString& text)
{
    ShowBox(owner_, QMessageBox::NoIcon, QApplication::applicationName(), text);
}

void TQtModalUi::ShowError(const QString& text)
{
    ShowBox(owner_, QMessageBox::Critical, QApplication::applicationName(), text);
}

int TQtModalUi::ExecDialog(QDialog& dialog)
{
    return OnUiThread([&] { return dialog.exec(); });
}

bool TQtModalUi::Execute(TConnectDialogModel& model)
{
    return OnUiThread([&] { return TQtConnectPrompt(owner_).Execute(model); });
}
