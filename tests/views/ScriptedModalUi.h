// ScriptedModalUi: the modal interface for tests: records every box, answers
// the connect dialog with set credentials (or cancels it) and hands the
// program's own dialogs to a callback. Calls may come from any thread.
#pragma once

#include "views/ModalUi.h"

#include <QDialog>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

class TScriptedModalUi : public IModalUi {
public:
    std::string User = "DEMO", Password = "demo", Server = "sandbox";
    bool CancelConnect = false;
    // Answers ExecDialog; without it dialogs are cancelled.
    std::function<int(QDialog&)> OnDialog;

    void ShowMessage(const QString& text) override { record(Messages, text); }
    void ShowPlainMessage(const QString& text) override { record(PlainMessages, text); }
    void ShowError(const QString& text) override { record(Errors, text); }
    int ExecDialog(QDialog& dialog) override
    {
        ++Dialogs;
        return OnDialog ? OnDialog(dialog) : QDialog::Rejected;
    }
    bool Execute(TConnectDialogModel& model) override
    {
        ++ConnectPrompts;
        if (CancelConnect)
            return false;
        model.Username = User;
        model.Password = Password;
        model.Server = Server;
        return model.Submit() == TConnectDialogModel::Outcome::Connected;
    }

    std::vector<std::string> Messages, PlainMessages, Errors;
    int Dialogs = 0, ConnectPrompts = 0;

    void Clear()
    {
        std::lock_guard lock(mutex_);
        Messages.clear();
        PlainMessages.clear();
        Errors.clear();
    }

private:
    void record(std::vector<std::string>& list, const QString& text)
    {
        std::lock_guard lock(mutex_);
        list.push_back(text.toStdString());
    }
    std::mutex mutex_;
};

// Installs a scripted modal interface for a scope.
class ScopedModalUi {
public:
    explicit ScopedModalUi(IModalUi& ui) { SetModalUi(&ui); }
    ~ScopedModalUi() { SetModalUi(nullptr); }
    ScopedModalUi(const ScopedModalUi&) = delete;
    ScopedModalUi& operator=(const ScopedModalUi&) = delete;
};
