/*
 * Shared helpers and two widgets. fitColumns sizes columns to their contents and then clamps each
 * one; keepColumnsFitted repeats this whenever the model signals a change. PathLabel paints its
 * text cut in the middle. ConductorChooser shows its popup as a list with a private delegate. fill
 * stores each entry's mark and sections in item roles and measures column widths into the
 * delegate, which paint and sizeHint then read.
 */
#include "ui/widgets.h"

#include <QApplication>
#include <QHeaderView>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <algorithm>

#include "model/format.h"

namespace ui {

void fitColumns(QTableView* view, const std::vector<int>& minWidths, int maxWidth) {
    if (!view->model()) return;
    view->resizeColumnsToContents();
    for (int c = 0; c < view->model()->columnCount(); ++c) {
        // The maximum is applied before the minimum, so a minimum above maxWidth wins, e.g. max
        // 200 and min 250 give 250.
        if (maxWidth > 0 && view->columnWidth(c) > maxWidth) view->setColumnWidth(c, maxWidth);
        if (std::size_t(c) < minWidths.size() && view->columnWidth(c) < minWidths[std::size_t(c)])
            view->setColumnWidth(c, minWidths[std::size_t(c)]);
    }
}

void keepColumnsFitted(QTableView* view, std::vector<int> minWidths, int maxWidth) {
    // Only the model set now is followed; a model set later gets no connections.
    QAbstractItemModel* m = view->model();
    // The lambda keeps its own copy of the widths, since the connections outlive this call.
    auto fit = [view, minWidths, maxWidth] { fitColumns(view, minWidths, maxWidth); };
    QObject::connect(m, &QAbstractItemModel::modelReset, view, fit);
    QObject::connect(m, &QAbstractItemModel::dataChanged, view, fit);
    QObject::connect(m, &QAbstractItemModel::rowsInserted, view, fit);
    QObject::connect(m, &QAbstractItemModel::columnsInserted, view, fit);
    // Fits once at once, without waiting for the first signal.
    fit();
}

void makeDialog(QWidget* w) {
    // CustomizeWindowHint makes only the listed hints apply, which leaves out the minimise and
    // maximise buttons.
    w->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                      Qt::WindowCloseButtonHint);
}

// For example icon("open") loads ":/icons/open.svg" from the resources.
QIcon icon(const char* name) { return QIcon(QStringLiteral(":/icons/") + QString::fromUtf8(name) + ".svg"); }

void PathLabel::setPath(const QString& path) {
    setText(path);
    setToolTip(path);
}

// Eight ellipsis widths let a layout shrink the label far below the path's length; a height of 0
// leaves height to the other hints.
QSize PathLabel::minimumSizeHint() const { return {fontMetrics().horizontalAdvance(QStringLiteral("…")) * 8, 0}; }

void PathLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = contentsRect();
    p.setPen(palette().color(QPalette::WindowText));
    // Only the painted text is cut; text() and the tooltip keep the whole path.
    p.drawText(r, int(alignment()), fontMetrics().elidedText(text(), Qt::ElideMiddle, r.width()));
}

namespace {

// Draws a conductor as three columns: the mark, then the nominal aluminium and steel
// sections right-aligned, so the list reads like a table.
class ConductorItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Column widths set by fill; they are zero until fill runs.
    int markWidth = 0, numberWidth = 0;
    static constexpr int kGap = 12;

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        // Clearing the text lets the style draw only the background and selection, and the columns
        // are drawn over it below.
        o.text.clear();
        const QWidget* w = option.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &o, p, w);
        // Half a gap of padding at each side of the row.
        const QRect r = option.rect.adjusted(kGap / 2, 0, -kGap / 2, 0);
        p->save();
        p->setPen(
            option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        // The mark is left-aligned in markWidth, followed by two right-aligned numbers each
        // numberWidth wide, with kGap between the columns.
        QRect cell(r.left(), r.top(), markWidth, r.height());
        p->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, index.data(ConductorChooser::MarkRole).toString());
        cell.translate(markWidth + kGap, 0);
        cell.setWidth(numberWidth);
        p->drawText(cell, Qt::AlignRight | Qt::AlignVCenter, index.data(ConductorChooser::AlRole).toString());
        cell.translate(numberWidth + kGap, 0);
        p->drawText(cell, Qt::AlignRight | Qt::AlignVCenter, index.data(ConductorChooser::StRole).toString());
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // Three gaps: the two between columns plus the two half gaps at the row's ends.
        s.setWidth(markWidth + 2 * numberWidth + 3 * kGap);
        return s;
    }
};

}  // namespace

ConductorChooser::ConductorChooser(QWidget* parent) : QComboBox(parent) {
    auto* list = new QListView(this);
    list->setItemDelegate(new ConductorItemDelegate(list));
    list->setUniformItemSizes(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setView(list);
    // A list popup in every style, so the height bound holds.
    setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    setMaxVisibleItems(kMaxVisible);
    // The box's own width comes from 14 characters, not from its longest item.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(14);
}

void ConductorChooser::fill(const catalogs::ConductorCatalog& cat) {
    clear();
    const QFontMetrics fm(view()->font());
    // The cast relies on the constructor having installed this delegate on the view.
    auto* d = static_cast<ConductorItemDelegate*>(view()->itemDelegate());
    // A header word and four digits give the columns a floor before any entry is measured.
    d->markWidth = fm.horizontalAdvance(QStringLiteral("Марка"));
    d->numberWidth = fm.horizontalAdvance(QStringLiteral("0000"));
    // The catalogue is numbered from 1, so item i is entry i + 1.
    for (int j = 1; j <= cat.CatCount; ++j) {
        const auto& e = cat.Cat[j];
        const QString mark = QString::fromUtf8(e.Mark.c_str());
        // "%.0f" shows sections as whole numbers, e.g. 240.0 becomes "240".
        const QString al = QString::fromUtf8(model::fmt("%.0f", double(e.SAlNom)).c_str());
        const QString st = QString::fromUtf8(model::fmt("%.0f", double(e.SStNom)).c_str());
        addItem(mark + "-" + al + "/" + st);
        // Index of the item just added, whose roles are filled next.
        const int i = count() - 1;
        setItemData(i, mark, MarkRole);
        setItemData(i, al, AlRole);
        setItemData(i, st, StRole);
        setItemData(i, QString::fromUtf8(catalogs::ConductorListText(e).c_str()), ListTextRole);
        d->markWidth = std::max(d->markWidth, fm.horizontalAdvance(mark));
        d->numberWidth = std::max({d->numberWidth, fm.horizontalAdvance(al), fm.horizontalAdvance(st)});
    }
    // The list as wide as its columns, even when the box itself is narrower.
    view()->setMinimumWidth(d->markWidth + 2 * d->numberWidth + 3 * ConductorItemDelegate::kGap +
                            view()->verticalScrollBar()->sizeHint().width() + 2 * view()->frameWidth());
}

}  // namespace ui
