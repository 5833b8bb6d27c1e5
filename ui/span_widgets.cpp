#include "ui/span_widgets.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "engine/report.h"
#include "model/format.h"
#include "ui/qt_asker.h"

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
    for (int k = 1; k <= line->SpanCount; ++k) addItem(itemText(line->Spans[std::size_t(k)]));
}

void SpanList::showRow(int row) {
    setCurrentRow(row);
    scrollToItem(currentItem());
}

void fillLineBox(QComboBox* box, const model::LineSet& set) {
    box->clear();
    for (int l = 1; l <= set.LineCount; ++l) box->addItem(qs(engine::lineTitle(set.line(l))));
    box->setCurrentIndex(set.CurLine - 1);
}

QGroupBox* skyChoiceBox(const char* objectName, QButtonGroup* group) {
    auto* box = new QGroupBox(QStringLiteral("Чистота воздуха"));
    box->setObjectName(objectName);
    auto* lay = new QVBoxLayout(box);
    for (int i = 0; i < 4; ++i) {
        auto* b = new QRadioButton(qs(model::kClearnessText[i]));
        group->addButton(b, i);
        lay->addWidget(b);
    }
    return box;
}

}  // namespace ui
