#include "ui/measurement_points_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "app/calculations.h"
#include "app/span_commands.h"
#include "model/span_edits.h"
#include "ui/span_delegates.h"
#include "ui/span_grid_models.h"

namespace ui {

TFormSetZam::TFormSetZam(app::Session& session, Asker& asker, QWidget* parent)
    : QDialog(parent), session_(session), asker_(asker) {
    setObjectName("TFormSetZam");
    setWindowTitle(QStringLiteral("Установка замеров"));
    setModal(true);
    auto* lay = new QVBoxLayout(this);
    model_ = new PointModel(session_, this);
    grid_ = new QTableView;
    grid_->setObjectName("StringGridSetZam");
    grid_->setModel(model_);
    auto* numbers = new NumberDelegate(true, grid_);
    connect(numbers, &NumberDelegate::parseError, this, [this](const QString& m) { tell(asker_, m, Box::Error); });
    grid_->setItemDelegate(numbers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lay->addWidget(grid_, 1);
    auto* row = new QHBoxLayout;
    auto button = [&](const char* name, const QString& text, auto fn) {
        auto* b = new QPushButton(text);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, fn);
        row->addWidget(b);
        return b;
    };
    button("ButtonAddZam", QStringLiteral("Добавить"), [this] { add(); });
    button("ButtonDeleteZam", QStringLiteral("Удалить"), [this] { remove(); });
    edit_ = button("ButtonEditZam", QStringLiteral("Изменить"), [this] { edit(); });
    save_ = button("ButtonSaveZam", QStringLiteral("Сохранить"), [this] { stopEditing(); });
    save_->setEnabled(false);
    lay->addLayout(row);
    resize(520, 330);
}

void TFormSetZam::add() {
    const model::TySpan* s = app::currentSpan(session_);
    if (!s) return;
    commitEditing(grid_);
    switch (model::canAddMeasurementPoint(*s, model_->rows())) {
        case model::PointAdd::Full:
            tell(asker_, QStringLiteral("Вы достигли максимального количества замеров"));
            return;
        case model::PointAdd::LastIncomplete:
            tell(asker_, QStringLiteral("Заполните последний замер"));
            return;
        case model::PointAdd::Ok:
            break;
    }
    model_->setRows(model_->rows() + 1);
    grid_->selectRow(model_->rows() - 1);
}

void TFormSetZam::remove() {
    commitEditing(grid_);
    if (ask(asker_, qs(app::kDeleteItemQuestion), Box::Confirmation, Buttons::YesCancel) != Answer::Yes) return;
    model::TySpan* s = app::currentSpan(session_);
    if (!s || model_->rows() == 0) return;
    const int row = grid_->currentIndex().isValid() ? grid_->currentIndex().row() + 1 : 1;
    const model::TySpan before = *s;
    model::deleteMeasurementPoint(*s, row);
    if (!(*s == before)) session_.markModified();
    model_->setRows(model_->rows() - 1);
    if (model_->rows() > 0) grid_->selectRow(std::min(row, model_->rows()) - 1);
}

void TFormSetZam::edit() {
    model_->setEditable(true);
    edit_->setEnabled(false);
    save_->setEnabled(true);
}

void TFormSetZam::stopEditing() {
    commitEditing(grid_);
    model_->setEditable(false);
    edit_->setEnabled(true);
    save_->setEnabled(false);
}

void TFormSetZam::done(int r) {
    commitEditing(grid_);
    QDialog::done(r);
}

}  // namespace ui
