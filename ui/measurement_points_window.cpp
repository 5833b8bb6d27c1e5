/*
 * A modal dialog for the measurement points of the session's current span, held in a PointModel
 * shown in a table. It opens with editing off. edit() switches editing on, and stopEditing() takes
 * the cell being typed and switches it off again. add() asks model::canAddMeasurementPoint whether
 * another row may follow. remove() deletes the point from the span through
 * app::deleteMeasurementPoint. done() takes any pending cell before the dialog closes, accepted or
 * not.
 */
#include "ui/measurement_points_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

#include "app/calculations.h"
#include "app/edits.h"
#include "app/span_commands.h"
#include "model/span_edits.h"
#include "ui/span_delegates.h"
#include "ui/span_grid_models.h"
#include "ui/span_widgets.h"

namespace ui {

TFormSetZam::TFormSetZam(app::Session& session, Asker& asker, QWidget* parent)
    : QDialog(parent), session_(session), asker_(asker) {
    setObjectName("TFormSetZam");
    setWindowTitle(QStringLiteral("Установка замеров"));
    setModal(true);
    auto* lay = new QVBoxLayout(this);
    model_ = new PointModel(session_, this);
    grid_ = slotGrid("StringGridSetZam", model_, true, asker_);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lay->addWidget(grid_, 1);
    auto* row = new QHBoxLayout;
    buttons_ = addSlotButtons(
        row, "Zam", [this] { add(); }, [this] { remove(); }, [this] { edit(); }, [this] { stopEditing(); });
    setSlotEditing(model_, buttons_, false);
    lay->addLayout(row);
    resize(520, 330);
}

void TFormSetZam::add() {
    const model::TySpan* s = app::currentSpan(session_);
    if (!s) return;
    // The cell being typed is taken first, so a last row just filled in is not reported as
    // incomplete.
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
    // Only the row count grows here; selecting the new row puts the user on it.
    model_->setRows(model_->rows() + 1);
    grid_->selectRow(model_->rows() - 1);
}

void TFormSetZam::remove() {
    removeSlotRow(grid_, model_, asker_, [this](int row) {
        // The row's point is deleted from the span, and the model's row count less one goes back
        // to removeSlotRow.
        app::deleteMeasurementPoint(session_, row);
        return model_->rows() - 1;
    });
}

void TFormSetZam::edit() { setSlotEditing(model_, buttons_, true); }

void TFormSetZam::stopEditing() {
    commitEditing(grid_);
    setSlotEditing(model_, buttons_, false);
}

// Without this, a value still in its editor would be lost when the dialog closes by any button or
// key.
void TFormSetZam::done(int r) {
    commitEditing(grid_);
    QDialog::done(r);
}

}  // namespace ui
