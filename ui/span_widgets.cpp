/*
 * Builds the widgets several span windows share and the row deletion of their grids. SpanList and
 * the line box number from 1 in the data and from 0 on screen: span k is row k-1, line l is index
 * l-1. slotGrid, addSlotButtons, setSlotEditing and removeSlotRow work over one SlotGridModel: the
 * buttons switch its editing, and a deletion commits any open cell, asks, then has the caller's
 * erase delete the row and report how many rows are left.
 */
#include "ui/span_widgets.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include "app/calculations.h"
#include "app/span_commands.h"
#include "engine/report.h"
#include "model/format.h"
#include "ui/qt_asker.h"
#include "ui/span_delegates.h"
#include "ui/span_grid_models.h"

namespace ui {

SpanList::SpanList(const char* objectName, QWidget* parent) : QListWidget(parent) {
    setObjectName(objectName);
    setToolTip(QStringLiteral("Список пролетов"));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The "%5s - %5s" rows line up only in a fixed-width font.
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setUniformItemSizes(true);
}

QString SpanList::itemText(const model::TySpan& s) { return qs(model::format("%5s - %5s", {s.Nop1, s.Nop2})); }

void SpanList::fill(const model::TyLine* line) {
    clear();
    if (!line) return;
    // Spans are read from index 1 to SpanCount; index 0 is never listed.
    for (int k = 1; k <= line->SpanCount; ++k) addItem(itemText(line->Spans[std::size_t(k)]));
}

void SpanList::showRow(int row) {
    setCurrentRow(row);
    scrollToItem(currentItem());
}

void SpanList::showCurrentSpan(app::Session& session) {
    if (!app::currentSpan(session)) return;
    // CurSpan is 1-based for each line, so span 3 is row 2; the comparison leaves an already
    // current row alone, with no selection signal.
    const int row = session.set.CurSpan[session.set.CurLine] - 1;
    if (currentRow() != row) showRow(row);
}

void fillLineBox(QComboBox* box, const model::LineSet& set) {
    box->clear();
    for (int l = 1; l <= set.LineCount; ++l) box->addItem(qs(engine::lineTitle(set.line(l))));
    // CurLine counts from 1; a CurLine of 0 gives index -1, and the box then chooses no line.
    box->setCurrentIndex(set.CurLine - 1);
}

QGroupBox* skyChoiceBox(const char* objectName, QButtonGroup* group) {
    auto* box = new QGroupBox(QStringLiteral("Чистота воздуха"));
    box->setObjectName(objectName);
    auto* lay = new QVBoxLayout(box);
    for (int i = 0; i < 4; ++i) {
        auto* b = new QRadioButton(qs(model::kClearnessText[i]));
        // A button's id is its index into kClearnessText, so the group's checked id is the sky
        // state.
        group->addButton(b, i);
        lay->addWidget(b);
    }
    return box;
}

QTableView* slotGrid(const char* objectName, SlotGridModel* model, bool liveNumbers, Asker& asker) {
    auto* grid = new QTableView;
    grid->setObjectName(objectName);
    grid->setModel(model);
    auto* numbers = new NumberDelegate(liveNumbers, grid);
    QObject::connect(numbers, &NumberDelegate::parseError, grid,
                     [&asker](const QString& m) { tell(asker, m, Box::Error); });
    grid->setItemDelegate(numbers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    return grid;
}

SlotButtons addSlotButtons(QBoxLayout* row, const char* suffix, const std::function<void()>& add,
                           const std::function<void()>& remove, const std::function<void()>& edit,
                           const std::function<void()>& save) {
    auto button = [&](const char* kind, const QString& text, const std::function<void()>& fn) {
        auto* b = new QPushButton(text);
        b->setObjectName(QStringLiteral("Button") + QLatin1String(kind) + QLatin1String(suffix));
        // The button is the connection's context, so the connection ends with the button.
        QObject::connect(b, &QPushButton::clicked, b, fn);
        row->addWidget(b);
        return b;
    };
    button("Add", QStringLiteral("Добавить"), add);
    button("Delete", QStringLiteral("Удалить"), remove);
    SlotButtons out;
    out.edit = button("Edit", QStringLiteral("Изменить"), edit);
    out.save = button("Save", QStringLiteral("Сохранить"), save);
    return out;
}

void setSlotEditing(SlotGridModel* model, const SlotButtons& buttons, bool on) {
    model->setEditable(on);
    buttons.edit->setEnabled(!on);
    buttons.save->setEnabled(on);
}

bool removeSlotRow(QTableView* grid, SlotGridModel* model, Asker& asker, const std::function<int(int row)>& erase) {
    // An open cell editor is committed first, so its value lands before the question and the row
    // count.
    commitEditing(grid);
    if (ask(asker, qs(app::kDeleteItemQuestion), Box::Confirmation, Buttons::YesCancel) != Answer::Yes) return false;
    // Even after "Yes", nothing is deleted when the grid shows no span or no rows.
    if (!model->span() || model->rows() == 0) return false;
    const int row = grid->currentIndex().isValid() ? grid->currentIndex().row() + 1 : 1;
    const int rows = erase(row);
    model->setRows(rows);
    // The same position stays selected, or the new last row: deleting row 5 of 5 leaves 4 and
    // selects index 3.
    if (rows > 0) grid->selectRow(std::min(row, rows) - 1);
    return true;
}

}  // namespace ui
