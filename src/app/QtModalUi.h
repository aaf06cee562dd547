// QtModalUi: the modal interface shown with Qt's dialogs: message boxes,
// the error display and the connect dialog, parented to the main window.
#pragma once

#include "views/ModalUi.h"

#include <QPointer>
#include <QWidget>

class TQtModalUi : public IModalUi {
public:
    void SetOwner(QWidget* owner) { owner_ = owner; }

    void ShowMessage(const QString& text) override;
    void ShowPlainMessage(const QString& text) override;
    void ShowError(const QString& text) override;
    int ExecDialog(QDialog& dialog) override;
    bool Execute(TConnectDialogModel& model) override;
    QString AskSaveFile(const QString& caption, const QString& suggested, const QString& filter) override;
    QString AskOpenFile(const QString& caption, const QString& filter) override;
    bool Confirm(const QString& text) override;
    int Choose(const QString& text, const QStringList& choices) override;

private:
    QPointer<QWidget> owner_;
};
