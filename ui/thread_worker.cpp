#include "ui/thread_worker.h"

#include <QAbstractButton>
#include <QEventLoop>
#include <QProgressBar>
#include <QTimer>
#include <atomic>
#include <exception>
#include <thread>

namespace ui {

ThreadWorker::ThreadWorker(QProgressBar* bar, QAbstractButton* cancel, QObject* parent)
    : QObject(parent), bar_(bar), cancel_(cancel) {
    if (cancel_) {
        cancel_->setEnabled(false);
        connect(cancel_, &QAbstractButton::clicked, this, [this] { this->cancel(); });
    }
}

void ThreadWorker::cancel() {
    if (progress_) progress_->cancel();
}

bool ThreadWorker::run(const std::function<void(engine::Progress&)>& work) {
    app::AtomicProgress progress;
    progress_ = &progress;
    busy_ = true;
    emit busyChanged(true);
    if (cancel_) cancel_->setEnabled(true);
    std::atomic<bool> finished{false};
    std::exception_ptr failure;
    QEventLoop loop;
    std::thread thread([&] {
        try {
            work(progress);
        } catch (...) {
            failure = std::current_exception();
        }
        finished = true;
    });
    // The window keeps handling events; the bar follows the work.
    QTimer poll;
    poll.setInterval(40);
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (bar_ && progress.total() > 0) {
            bar_->setMaximum(progress.total());
            bar_->setValue(progress.done());
        }
        if (finished) loop.quit();
    });
    poll.start();
    loop.exec();
    thread.join();
    poll.stop();
    if (bar_) {
        if (!progress.cancelled() && progress.total() > 0) bar_->setValue(progress.total());
        bar_->setValue(0);
    }
    if (cancel_) cancel_->setEnabled(false);
    busy_ = false;
    progress_ = nullptr;
    emit busyChanged(false);
    if (failure) std::rethrow_exception(failure);
    return !progress.cancelled();
}

}  // namespace ui
