// QtModalUi: Qt's message boxes and dialogs behind the modal interface.
#include "app/QtModalUi.h"

#include "db/gui/ConnectDialog.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>

namespace {

void ShowBox(QWidget* owner, QMessageBox::Icon icon, const QString& caption, const QString& text)
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok, owner);
    box.exec();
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
    return dialog.exec();
}

bool TQtModalUi::Execute(TConnectDialogModel& model)
{
    return TQtConnectPrompt(owner_).Execute(model);
}
