/*
 * A window that stays open beside the main window and edits the obstacles of one span, remembered
 * as line_/span_; reload() rebinds it to the session's current span. ObstacleModel holds the rows,
 * and the combo box mirrors the kind of the current row and writes a chosen kind into the hidden
 * KindNo column. Edits, sorting and deletion go through app functions given the line/span pair,
 * inside a SpanGridModel::Applying guard. The session's change handler skips a reload for a change
 * to this span while the model is applying, so only changes made elsewhere redraw it. The window
 * deletes itself when closed and emits closed().
 */
#include "ui/obstacles_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/calculations.h"
#include "app/edits.h"
#include "app/span_commands.h"
#include "model/span_edits.h"
#include "ui/session_events.h"
#include "ui/span_delegates.h"
#include "ui/span_grid_models.h"
#include "ui/span_widgets.h"

namespace ui {

namespace {
const QString kCaption = QStringLiteral("Задать препятсвия");
}

TFormSetPrep::TFormSetPrep(app::Session& session, SessionEvents& events, Asker& asker, std::function<void()> save,
                           QWidget* parent)
    : QWidget(parent, Qt::Window), session_(session), asker_(asker), save_(std::move(save)) {
    setObjectName("TFormSetPrep");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kCaption);
    auto* lay = new QVBoxLayout(this);
    model_ = new ObstacleModel(session_, this);
    // The model reports its refusals as text through this signal; they go to the asker's box.
    connect(model_, &ObstacleModel::message, this, [this](const QString& m) {
        tell(asker_, m);
        // The box belongs to the main window; the user goes on here.
        raise();
        activateWindow();
    });
    // Each cell is taken when the user leaves it.
    grid_ = slotGrid("StringGridPrep", model_, false, asker_);
    // The numeric kind column stays hidden; chooseKind writes it from the combo box.
    grid_->setColumnHidden(ObstacleModel::KindNo, true);
    grid_->horizontalHeader()->setDefaultAlignment(Qt::Alignment(QFlag(Qt::AlignCenter | Qt::TextWordWrap)));
    // The longest caption wraps into four lines.
    grid_->horizontalHeader()->setMinimumHeight(4 * grid_->horizontalHeader()->fontMetrics().lineSpacing() + 8);
    // The kind column is 170 wide, every other column 130.
    for (int c = 0; c < ObstacleModel::Count; ++c) grid_->setColumnWidth(c, c == ObstacleModel::Kind ? 170 : 130);
    // Moving to another row makes the combo box show that row's kind.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { showKindOfCurrentRow(); });
    lay->addWidget(grid_, 1);

    auto* row = new QHBoxLayout;
    buttons_ = addSlotButtons(
        row, "Prep", [this] { add(); }, [this] { remove(); }, [this] { edit(); }, [this] { saveEdits(); });
    row->addSpacing(16);
    kinds_ = new QComboBox;
    kinds_->setObjectName("ComboBoxTypePrep");
    kinds_->setToolTip(QStringLiteral("типы препятсвий"));
    // The combo index is used as the kind number in both directions, so this list's order must
    // match the kind values.
    for (const char* k : model::kObstacleText) kinds_->addItem(qs(k));
    connect(kinds_, &QComboBox::activated, this, [this](int i) { chooseKind(i); });
    row->addWidget(kinds_);
    row->addSpacing(16);
    row->addWidget(new QLabel(QStringLiteral("Сортировать по Высоте")));
    auto sortButton = [&](const char* name, QStyle::StandardPixmap icon, const QString& hint, auto fn) {
        auto* b = new QToolButton;
        b->setObjectName(name);
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(hint);
        connect(b, &QToolButton::clicked, this, fn);
        row->addWidget(b);
    };
    sortButton("SpeedButtonSortUp", QStyle::SP_ArrowUp, QStringLiteral("По возрастанию высоты"),
               [this] { sortByHeight(); });
    sortButton("SpeedButtonSortDown", QStyle::SP_ArrowDown, QStringLiteral("По убыванию типа"),
               [this] { sortByKind(); });
    row->addStretch();
    lay->addLayout(row);
    // Editing starts off; edit() turns it on and saveEdits() turns it off.
    setEditing(false);
    resize(1000, 360);
    reload();
    // It follows the current span, and shows again what an edit or an undo changed.
    connect(&events, &SessionEvents::changed, this, [this](const app::Change& c) {
        // A move to another span, a change of lines or a changed span count may leave line_/span_
        // pointing at another span or at none, so the window is rebound.
        if (c.has(app::Change::Navigation) || c.has(app::Change::Lines) ||
            (c.has(app::Change::Spans) && c.spanCountChanged)) {
            reload();
        } else if (c.touchesSpan(line_, span_) && !model_->applying()) {
            // Changed elsewhere (an undo, a calculation): shown as the span holds it now.
            reload();
        }
    });
}

