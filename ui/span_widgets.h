#pragma once
// Widgets more than one span window has: the list of a line's spans ("1 - 2") with the box
// that chooses the line above it, and the air clearness choice.
#include <QListWidget>

#include "model/line_set.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;

namespace ui {

class SpanList : public QListWidget {
    Q_OBJECT
public:
    // Several spans may be selected; the current one is what the page shows.
    SpanList(const char* objectName, QWidget* parent = nullptr);
    // One row per span of line (none without a line).
    void fill(const model::TyLine* line);
    // Makes row (0-based) current and scrolls to it; the caller keeps its own handler quiet.
    void showRow(int row);
    static QString itemText(const model::TySpan& s);
};

// The lines of set as the line box shows them, the current one chosen.
void fillLineBox(QComboBox* box, const model::LineSet& set);

// "Чистота воздуха": a box of the four sky states, their buttons in group with ids 0..3.
QGroupBox* skyChoiceBox(const char* objectName, QButtonGroup* group);

}  // namespace ui
