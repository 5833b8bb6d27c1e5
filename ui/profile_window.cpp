/*
 * Dialog that edits the ground profile of the current span: a spin box sets how many points are
 * kept and a grid backed by ProfileModel edits their values. Every count change first commits any
 * open cell editor, then writes the count into the session through app::setProfileCount, then
 * resizes the model to match. Showing the dialog only reads the span's current count, and closing
 * it commits a pending edit so it is not lost.
 */
#include "ui/profile_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include "app/calculations.h"
#include "app/edits.h"
#include "model/span_edits.h"
#include "ui/span_delegates.h"
#include "ui/span_grid_models.h"

namespace ui {

TFormZem::TFormZem(app::Session& session, Asker& asker, QWidget* parent)
    : QDialog(parent), session_(session), asker_(asker) {
    setObjectName("TFormZem");
    setWindowTitle(QStringLiteral("Профиль трассы"));
    setModal(true);
    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Количество участков")));
    count_ = new QSpinBox;
    count_->setObjectName("SpinEditZem");
    count_->setRange(0, model::kMaxProfile);
    // valueChanged also fires on a programmatic setValue unless signals are blocked, which
    // showEvent and setCount rely on.
    connect(count_, &QSpinBox::valueChanged, this, [this](int m) { setCount(m); });
    top->addWidget(count_);
    top->addStretch();
    lay->addLayout(top);
    model_ = new ProfileModel(session_, this);
    grid_ = new QTableView;
    grid_->setObjectName("StringGridZem");
    grid_->setModel(model_);
    auto* numbers = new NumberDelegate(true, grid_);
    connect(numbers, &NumberDelegate::parseError, this, [this](const QString& m) { tell(asker_, m, Box::Error); });
    grid_->setItemDelegate(numbers);
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lay->addWidget(grid_, 1);
    auto* ok = new QPushButton(QStringLiteral("ОК"));
    ok->setObjectName("BitBtnZemOk");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ok);
    lay->addLayout(bottom);
    resize(380, 420);
}

void TFormZem::setCount(int m) {
    // The open editor's value goes into the span before the count changes, so an edit in a row
    // about to be removed or reset is applied first rather than dropped.
    commitEditing(grid_);
    app::setProfileCount(session_, m);
    model_->setPoints(m);
    // setCount is public and may be called without the spin box, so the box is brought in line
    // without re-entering setCount through its own signal.
    if (count_->value() != m) {
        QSignalBlocker block(count_);
        count_->setValue(m);
    }
}

void TFormZem::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Only a show the program itself requests reloads the grid; a spontaneous show from the window
    // system, such as restoring a minimised window, keeps it as it is.
    if (e->spontaneous()) return;
    // Opening shows the points as they are and changes nothing.
    const model::TySpan* s = app::currentSpan(session_);
    const int n = s ? model::profileCount(*s) : 0;
    // Without the blocker, setValue would call setCount and write the count back into the session.
    QSignalBlocker block(count_);
    count_->setValue(n);
    model_->setPoints(n);
}

// done handles accept, reject and closing alike, so the commit covers every way out of the dialog.
void TFormZem::done(int r) {
    commitEditing(grid_);
    QDialog::done(r);
}

}  // namespace ui