const model::TySpan* TFormSetPrep::span() const {
    const auto& set = session_.set;
    // Lines and spans are numbered from 1. A span number left over after deletions, such as span_
    // 5 when the line has 4 spans, gives null, and so does span_ 0.
    if (line_ < 1 || line_ > set.LineCount || span_ < 1 || span_ > set.line(line_).SpanCount) return nullptr;
    return &set.span(line_, span_);
}

void TFormSetPrep::reload() {
    // What is being typed goes into the span it was typed for.
    commitEditing(grid_);
    const auto& set = session_.set;
    line_ = set.CurLine;
    // 0 when the session has no current span, which makes span() null and disables the grid.
    span_ = app::currentSpan(session_) ? set.CurSpan[set.CurLine] : 0;
    model_->bindTo(line_, span_);
    const model::TySpan* s = span();
    model_->setRows(s ? model::obstacleRows(*s) : 0);
    grid_->setEnabled(s != nullptr);
    // With a span, the caption adds its number and its two Nop names.
    setWindowTitle(s ? kCaption + QStringLiteral(" — пролет %1 (%2 - %3)").arg(span_).arg(qs(s->Nop1), qs(s->Nop2))
                     : kCaption);
    if (model_->rows() > 0) grid_->selectRow(0);
    showKindOfCurrentRow();
}

void TFormSetPrep::setEditing(bool on) {
    setSlotEditing(model_, buttons_, on);
    kinds_->setEnabled(on);
}

void TFormSetPrep::showKindOfCurrentRow() {
    const model::TySpan* s = span();
    const QModelIndex cur = grid_->currentIndex();
    // Grid row r holds obstacle Prep[r + 1]; kind 0 is shown when there is no span or no current
    // row.
    const int kind = s && cur.isValid() && cur.row() < model_->rows() ? s->Prep[cur.row() + 1].TPrp : 0;
    kinds_->setCurrentIndex(std::clamp(kind, 0, 12));
}

void TFormSetPrep::add() {
    if (!span()) return;
    commitEditing(grid_);
    // The guard lives until return, covering both the command and the row update.
    SpanGridModel::Applying applying(*model_);
    const int row = app::addObstacle(session_, model_->rows(), {line_, span_});
    // addObstacle gives the new row count, or 0 when the span is full. With 3 rows it gives 4, and
    // grid row 3 is selected.
    if (row == 0) {
        tell(asker_, QStringLiteral("Вы достигли максимального количества препятствий"));
        return;
    }
    model_->setRows(row);
    grid_->selectRow(row - 1);
    setEditing(true);
}

void TFormSetPrep::remove() {
    SpanGridModel::Applying applying(*model_);
    // Nothing more happens when removeSlotRow returns false.
    if (!removeSlotRow(grid_, model_, asker_, [this](int row) {
            return app::deleteObstacle(session_, row, model_->rows(), {line_, span_});
        }))
        return;
    showKindOfCurrentRow();
    emit obstaclesDeleted();
}

void TFormSetPrep::edit() { setEditing(true); }

void TFormSetPrep::saveEdits() {
    commitEditing(grid_);
    setEditing(false);
    // save_ may be empty, and then the edits stay only in the session.
    if (save_) save_();
}

void TFormSetPrep::sortByHeight() {
    if (!span()) return;
    commitEditing(grid_);
    SpanGridModel::Applying applying(*model_);
    app::sortObstacles(session_, model_->rows(), false, {line_, span_});
    // The obstacles were reordered in the span itself, so every row is read again.
    model_->reset();
    showKindOfCurrentRow();
}

void TFormSetPrep::sortByKind() {
    if (!span()) return;
    commitEditing(grid_);
    SpanGridModel::Applying applying(*model_);
    app::sortObstacles(session_, model_->rows(), true, {line_, span_});
    model_->reset();
    showKindOfCurrentRow();
}

void TFormSetPrep::chooseKind(int kind) {
    const QModelIndex cur = grid_->currentIndex();
    // A pick made while editing is off, or with no current cell, is undone by showing the row's
    // kind again.
    if (!model_->editable() || !cur.isValid()) {
        showKindOfCurrentRow();
        return;
    }
    model_->setData(cur.siblingAtColumn(ObstacleModel::KindNo), kind, Qt::EditRole);
}

void TFormSetPrep::closeEvent(QCloseEvent* e) {
    // A value still in its editor goes into the span before the window is deleted.
    commitEditing(grid_);
    // Closing saves nothing by itself: the file is written by "Сохранить" or when asked.
    emit closed();
    e->accept();
}

}  // namespace ui
