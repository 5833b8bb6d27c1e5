#pragma once
// Widgets more than one span window has: the list of a line's spans ("1 - 2") with the box
// that chooses the line above it, the air clearness choice, and the grid and buttons of the
// measurement point and obstacle windows.
#include <QListWidget>
#include <functional>

#include "app/session.h"
#include "model/format.h"
#include "model/line_set.h"
#include "ui/qt_asker.h"

class QBoxLayout;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QPushButton;
class QTableView;

namespace ui {

class SlotGridModel;

// x in a printf format of the program's own ("%8.2f").
inline QString fixedText(const char* format, double x) { return qs(model::fmt(format, x)); }

class SpanList : public QListWidget {
    Q_OBJECT
public:
    // Several spans may be selected; the current one is what the page shows.
    SpanList(const char* objectName, QWidget* parent = nullptr);
    // One row per span of line (none without a line).
    void fill(const model::TyLine* line);
    // Makes row (0-based) current and scrolls to it; the caller keeps its own handler quiet.
    void showRow(int row);
    // The same for the session's current span, when there is one and it is not current yet.
    void showCurrentSpan(app::Session& session);
    static QString itemText(const model::TySpan& s);
};

// The lines of set as the line box shows them, the current one chosen.
void fillLineBox(QComboBox* box, const model::LineSet& set);

// "Чистота воздуха": a box of the four sky states, their buttons in group with ids 0..3.
QGroupBox* skyChoiceBox(const char* objectName, QButtonGroup* group);

// The grid of a slot window over model: whole rows, one at a time, a cell edited when typed
// into or double-clicked, numbers through a NumberDelegate (live: each keystroke handed over)
// whose parse errors go to asker.
QTableView* slotGrid(const char* objectName, SlotGridModel* model, bool liveNumbers, Asker& asker);

// "Добавить", "Удалить", "Изменить", "Сохранить" of a slot window, named ButtonAdd<suffix>,
// ButtonDelete<suffix>, ButtonEdit<suffix>, ButtonSave<suffix>, added to row.
struct SlotButtons {
    QPushButton* edit = nullptr;
    QPushButton* save = nullptr;
};
SlotButtons addSlotButtons(QBoxLayout* row, const char* suffix, const std::function<void()>& add,
                           const std::function<void()>& remove, const std::function<void()>& edit,
                           const std::function<void()>& save);
// Editing on: the grid takes edits, "Изменить" is off and "Сохранить" on; off the other way.
void setSlotEditing(SlotGridModel* model, const SlotButtons& buttons, bool on);

// "Удалить" of a slot window: after the question, deletes the grid's current row (the first
// when none is current) of the span the grid shows; erase(row) deletes row (1-based) as a
// command and returns the rows left. False when nothing was deleted.
bool removeSlotRow(QTableView* grid, SlotGridModel* model, Asker& asker, const std::function<int(int row)>& erase);

}  // namespace ui
