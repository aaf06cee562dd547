// ScriptedModalUi: the modal interface for tests: records every box, answers
// the connect dialog with set credentials (or cancels it), hands the
// program's own dialogs to a callback, and answers file dialogs and
// questions from queues (empty queue: cancelled). Calls may come from any
// thread.
#pragma once

#include "views/ModalUi.h"

#include <QDialog>

#include <deque>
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

    // Answers, taken in order; an empty queue answers "cancelled" (an
    // empty path, No, -1).
    std::deque<QString> SavePaths, OpenPaths;
    std::deque<bool> Confirmations;
    std::deque<int> Choices;
    QString AskSaveFile(const QString& caption, const QString& suggested, const QString& filter) override
    {
        record(Asked, caption + " [" + suggested + "] " + filter);
        return take(SavePaths, QString());
    }
    QString AskOpenFile(const QString& caption, const QString& filter) override
    {
        record(Asked, caption + " " + filter);
        return take(OpenPaths, QString());
    }
    bool Confirm(const QString& text) override
    {
        record(Questions, text);
        return take(Confirmations, false);
    }
    int Choose(const QString& text, const QStringList& choices) override
    {
        record(Questions, text + " [" + choices.join('|') + "]");
        return take(Choices, -1);
    }

    std::vector<std::string> Messages, PlainMessages, Errors, Asked, Questions;
    int Dialogs = 0, ConnectPrompts = 0;

    void Clear()
    {
        std::lock_guard lock(mutex_);
        Messages.clear();
        PlainMessages.clear();
        Errors.clear();
    }

private:
    template <class T>
    T take(std::deque<T>& queue, T cancelled)
    {
        std::lock_guard lock(mutex_);
        if (queue.empty())
            return cancelled;
        T answer = queue.front();
        queue.pop_front();
        return answer;
    }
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
