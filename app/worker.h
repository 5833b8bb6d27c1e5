#pragma once
// Long work and where it runs. A command hands its heavy part to a Worker: the window runs
// it on a worker thread with a progress bar and a cancel button while it stays responsive;
// the batch tool and the tests run it in place. The work gets copies of its inputs and
// hands back its results, so it never touches data the window shows.
#include <atomic>
#include <functional>

#include "engine/progress.h"

namespace app {

class Worker {
public:
    virtual ~Worker() = default;
    // Runs work to its end (or until the user cancels, which work sees through its
    // Progress). Returns false when the user cancelled.
    virtual bool run(const std::function<void(engine::Progress&)>& work) = 0;
    // True when nothing can change the session while the work runs (it runs in place), so
    // work that only reads may read the session's own data instead of copies.
    virtual bool inPlace() const { return false; }
};

// Progress that only remembers; cancel() may be called from another thread.
class AtomicProgress : public engine::Progress {
public:
    void setProgress(int done, int total) override {
        done_ = done;
        total_ = total;
    }
    bool cancelled() override { return cancelled_; }
    void cancel() { cancelled_ = true; }
    int done() const { return done_; }
    int total() const { return total_; }

private:
    std::atomic<int> done_{0}, total_{0};
    std::atomic<bool> cancelled_{false};
};

// Runs the work on the calling thread; never cancelled.
class InPlaceWorker : public Worker {
public:
    bool run(const std::function<void(engine::Progress&)>& work) override {
        AtomicProgress p;
        work(p);
        return !p.cancelled();
    }
    bool inPlace() const override { return true; }
};

}  // namespace app
