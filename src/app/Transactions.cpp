// Transactions: the marks of the two sessions, the questions and the
// COMMIT / ROLLBACK statements.
#include "app/Transactions.h"

#include "debugger/DebugModule.h"
#include "debugger/DebugRunHost.h"
#include "views/ModalUi.h"

namespace {

int Index(TTxSession session)
{
    return session == TTxSession::Debugger ? 0 : 1;
}

} // namespace

QString TxSessionName(TTxSession session)
{
    return session == TTxSession::Debugger ? QStringLiteral("debugger session") : QStringLiteral("target session");
}

TOraSession& TTransactions::SessionOf(TTxSession session) const
{
    return session == TTxSession::Debugger ? DataModule_.OraSession : DataModule_.seTarget;
}

void TTransactions::changed()
{
    if (OnChange)
        OnChange();
}

void TTransactions::MarkChanged(TTxSession session)
{
    marked_[Index(session)] = true;
    changed();
}

bool TTransactions::MayHoldChanges(TTxSession session) const
{
    return marked_[Index(session)];
}

QString TTransactions::PendingText() const
{
    QStringList names;
    for (TTxSession s : {TTxSession::Debugger, TTxSession::Target})
        if (MayHoldChanges(s))
            names << TxSessionName(s);
    return names.join(QStringLiteral(", "));
}

void TTransactions::Apply(TTxSession session, TTxAction action)
{
    TOraSession& target = SessionOf(session);
    // A session that is not connected holds no transaction (and executing
    // would connect it).
    if (target.Connected()) {
        const char* text = action == TTxAction::Commit ? "COMMIT" : "ROLLBACK";
        TOraSQL statement(&target);
        statement.SQL().SetText(text);
        Host_.Wait(std::string(action == TTxAction::Commit ? "Committing" : "Rolling back") + " the " +
                       TxSessionName(session).toStdString() + "...",
                   [&] { statement.Execute(); });
    }
    marked_[Index(session)] = false;
    changed();
}

std::optional<TTransactions::TAnswers> TTransactions::Ask(const std::vector<TTxSession>& sessions,
                                                          const QString& what) const
{
    TAnswers answers;
    IModalUi* ui = ModalUi();
    for (TTxSession session : sessions) {
        if (!MayHoldChanges(session))
            continue;
        const QString question =
            QStringLiteral("The %1 may hold uncommitted changes made by the programs run on it. "
                           "%2 would end its transaction. Commit or roll back the changes first?")
                .arg(TxSessionName(session), what);
        const int choice = ui ? ui->Choose(question, {QStringLiteral("Commit"), QStringLiteral("Rollback")}) : -1;
        if (choice < 0)
            return std::nullopt;
        answers.emplace_back(session, choice == 0 ? TTxAction::Commit : TTxAction::Rollback);
    }
    return answers;
}

void TTransactions::Apply(const TAnswers& answers)
{
    for (const auto& [session, action] : answers)
        Apply(session, action);
}

bool TTransactions::Settle(const std::vector<TTxSession>& sessions, const QString& what)
{
    const auto answers = Ask(sessions, what);
    if (!answers)
        return false;
    Apply(*answers);
    return true;
}
