#include "ui/widgets.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

#include "model/format.h"

namespace ui {

void fitColumns(QTableView* view, const std::vector<int>& minWidths, int maxWidth) {
    if (!view->model()) return;
    view->resizeColumnsToContents();
    for (int c = 0; c < view->model()->columnCount(); ++c) {
        if (maxWidth > 0 && view->columnWidth(c) > maxWidth) view->setColumnWidth(c, maxWidth);
        if (std::size_t(c) < minWidths.size() && view->columnWidth(c) < minWidths[std::size_t(c)])
            view->setColumnWidth(c, minWidths[std::size_t(c)]);
    }
}

void keepColumnsFitted(QTableView* view, std::vector<int> minWidths, int maxWidth) {
    QAbstractItemModel* m = view->model();
    auto fit = [view, minWidths, maxWidth] { fitColumns(view, minWidths, maxWidth); };
    QObject::connect(m, &QAbstractItemModel::modelReset, view, fit);
    QObject::connect(m, &QAbstractItemModel::dataChanged, view, fit);
    QObject::connect(m, &QAbstractItemModel::rowsInserted, view, fit);
    QObject::connect(m, &QAbstractItemModel::columnsInserted, view, fit);
    fit();
}

void makeDialog(QWidget* w) {
    w->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                      Qt::WindowCloseButtonHint);
}

QIcon icon(const char* name) { return QIcon(QStringLiteral(":/icons/") + QString::fromUtf8(name) + ".svg"); }

ConductorChooser::ConductorChooser(QWidget* parent) : QComboBox(parent) {
    auto* view = new QTableView(this);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setShowGrid(false);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setWordWrap(false);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setModel(new QStandardItemModel(0, 4, this));
    setView(view);
    setModelColumn(0);
    // A list popup in every style, so the height bound holds.
    setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    setMaxVisibleItems(kMaxVisible);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(16);
}

void ConductorChooser::fill(const catalogs::ConductorCatalog& cat) {
    auto* m = static_cast<QStandardItemModel*>(model());
    m->removeRows(0, m->rowCount());
    for (int j = 1; j <= cat.CatCount; ++j) {
        const auto& e = cat.Cat[j];
        const QString mark = QString::fromUtf8(e.Mark.c_str());
        const QString al = QString::fromUtf8(model::fmt("%.0f", double(e.SAlNom)).c_str());
        const QString st = QString::fromUtf8(model::fmt("%.0f", double(e.SStNom)).c_str());
        auto* shown = new QStandardItem(mark + "-" + al + "/" + st);
        shown->setData(QString::fromUtf8(catalogs::ConductorListText(e).c_str()), Qt::UserRole);
        auto* markItem = new QStandardItem(mark);
        auto* alItem = new QStandardItem(al);
        auto* stItem = new QStandardItem(st);
        for (auto* it : {alItem, stItem}) it->setTextAlignment(Qt::Alignment(kNumberAlignment));
        m->appendRow({shown, markItem, alItem, stItem});
    }
}

void ConductorChooser::showPopup() {
    auto* v = static_cast<QTableView*>(view());
    v->setColumnHidden(0, true);
    v->resizeColumnsToContents();
    int w = v->verticalScrollBar()->sizeHint().width() + 2 * v->frameWidth();
    for (int c = 1; c < model()->columnCount(); ++c) {
        v->setColumnWidth(c, v->columnWidth(c) + 12);
        w += v->columnWidth(c);
    }
    v->setMinimumWidth(w);
    QComboBox::showPopup();
}

}  // namespace ui
