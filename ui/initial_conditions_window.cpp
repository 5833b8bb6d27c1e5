/*
 * Shows the measurements of the current span in an editable grid and computes the span's initial
 * state from them. TFormRU works through app functions on the shared session. MeasurementModel
 * feeds the grid, the toolbar adds, inserts and deletes measurements, the sky_ radio group writes
 * the current measurement's Tzv, and three buttons run calculations whose results fill read-only
 * fields. curZam_ is the 1-based number of the current measurement and follows the grid's current
 * row. Showing the window marks the session history; "Отмена" rolls back to that mark, and closed_
 * runs after every close that goes through.
 */
#include "ui/initial_conditions_window.h"

#include <QAction>
#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/calculations.h"
#include "app/edits.h"
#include "app/span_commands.h"
#include "model/datetime.h"
#include "model/format.h"
#include "model/span_edits.h"
#include "ui/span_delegates.h"
#include "ui/span_grid_models.h"
#include "ui/span_widgets.h"
#include "ui/thread_worker.h"

namespace ui {

TFormRU::TFormRU(app::Session& session, Asker& asker, std::function<void()> save, std::function<void()> closed,
                 QWidget* parent)
    : QDialog(parent), session_(session), asker_(asker), save_(std::move(save)), closed_(std::move(closed)) {
    setObjectName("TFormRU");
    setWindowTitle(QStringLiteral("Расчет начальных условий"));
    setModal(true);
    auto* lay = new QVBoxLayout(this);
    body_ = new QWidget;
    auto* bl = new QVBoxLayout(body_);
    bl->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar;
    bar->setObjectName("ToolBarZam");
    auto* st = style();
    // Each action gets its object name and uses its hint both as text and as tooltip.
    auto add = [&](const char* name, const QString& hint, QStyle::StandardPixmap icon, auto fn) {
        QAction* a = bar->addAction(st->standardIcon(icon), hint);
        a->setObjectName(name);
        a->setToolTip(hint);
        connect(a, &QAction::triggered, this, fn);
    };
    add("SBZamFirst", QStringLiteral("В начало списка"), QStyle::SP_MediaSkipBackward, [this] { first(); });
    add("SBZamPrevious", QStringLiteral("Предыдущее измерение"), QStyle::SP_MediaSeekBackward, [this] { previous(); });
    add("SBZamNext", QStringLiteral("Следующее измерение"), QStyle::SP_MediaSeekForward, [this] { next(); });
    add("SBZamLast", QStringLiteral("В конец списка"), QStyle::SP_MediaSkipForward, [this] { last(); });
    bar->addSeparator();
    add("SBZamAdd", QStringLiteral("Добавить измерение"), QStyle::SP_FileDialogNewFolder, [this] { addMeasurement(); });
    add("SBZamInsert", QStringLiteral("Вставить измерение в список"), QStyle::SP_FileDialogStart,
        [this] { insertMeasurement(); });
    add("SBZamDelete", QStringLiteral("Удалить измерение из списка"), QStyle::SP_TrashIcon,
        [this] { deleteMeasurement(); });
    bar->addSeparator();
    // this-> is required. Inside the constructor the name save means the moved-from std::function
    // parameter, which hides the member and is not captured.
    add("SBZamSave", QStringLiteral("Сохранить изменения"), QStyle::SP_DialogSaveButton, [this] { this->save(); });
    bl->addWidget(bar);

    model_ = new MeasurementModel(session_, this);
    grid_ = new QTableView;
    grid_->setObjectName("StringGridZam");
    grid_->setModel(model_);
    grid_->verticalHeader()->hide();
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    auto* numbers = new NumberDelegate(true, grid_);
    // A value that fails to parse is reported as an error box through asker_.
    connect(numbers, &NumberDelegate::parseError, this, [this](const QString& m) { tell(asker_, m, Box::Error); });
    grid_->setItemDelegate(numbers);
    // Date and time columns get their own editors; every other column uses the number delegate.
    grid_->setItemDelegateForColumn(MeasurementModel::Date, new DateTimeDelegate(DateTimeDelegate::Part::Date, grid_));
    grid_->setItemDelegateForColumn(MeasurementModel::Time, new DateTimeDelegate(DateTimeDelegate::Part::Time, grid_));
    grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setMinimumWidth(900);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& cur) {
        // Rows at or past zamCount() are ignored, so curZam_ only names an existing measurement;
        // row r makes it r + 1.
        if (cur.isValid() && cur.row() < zamCount()) {
            curZam_ = cur.row() + 1;
            showSkyOfCurrent();
        }
    });
    bl->addWidget(grid_, 1);

    auto* bottom = new QHBoxLayout;
    sky_ = new QButtonGroup(this);
    auto* skyBox = skyChoiceBox("RadioGroupZamTzv", sky_);
    connect(sky_, &QButtonGroup::idClicked, this,
            [this](int id) { app::setMeasurementSky(session_, std::max(curZam_, 1), id); });
    bottom->addWidget(skyBox);

    auto* state = new QGroupBox(QStringLiteral("Начальные условия"));
    state->setObjectName("GroupBoxInitialState");
    state->setToolTip(QStringLiteral("Начальные расчетные условия"));
    auto* form = new QFormLayout(state);
    // Every field is read-only and right-aligned; showInitialState alone fills them.
    auto field = [&](const char* name, const QString& caption) {
        auto* e = new QLineEdit;
        e->setObjectName(name);
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        e->setMaximumWidth(110);
        form->addRow(caption, e);
        return e;
    };
    si_ = field("EditSi", QStringLiteral("Напряжение в проводе, кг/мм2"));
    tv_ = field("EditTv", QStringLiteral("Температура воздуха, град"));
    v_ = field("EditV", QStringLiteral("Скорость ветра, м/с"));
    bg_ = field("EditBg", QStringLiteral("Стенка гололеда, см"));
    bottom->addWidget(state);

    auto* right = new QVBoxLayout;
    auto* siRow = new QHBoxLayout;
    siRow->addWidget(new QLabel(QStringLiteral("Напряжение в проводе, кг/мм2:")));
    siLabel_ = new QLabel;
    siLabel_->setObjectName("LabelSi");
    QFont bold = siLabel_->font();
    bold.setBold(true);
    siLabel_->setFont(bold);
    siRow->addWidget(siLabel_);
    siRow->addStretch();
    right->addLayout(siRow);
    auto button = [&](const char* name, const QString& text, auto fn) {
        auto* b = new QPushButton(text);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, fn);
        right->addWidget(b);
        return b;
    };
    button("BitBtnRs", QStringLiteral("Расчёт"), [this] { calculate(); });
    button("BitBtnRsFull", QStringLiteral("Полный расчёт"), [this] { fullCalculation(); });
    button("BitBtnTpr", QStringLiteral("Расчёт температуры провода"), [this] { conductorTemperature(); });
    right->addStretch();
    bottom->addLayout(right);
    bl->addLayout(bottom);
    lay->addWidget(body_, 1);

    auto* foot = new QHBoxLayout;
    bar_ = new QProgressBar;
    bar_->setObjectName("ProgressBarRU");
    bar_->setValue(0);
    cancel_ = new QToolButton;
    cancel_->setObjectName("ButtonCancelRU");
    cancel_->setIcon(st->standardIcon(QStyle::SP_BrowserStop));
    cancel_->setToolTip(QStringLiteral("Прервать расчёт"));
    worker_ = new ThreadWorker(bar_, cancel_, this);
    // While the worker is busy only body_ is disabled. The progress bar, stop button, OK and
    // Отмена stay usable, and done() turns the last two into a cancel.
    connect(worker_, &ThreadWorker::busyChanged, this, [this](bool b) { setBusy(b); });
    foot->addWidget(bar_, 1);
    foot->addWidget(cancel_);
    auto* ok = new QPushButton(QStringLiteral("ОК"));
    ok->setObjectName("BitBtnOk");
    auto* cancel = new QPushButton(QStringLiteral("Отмена"));
    cancel->setObjectName("BitBtnCancel");
    // Both buttons end in done(), which keeps or rolls back the changes.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    foot->addWidget(ok);
    foot->addWidget(cancel);
    lay->addLayout(foot);
    resize(1100, 520);
}

