#pragma once
// The window's Worker: runs the work on its own thread while the window stays responsive,
// shows how far it got in the progress bar and stops it when the cancel button is pressed.
#include <QObject>
#include <functional>

#include "app/worker.h"

class QProgressBar;
class QAbstractButton;

namespace ui {

class ThreadWorker : public QObject, public app::Worker {
    Q_OBJECT
public:
    ThreadWorker(QProgressBar* bar, QAbstractButton* cancel, QObject* parent = nullptr);
    bool run(const std::function<void(engine::Progress&)>& work) override;
    bool busy() const { return busy_; }
    // Asks the running work to stop.
    void cancel();

signals:
    void busyChanged(bool busy);
    // How far the work got, as the bar shows it; (total, total) once it completed.
    void progressChanged(int done, int total);
    // The work ended; completed is false when it was cancelled or failed.
    void finished(bool completed);

private:
    QProgressBar* bar_;
    QAbstractButton* cancel_;
    app::AtomicProgress* progress_ = nullptr;
    bool busy_ = false;
};

}  // namespace ui
