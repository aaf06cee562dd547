// Transactions: which of the two sessions may hold uncommitted changes, and
// committing or rolling them back. A session is marked once a program's
// call completed on it (Run on the debugger session, a debug run on the
// target session): a call that fails is undone by the server as a whole,
// so only completed calls can leave changes behind. The mark is a "may":
// the program may have committed itself.
//
// Whatever would end a marked session's transaction by itself (closing the
// window or disconnecting, which commit on logoff; DDL such as a compile,
// which commits first) asks first what to do, through the modal interface.
//
// UI thread only; the statements run inside the host's Wait.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class IDebugRunHost;
class TDataModule1;
class TOraSession;

enum class TTxSession { Debugger, Target };
enum class TTxAction { Commit, Rollback };

class TTransactions {
public:
    TTransactions(TDataModule1& dataModule, IDebugRunHost& host) : DataModule_(dataModule), Host_(host) {}

    // Called whenever a mark changes (the window shows them).
    std::function<void()> OnChange;

    void MarkChanged(TTxSession session);
    bool MayHoldChanges(TTxSession session) const;
    // "debugger session", "target session", or both joined; empty for none.
    QString PendingText() const;

    // COMMIT or ROLLBACK on the session (when it is connected), then the mark
    // goes. A server error propagates and the mark stays.
    void Apply(TTxSession session, TTxAction action);

    using TAnswers = std::vector<std::pair<TTxSession, TTxAction>>;
    // For each of `sessions` that may hold changes, asks whether to commit or
    // roll them back before `what` (e.g. "Closing the window") ends them.
    // Nothing (no value) when one question was cancelled; an empty list when
    // nothing needed asking.
    std::optional<TAnswers> Ask(const std::vector<TTxSession>& sessions, const QString& what) const;
    void Apply(const TAnswers& answers);
    // Ask, then Apply; false when cancelled (nothing was done).
    bool Settle(const std::vector<TTxSession>& sessions, const QString& what);

private:
    TOraSession& SessionOf(TTxSession session) const;
    void changed();

    TDataModule1& DataModule_;
    IDebugRunHost& Host_;
    bool marked_[2] = {false, false};
};

// The session's name as the questions and the status show it.
QString TxSessionName(TTxSession session);