int TFormRU::zamCount() const { return model_->measurements(); }

void TFormRU::showSkyOfCurrent() {
    const model::TySpan* s = app::currentSpan(session_);
    if (!s) return;
    // Checks the button whose id equals the measurement's Tzv clamped to 0..3, so a Tzv of 7
    // checks button 3. Zam is indexed here by the 1-based number, and if no button has that id
    // nothing changes.
    if (QAbstractButton* b = sky_->button(std::clamp(s->Zam[std::max(curZam_, 1)].Tzv, 0, 3))) b->setChecked(true);
}

void TFormRU::setCurZam(int k) {
    const int n = zamCount();
    // An empty list leaves the selection alone.
    if (n < 1) return;
    // Clamped to 1..n: asking for 9 with 5 measurements selects 5. The column stays where it was
    // but is never 0.
    curZam_ = std::clamp(k, 1, n);
    grid_->setCurrentIndex(model_->index(curZam_ - 1, std::max(grid_->currentIndex().column(), 1)));
    showSkyOfCurrent();
}

void TFormRU::fillGrid(int row) {
    // A pending cell edit is committed before the reset so the typed value reaches the session
    // instead of being lost.
    commitEditing(grid_);
    model_->reset();
    for (int c = 0; c < MeasurementModel::Count; ++c)
        if (c != MeasurementModel::Hmid && c != MeasurementModel::HseaMid) grid_->resizeColumnToContents(c);
    setCurZam(row);
}

void TFormRU::first() { setCurZam(1); }

