/*
 * Runs work on a std::thread and spins a local event loop on the GUI thread so the window keeps
 * responding. A 40 ms timer copies the shared AtomicProgress into the bar and the progressChanged
 * signal. The timer quits the loop once the thread sets ended. cancel reaches the progress only
 * while run holds progress_. After the join, run resets the bar, busy state and cancel button,
 * emits finished, and rethrows any exception from the work.
 */
#include "ui/thread_worker.h"

#include <QAbstractButton>
#include <QEventLoop>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

namespace ui {

ThreadWorker::ThreadWorker(QProgressBar* bar, QAbstractButton* cancel, QObject* parent)
    : QObject(parent), bar_(bar), cancel_(cancel) {
    // The button stays disabled until run starts work it can stop.
    if (cancel_) {
        cancel_->setEnabled(false);
        connect(cancel_, &QAbstractButton::clicked, this, [this] { this->cancel(); });
    }
}

void ThreadWorker::cancel() {
    // progress_ points at run's local object and is null outside run, so cancel then does nothing.
    if (progress_) progress_->cancel();
}

bool ThreadWorker::run(const std::function<void(engine::Progress&)>& work) {
    app::AtomicProgress progress;
    progress_ = &progress;
    busy_ = true;
    emit busyChanged(true);
    if (cancel_) cancel_->setEnabled(true);
    std::atomic<bool> ended{false};
    std::exception_ptr failure;
    QEventLoop loop;
    // The thread uses run's locals by reference; they outlive it because run joins before it
    // returns.
    std::thread thread([&] {
        try {
            work(progress);
        } catch (...) {
            // Catching here keeps an exception from ending the program on the worker thread; it is
            // rethrown on the calling thread at the end.
            failure = std::current_exception();
        }
        ended = true;
    });
    // The window keeps handling events; the bar follows the work.
    int shownDone = -1, shownTotal = -1;
    auto show = [&](int done, int total) {
        // Unchanged values skip the bar update and the signal, so idle ticks cost nothing.
        if (done == shownDone && total == shownTotal) return;
        shownDone = done;
        shownTotal = total;
        if (bar_) {
            bar_->setMaximum(total);
            bar_->setValue(done);
        }
        emit progressChanged(done, total);
    };
    QTimer poll;
    poll.setInterval(40);
    connect(&poll, &QTimer::timeout, &loop, [&] {
        // Work that never sets a total leaves the bar untouched until it ends.
        if (progress.total() > 0) show(progress.done(), progress.total());
        if (ended) loop.quit();
    });
    poll.start();
    loop.exec();
    thread.join();
    poll.stop();
    const bool completed = !failure && !progress.cancelled();
    // Work that says nothing of its steps still ends at a full bar.
    if (completed) show(std::max(progress.total(), 1), std::max(progress.total(), 1));
    if (bar_) bar_->setValue(0);
    busy_ = false;
    progress_ = nullptr;
    emit busyChanged(false);
    // After the window enabled its commands again: nothing is left to cancel.
    if (cancel_) cancel_->setEnabled(false);
    emit finished(completed);
    // finished has already said false, so listeners learn of the failure before the exception
    // propagates.
    if (failure) std::rethrow_exception(failure);
    return !progress.cancelled();
}

}  // namespace ui
