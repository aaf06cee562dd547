// BusyWait: a helper thread for server calls and a local event loop for the
// UI thread meanwhile.
#include "views/BusyWait.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <QWidget>

#include <exception>

struct TBusyWait::Job {
    std::function<void()> work;
    std::exception_ptr error;
    bool done = false;
    QEventLoop* loop = nullptr;   // guarded by the mutex; alive until `done` was seen
};

TBusyWait::TBusyWait(QObject* parent) : QObject(parent), helper_([this] { helperLoop(); }) {}

TBusyWait::~TBusyWait()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    helper_.join();
    if (qApp)
        qApp->removeEventFilter(this);
}

void TBusyWait::Watch(QWidget* window)
{
    watched_.emplace_back(window);
}

void TBusyWait::helperLoop()
{
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || pending_; });
            if (!pending_)
                return;
            job = std::move(pending_);
        }
        try {
            job->work();
        } catch (...) {
            job->error = std::current_exception();
        }
        // The quit is posted under the lock: the waiting thread destroys its
        // loop only after it has seen `done` under the same lock, so the loop
        // is alive while the event is posted (a posted event dies with its
        // receiver). Posting after the unlock raced with that destruction.
        std::lock_guard lock(mutex_);
        job->done = true;
        if (job->loop)
            QMetaObject::invokeMethod(job->loop, "quit", Qt::QueuedConnection);
    }
}

void TBusyWait::Run(const QString& status, const std::function<void()>& work)
{
    if (depth_ > 0 || !qApp || QThread::currentThread() != qApp->thread()) {
        work();
        return;
    }
    ++depth_;
    if (OnStatus)
        OnStatus(status);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    qApp->installEventFilter(this);

    QEventLoop loop;
    auto job = std::make_shared<Job>();
    job->work = work;
    job->loop = &loop;
    {
        std::lock_guard lock(mutex_);
        pending_ = job;
    }
    wake_.notify_all();
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (job->done)
                break;
        }
        loop.exec();
    }

    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
    if (OnStatus)
        OnStatus(QString());
    --depth_;
    if (depth_ == 0 && OnIdle)
        OnIdle();
    if (job->error)
        std::rethrow_exception(job->error);
}

void TBusyWait::Synchronize(const std::function<void()>& fn)
{
    if (!qApp || QThread::currentThread() == qApp->thread()) {
        fn();
        return;
    }
    std::exception_ptr error;
    QMetaObject::invokeMethod(
        this,
        [&] {
            try {
                fn();
            } catch (...) {
                error = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (error)
        std::rethrow_exception(error);
}

bool TBusyWait::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::ContextMenu: {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        QWidget* top = widget->window();
        for (const auto& w : watched_)
            if (w && w == top)
                return true;   // a box shown meanwhile is another window and stays usable
        return false;
    }
    default:
        return false;
    }
}
