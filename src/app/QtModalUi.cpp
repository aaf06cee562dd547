// QtModalUi: Qt's message boxes and dialogs behind the modal interface.
#include "app/QtModalUi.h"

#include "db/gui/ConnectDialog.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

#include <vector>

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

QString TQtModalUi::AskSaveFile(const QString& caption, const QString& suggested, const QString& filter)
{
    return OnUiThread([&] { return QFileDialog::getSaveFileName(owner_, caption, suggested, filter); });
}

QString TQtModalUi::AskOpenFile(const QString& caption, const QString& filter)
{
    return OnUiThread([&] { return QFileDialog::getOpenFileName(owner_, caption, QString(), filter); });
}

bool TQtModalUi::Confirm(const QString& text)
{
    return OnUiThread([&] {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Tarnel"), text, QMessageBox::Yes | QMessageBox::No,
                        owner_);
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    });
}

int TQtModalUi::Choose(const QString& text, const QStringList& choices)
{
    return OnUiThread([&] {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Tarnel"), text, QMessageBox::NoButton, owner_);
        std::vector<QAbstractButton*> buttons;
        for (const QString& choice : choices)
            buttons.push_back(box.addButton(choice, QMessageBox::AcceptRole));
        QAbstractButton* cancel = box.addButton(QMessageBox::Cancel);
        box.setEscapeButton(cancel);
        box.setDefaultButton(qobject_cast<QPushButton*>(cancel));
        box.exec();
        for (std::size_t i = 0; i < buttons.size(); ++i)
            if (box.clickedButton() == buttons[i])
                return static_cast<int>(i);
        return -1;
    });
}
