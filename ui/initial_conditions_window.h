#pragma once
// "Расчет начальных условий": the measurement series of the current span and the initial
// state computed from it. The window lives as long as the program; it keeps nothing of its
// own besides the current measurement: every edit is a command on the span, and "Отмена"
// takes back every one made since the window opened.
#include <QDialog>
#include <cstdint>
#include <functional>

#include "app/session.h"
#include "ui/qt_asker.h"

class QTableView;
class QButtonGroup;
class QLineEdit;
class QLabel;
class QPushButton;
class QProgressBar;
class QToolButton;

namespace ui {

class MeasurementModel;
class ThreadWorker;

class TFormRU : public QDialog {
    Q_OBJECT
public:
    // save: "Сохранить изменения"; closed: told on every closing, so the main window shows
    // the stress.
    TFormRU(app::Session& session, Asker& asker, std::function<void()> save, std::function<void()> closed,
            QWidget* parent = nullptr);

    // The current measurement, 1-based; 0 while none was chosen (the routines then take 1).
    int curZam() const { return curZam_; }
    int zamCount() const;
    // Shows the sky state of measurement curZam (1 when none is current).
    void showSkyOfCurrent();

    void first();
    void previous();
    void next();
    void last();
    void addMeasurement();
    void insertMeasurement();
    void deleteMeasurement();
    void save();
    void calculate();
    void fullCalculation();
    void conductorTemperature();

    QTableView* grid() const { return grid_; }
    MeasurementModel* model() const { return model_; }
    ThreadWorker& worker() { return *worker_; }

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void fillGrid(int row);
    void setCurZam(int k);
    void showInitialState();
    void setBusy(bool busy);

    app::Session& session_;
    Asker& asker_;
    std::function<void()> save_, closed_;
    int curZam_ = 0;
    std::uint64_t opened_ = 0;  // the history when the window opened
    MeasurementModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    QButtonGroup* sky_ = nullptr;
    QLineEdit* si_ = nullptr;
    QLineEdit* tv_ = nullptr;
    QLineEdit* v_ = nullptr;
    QLineEdit* bg_ = nullptr;
    QLabel* siLabel_ = nullptr;
    QWidget* body_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QToolButton* cancel_ = nullptr;
    ThreadWorker* worker_ = nullptr;
};

}  // namespace ui
