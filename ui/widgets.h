#pragma once
// Small helpers every window of the program shares: grids sized to their contents, dialogs
// without minimise and maximise, the program's icons and the conductor chooser.
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <vector>

#include "catalogs/conductor_catalog.h"

class QTableView;
class QWidget;

namespace ui {

// Sizes every column to its header and contents, never below minWidths[c] (device-independent
// pixels; missing entries mean no minimum) and, when maxWidth > 0, not above it (long texts
// are then cut and shown whole in their tooltip).
void fitColumns(QTableView* view, const std::vector<int>& minWidths = {}, int maxWidth = 0);
// The same now and again whenever the model is reset or its data change.
void keepColumnsFitted(QTableView* view, std::vector<int> minWidths = {}, int maxWidth = 0);

// Alignment of a numeric cell.
inline constexpr int kNumberAlignment = int(Qt::AlignRight | Qt::AlignVCenter);

// A dialog window: title and close button only.
void makeDialog(QWidget* w);

// An icon of the program's set (":/icons/NAME.svg"); SVG, so it is crisp at any scale.
QIcon icon(const char* name);

// A label for a path: shown whole when it fits, else cut in the middle; text() and the
// tooltip keep it whole.
class PathLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    void setPath(const QString& path);
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
};

// A chooser of catalogue conductors: the list shows mark and nominal sections in aligned
// columns and is at most kMaxVisible rows high; item i is catalogue entry i + 1, its text
// "АС-240/32".
class ConductorChooser : public QComboBox {
    Q_OBJECT
public:
    static constexpr int kMaxVisible = 16;
    // The parts of an item the list shows in its columns, and its ConductorListText.
    enum Role { MarkRole = Qt::UserRole + 1, AlRole, StRole, ListTextRole };
    explicit ConductorChooser(QWidget* parent = nullptr);
    // Entries 1..CatCount in order.
    void fill(const catalogs::ConductorCatalog& cat);
};

}  // namespace ui
