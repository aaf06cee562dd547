// BusyWait: runs a call that may wait on the server while the window keeps
// painting. The call runs on a helper thread; the UI thread meanwhile runs
// a local event loop that paints, shows a status text and a busy cursor,
// runs what other threads hand it (Synchronize) and swallows the user's
// input to the watched windows, so that no other command starts.
//
// Thread use: Run and the accessors belong to the UI thread; Synchronize may
// be called from any thread.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QWidget;

class TBusyWait : public QObject {
    Q_OBJECT
public:
    explicit TBusyWait(QObject* parent = nullptr);
    ~TBusyWait() override;

    // Shows the status text while busy (and clears it afterwards).
    std::function<void(const QString&)> OnStatus;
    // Called when a wait has returned and no other is at work (before what
    // the work threw is rethrown); for what had to wait for the end.
    std::function<void()> OnIdle;
    // Windows whose input is refused while busy (the main window).
    void Watch(QWidget* window);

    // Runs `work` on the helper thread and returns when it has returned,
    // rethrowing what it threw. Waits do not nest: a Run inside a Run (from
    // a synchronized call) runs its work on the calling thread.
    void Run(const QString& status, const std::function<void()>& work);
    bool Busy() const { return depth_ > 0; }

    // Runs `fn` on the UI thread and returns when it has run (on the UI
    // thread itself it runs at once). The UI thread must be inside Run or in
    // its own event loop for this to proceed.
    void Synchronize(const std::function<void()>& fn);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Job;
    void helperLoop();

    int depth_ = 0;
    std::vector<QPointer<QWidget>> watched_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::shared_ptr<Job> pending_;
    bool stopping_ = false;
    std::thread helper_;
};
