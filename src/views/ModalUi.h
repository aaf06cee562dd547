// ModalUi: the one interface for everything the windows show modally:
// the system's message boxes, the application's error display, the connect
// dialog and the program's own modal dialogs. The application installs the
// Qt implementation (app/QtModalUi); tests install one that records what
// was shown and answers it.
//
// Thread use: UI thread only. A worker thread that needs a box asks the UI
// thread to show it (see debugger/DebugRunHost.h).
#pragma once

#include "db/ConnectPrompt.h"

#include <QString>
#include <QStringList>

class QDialog;

class IModalUi : public IConnectPrompt {
public:
    ~IModalUi() override;

    // The system's own box: caption "Tarnel", one OK button, no icon.
    virtual void ShowMessage(const QString& text) = 0;
    // The class library's plain box: the application's title as caption,
    // one OK button (only the line-map failure uses it).
    virtual void ShowPlainMessage(const QString& text) = 0;
    // The application's default error display: the error text, a stop
    // icon, the application's title as caption. Never ends the program.
    virtual void ShowError(const QString& text) = 0;
    // Shows one of the program's own dialogs modally and returns its result
    // (QDialog::Accepted = 1 for Ok, QDialog::Rejected = 0 otherwise). A test
    // fills in the dialog's widgets and presses its buttons here.
    virtual int ExecDialog(QDialog& dialog) = 0;
    // The connect dialog (IConnectPrompt::Execute): true when connected.

    // The file dialogs: the chosen path, empty when cancelled. `filter` is
    // in Qt's "Name (*.a *.b);;All files (*)" form; `suggested` pre-fills
    // the save dialog's file name. An implementation that cannot ask
    // answers as if cancelled.
    virtual QString AskSaveFile(const QString& caption, const QString& suggested, const QString& filter);
    virtual QString AskOpenFile(const QString& caption, const QString& filter);
    // A yes/no question; false also when it cannot be asked.
    virtual bool Confirm(const QString& text);
    // A question with its own answers (button captions, in order): the index
    // of the chosen one, -1 when cancelled or when it cannot be asked.
    virtual int Choose(const QString& text, const QStringList& choices);
};

// The interface in force; null until the application or a test installs one.
IModalUi* ModalUi();
// Installs an implementation (not owned) and makes it the data-access
// layer's connect prompt and error display; null uninstalls.
void SetModalUi(IModalUi* ui);