void TFormRU::previous() {
    if (curZam_ > 1) setCurZam(curZam_ - 1);
}

void TFormRU::next() {
    if (curZam_ < zamCount()) setCurZam(curZam_ + 1);
}

void TFormRU::last() { setCurZam(zamCount()); }

void TFormRU::addMeasurement() {
    if (!app::currentSpan(session_)) return;
    commitEditing(grid_);
    const int k = app::addMeasurement(session_);
    // Zero means nothing was added. Any other value is taken as the number to select after the
    // refill.
    if (k == 0) return;
    fillGrid(k);
}

void TFormRU::insertMeasurement() {
    if (!app::currentSpan(session_)) return;
    commitEditing(grid_);
    const int k = app::insertMeasurement(session_, std::max(curZam_, 1));
    if (k == 0) return;
    fillGrid(k);
}

void TFormRU::deleteMeasurement() {
    commitEditing(grid_);
    if (ask(asker_, qs(app::kDeleteItemQuestion), Box::Confirmation, Buttons::YesCancel) != Answer::Yes) return;
    if (!app::deleteMeasurement(session_, std::max(curZam_, 1))) return;
    // curZam_ is clamped again by setCurZam, so deleting the last measurement selects the new last
    // one.
    fillGrid(curZam_);
}

void TFormRU::save() {
    commitEditing(grid_);
    if (save_) save_();
}

void TFormRU::showInitialState() {
    const model::TySpan* s = app::currentSpan(session_);
    if (!s) {
        // With no current span, all shown values are cleared.
        for (auto* e : {si_, tv_, v_, bg_}) e->clear();
        siLabel_->clear();
        return;
    }
    si_->setText(qs(model::fmt("%8.2f", double(s->Si))));
    tv_->setText(qs(model::fmt("%8.0f", double(s->Tv))));
    v_->setText(qs(model::fmt("%8.1f", double(s->V))));
    bg_->setText(qs(model::fmt("%8.2f", double(s->Bg))));
    siLabel_->setText(qs(model::fmt("%8.2f", double(s->Si))));
}

void TFormRU::calculate() {
    commitEditing(grid_);
    // Each message from the calculation is shown in turn.
    for (const auto& m : app::calculateInitialState(session_)) tell(asker_, qs(m.text));
    showInitialState();
}

void TFormRU::fullCalculation() {
    commitEditing(grid_);
    // The full calculation is given the worker, whose busyChanged disables body_ while it runs.
    const auto r = app::fullCalculation(session_, *worker_);
    for (const auto& m : r.messages) tell(asker_, qs(m.text));
    showInitialState();
}

void TFormRU::conductorTemperature() {
    commitEditing(grid_);
    // curZam_ is passed as it stands; only the refill clamps it to at least 1.
    app::measurementTemperature(session_, curZam_);
    fillGrid(std::max(curZam_, 1));
}

void TFormRU::setBusy(bool busy) { body_->setEnabled(!busy); }

void TFormRU::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A show coming from outside the application, such as restoring a minimized window, skips the
    // setup so it does not mark history or recompute again.
    if (e->spontaneous()) return;
    // "Отмена" takes back everything from here on, the recomputation at opening too.
    opened_ = session_.history().mark();
    // Opening: the series, the sag of measurement 1 and "Расчёт" with its errors ignored.
    fillGrid(1);
    app::openInitialConditions(session_);
    showInitialState();
    // The two-point method measures no clearance at mid-span.
    const bool two = session_.twoPointMethod;
    // Hidden for the two-point method, shown otherwise.
    grid_->setColumnHidden(MeasurementModel::Hmid, two);
    grid_->setColumnHidden(MeasurementModel::HseaMid, two);
    if (!two) {
        // At least the widths of old, and wide enough for the headers in today's fonts.
        grid_->resizeColumnToContents(MeasurementModel::Hmid);
        grid_->resizeColumnToContents(MeasurementModel::HseaMid);
        // Floors of 150 and 80 pixels, widened further if the header text needs it.
        grid_->setColumnWidth(MeasurementModel::Hmid, std::max(150, grid_->columnWidth(MeasurementModel::Hmid)));
        grid_->setColumnWidth(MeasurementModel::HseaMid, std::max(80, grid_->columnWidth(MeasurementModel::HseaMid)));
    }
    showSkyOfCurrent();
}

void TFormRU::done(int r) {
    // Both OK and Отмена pass through here, so either one only cancels a running calculation.
    if (worker_->busy()) {
        // A running calculation is stopped first; the window stays.
        worker_->cancel();
        return;
    }
    // Committing first means a pending edit is kept on OK, and on Отмена it is undone along with
    // everything else since the mark.
    commitEditing(grid_);
    if (r == QDialog::Rejected) session_.rollBackTo(opened_);
    QDialog::done(r);
    // Called after the dialog has closed, whichever way it closed.
    if (closed_) closed_();
}

}  // namespace ui
