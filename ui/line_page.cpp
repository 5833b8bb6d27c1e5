/*
 * Builds page "Линии". The left side holds the line grid with its navigation and editing toolbar
 * and the copy and paste buttons for terminal equipment; the right side holds the file list.
 * Clicks and buttons call TForm1 or app functions that change the session, and the page redraws
 * only in sessionChanged, when SessionEvents reports a change. The grid row and session CurLine
 * follow each other both ways: currentRowChanged selects the line, and showCurrentLine moves the
 * grid to CurLine. An event filter on the grid viewport tells a row change caused by a mouse press
 * from other changes, so one click does not select a line twice.
 */
#include "ui/line_page.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/edits.h"
#include "app/file_commands.h"
#include "ui/line_list_model.h"
#include "ui/main_window.h"
#include "ui/session_events.h"
#include "ui/widgets.h"

namespace ui {

namespace {

// The voltage editor of column "U ВЛ": a combo box of the eight voltage classes.
class VoltageDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* box = new QComboBox(parent);
        box->setObjectName("ComboBoxUvl");
        // The items follow kVoltageText in order, so a combo index is the model's voltage index.
        for (const char* v : model::kVoltageText) box->addItem(QString::fromUtf8(v));
        // Commits as soon as an item is picked, not only when the editor closes; commitData is a
        // non-const signal, hence the cast.
        connect(box, &QComboBox::activated, this, [this, box] { const_cast<VoltageDelegate*>(this)->commitData(box); });
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        static_cast<QComboBox*>(editor)->setCurrentIndex(index.data(Qt::EditRole).toInt());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* m, const QModelIndex& index) const override {
        m->setData(index, static_cast<QComboBox*>(editor)->currentIndex(), Qt::EditRole);
    }
};

// The line grid: Tab and Shift+Tab go round the editable cells of the current row, so a
// row is typed in one go and every value lands in its own column.
class LineGrid : public QTableView {
public:
    using QTableView::QTableView;

protected:
    // Only Tab and Shift+Tab are redirected; all other moves, and a grid with no current cell, use
    // the default.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        const QModelIndex cur = currentIndex();
        if ((action != MoveNext && action != MovePrevious) || !cur.isValid() || !model())
            return QTableView::moveCursor(action, modifiers);
        const int n = model()->columnCount();
        int c = cur.column();
        for (int step = 0; step < n; ++step) {
            // Adding n-1 steps back one column without going negative. With 19 columns and the
            // cursor on Voltage (4), Tab passes 5 to 18 and 0, then stops on From (1), the next
            // editable cell.
            c = (c + (action == MoveNext ? 1 : n - 1)) % n;
            const QModelIndex i = model()->index(cur.row(), c);
            if (i.flags() & Qt::ItemIsEditable) return i;
        }
        // A row with no editable cell keeps the cursor where it is.
        return cur;
    }
};

}  // namespace

LinePage::LinePage(TForm1& window, app::Session& session, Asker& asker, QWidget* parent)
    : QWidget(parent), window_(window), session_(session), asker_(asker) {
    setObjectName("TSLine");
    auto* lay = new QVBoxLayout(this);
    auto* split = new QSplitter(Qt::Horizontal, this);
    // Line grid with its toolbar.
    auto* left = new QWidget;
    auto* ll = new QVBoxLayout(left);
    auto* title = new QLabel(QStringLiteral("Высоковольтные линии"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    ll->addWidget(title);
    auto* bar = new QToolBar;
    bar->setObjectName("ToolBar2");
    // Each toolbar action gets an icon, an object name and its hint as both text and tooltip, and
    // runs fn on this page.
    auto add = [&](const char* name, const QString& hint, const char* iconName, auto fn) {
        QAction* a = bar->addAction(icon(iconName), hint);
        a->setObjectName(name);
        a->setToolTip(hint);
        connect(a, &QAction::triggered, this, fn);
    };
    auto& set = session_.set;
    add("SpeedButton1", QStringLiteral("В начало списка"), "go-first", [this] { window_.selectLine(1); });
    // Previous and next do nothing at either end of the list.
    add("SpeedButton2", QStringLiteral("Предыдущая линия"), "go-previous", [this, &set] {
        if (set.CurLine > 1) window_.selectLine(set.CurLine - 1);
    });
    add("SpeedButton3", QStringLiteral("Следующая линия"), "go-next", [this, &set] {
        if (set.CurLine < set.LineCount) window_.selectLine(set.CurLine + 1);
    });
    add("SpeedButton4", QStringLiteral("В конец списка"), "go-last",
        [this, &set] { window_.selectLine(set.LineCount); });
    bar->addSeparator();
    add("SpeedButton5", QStringLiteral("Добавить линию"), "line-add", [this] { addLine(); });
    add("SpeedButton6", QStringLiteral("Вставить линию в список"), "line-insert", [this] { insertLine(); });
    add("SpeedButton7", QStringLiteral("Удалить линию из списка"), "line-delete", [this] { deleteLine(); });
    bar->addSeparator();
    add("SpeedButton32", QStringLiteral("Переместить линию вниз"), "line-move-down", [this] { moveLine(false); });
    add("SpeedButton30", QStringLiteral("Переместить линию вверх"), "line-move-up", [this] { moveLine(true); });
    ll->addWidget(bar);
    lineModel_ = new LineListModel(session_, this);
    connect(lineModel_, &LineListModel::parseError, this, [this](const QString& m) { tell(asker_, m, Box::Error); });
    lineGrid_ = new LineGrid;
    lineGrid_->setObjectName("StringGridUl");
    lineGrid_->setModel(lineModel_);
    lineGrid_->setItemDelegateForColumn(LineListModel::Voltage, new VoltageDelegate(lineGrid_));
    lineGrid_->verticalHeader()->hide();
    lineGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lineGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
    lineGrid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    lineGrid_->setWordWrap(false);
    // The widths the page was designed with are the least each column gets.
    std::vector<int> widths = {27, 109, 104, 39, 33, 47};
    for (int c = 6; c <= 17; ++c) widths.push_back(c <= 15 ? 40 : 27);
    widths.push_back(86);
    keepColumnsFitted(lineGrid_, widths, 240);
    // Any change of the current row, by mouse or keyboard, selects that line.
    connect(lineGrid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& cur) {
        // Records whether a mouse press caused this row change; the clicked handler reads it when
        // the button is released.
        pressSelected_ = pressing_;
        // A row that already matches CurLine is not selected again, so moving the grid from
        // showCurrentLine does not call back into selectLine.
        if (cur.isValid() && cur.row() + 1 != session_.set.CurLine) window_.selectLine(cur.row() + 1);
    });
    // A click on the current row selects it again (its current span goes back to 1); a click
    // that has just changed the row has done so already.
    connect(lineGrid_, &QTableView::clicked, this, [this](const QModelIndex& i) {
        // A click on a row that is already current selects it again; a click that has just changed
        // the row is skipped, and the flag is cleared for the next click.
        if (!pressSelected_) window_.selectLine(i.row() + 1);
        pressSelected_ = false;
    });
    // Feeds mouse presses on the cells to eventFilter.
    lineGrid_->viewport()->installEventFilter(this);
    auto* del = new QAction(lineGrid_);
    del->setShortcut(QKeySequence::Delete);
    // With WidgetShortcut, Delete removes a line only while the grid itself has focus, so Delete
    // inside a cell editor still edits the text.
    del->setShortcutContext(Qt::WidgetShortcut);
    connect(del, &QAction::triggered, this, [this] { deleteLine(); });
    lineGrid_->addAction(del);
    ll->addWidget(lineGrid_);
    auto* koRow = new QHBoxLayout;
    auto* showKO = new QPushButton(icon("equipment"), QStringLiteral("Концевое оборудование"));
    showKO->setObjectName("ButtonShowKO");
    showKO->setFont(bold);
    auto* copy = new QPushButton(icon("edit-copy"), QStringLiteral("Копировать"));
    copy->setToolTip(QStringLiteral("Запомнить концевое оборудование текущей линии"));
    copy->setObjectName("SpeedButtonCopyKO");
    copy->setFont(bold);
    auto* paste = new QPushButton(icon("edit-paste"), QStringLiteral("Вставить"));
    paste->setToolTip(QStringLiteral("Вставить запомненное концевое оборудование в текущую линию"));
    paste->setObjectName("SpeedButton31");
    paste->setFont(bold);
    connect(showKO, &QPushButton::clicked, this, [this] { window_.showTerminalEquipment(); });
    connect(copy, &QPushButton::clicked, this, [this] { copyKO(); });
    connect(paste, &QPushButton::clicked, this, [this] { pasteKO(); });
    koRow->addWidget(showKO);
    koRow->addWidget(copy);
    koRow->addWidget(paste);
    koRow->addStretch();
    ll->addLayout(koRow);
    split->addWidget(left);
    // File list.
    auto* right = new QWidget;
    auto* rl = new QVBoxLayout(right);
    auto* ftitle = new QLabel(QStringLiteral("Файлы линий"));
    ftitle->setFont(bold);
    rl->addWidget(ftitle);
    fileModel_ = new FileListModel(session_, this);
    fileGrid_ = new QTableView;
    fileGrid_->setObjectName("StringGridBDVL");
    fileGrid_->setModel(fileModel_);
    fileGrid_->horizontalHeader()->hide();
    fileGrid_->verticalHeader()->hide();
    fileGrid_->horizontalHeader()->setStretchLastSection(true);
    fileGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fileGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    fileGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
    fileGrid_->setWordWrap(false);
    // One click on a file row opens that file through the main window.
    connect(fileGrid_, &QTableView::clicked, this, [this](const QModelIndex& i) { window_.openFileRow(i.row()); });
    rl->addWidget(fileGrid_);
    auto* fileRow = new QHBoxLayout;
    auto* choose = new QPushButton(icon("folder-choose"), QStringLiteral("Выбрать"));
    choose->setObjectName("SpeedButton24");
    choose->setToolTip(QStringLiteral("Выбрать папку с файлами линий"));
    auto* delFile = new QPushButton(icon("file-delete"), QStringLiteral("Удалить"));
    delFile->setObjectName("SpeedButton27");
    delFile->setToolTip(QStringLiteral("Удалить выбранный файл"));
    connect(choose, &QPushButton::clicked, this, [this] { window_.chooseFolder(); });
    connect(delFile, &QPushButton::clicked, this, [this] {
        // -1 is passed when no file row is current.
        window_.deleteFileRow(fileGrid_->currentIndex().isValid() ? fileGrid_->currentIndex().row() : -1);
    });
    fileRow->addWidget(choose);
    fileRow->addWidget(delFile);
    rl->addLayout(fileRow);
    split->addWidget(right);
    // Splits the width four to one between the line grid and the file list.
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);
    lay->addWidget(split);
    // Every redraw of the page comes from this session event.
    connect(&window_.events(), &SessionEvents::changed, this, [this](const app::Change& c) { sessionChanged(c); });
}

void LinePage::sessionChanged(const app::Change& c) {
    // A change to the list of lines reloads everything, which also covers the row, current line
    // and file changes, so nothing else is checked.
    if (c.has(app::Change::Lines)) {
        refresh();
        return;
    }
    // The row is redrawn when a line's own fields change, or when its spans change in count,
    // because the grid shows the span count.
    if (c.has(app::Change::Line) || (c.has(app::Change::Spans) && c.spanCountChanged)) refreshRow(c.line);
    if (c.has(app::Change::Navigation)) showCurrentLine();
    if (c.has(app::Change::File)) refreshFiles();
}

void LinePage::refresh() {
    lineModel_->reset();
    refreshFiles();
    showCurrentLine();
}

void LinePage::refreshFiles() {
    fileModel_->reset();
    // The file names are read whole, up to a third of a usual screen.
    const QAbstractItemView* files = fileGrid_;
    // Column hint plus both frames and the scroll bar, capped at 360 pixels.
    fileGrid_->setMinimumWidth(std::min(360, files->sizeHintForColumn(0) + 2 * fileGrid_->frameWidth() +
                                                 fileGrid_->verticalScrollBar()->sizeHint().width()));
    // The highlight is the open file, so "Удалить" never picks another one unseen.
    const int row = app::openFileRow(session_);
    // With no open file in the list, nothing is current or selected.
    if (row >= 0) {
        fileGrid_->setCurrentIndex(fileModel_->index(row, 0));
        fileGrid_->selectRow(row);
    } else {
        fileGrid_->setCurrentIndex({});
        fileGrid_->clearSelection();
    }
}

// Events are only watched here and then handed on; none is consumed.
bool LinePage::eventFilter(QObject* watched, QEvent* e) {
    // Seen before the grid handles them: whether a change of row comes from a mouse press.
    if (watched == lineGrid_->viewport()) {
        if (e->type() == QEvent::MouseButtonPress) {
            pressing_ = true;
            pressSelected_ = false;
        } else if (e->type() == QEvent::MouseButtonRelease) {
            pressing_ = false;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void LinePage::refreshRow(int line) { lineModel_->refreshRow(line); }

void LinePage::showCurrentLine() {
    const auto& set = session_.set;
    // Nothing is moved when CurLine lies outside 1..LineCount, for example when there are no
    // lines.
    if (set.CurLine < 1 || set.CurLine > set.LineCount) return;
    // Current cell and selection move together (the column stays), so the highlight is never
    // stale; the row equals CurLine, so nothing is selected a second time.
    const QModelIndex cur = lineGrid_->currentIndex();
    // The column stays where it was, or From when there is no current cell.
    const QModelIndex target = lineModel_->index(set.CurLine - 1, cur.isValid() ? cur.column() : LineListModel::From);
    // setCurrentIndex with Rows selects the whole row; when the cell is already current, only a
    // lost row selection is restored.
    if (cur != target)
        lineGrid_->selectionModel()->setCurrentIndex(target,
                                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else if (!lineGrid_->selectionModel()->isRowSelected(target.row(), {}))
        lineGrid_->selectionModel()->select(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Scrolls so the current line is visible after any change.
    lineGrid_->scrollTo(target);
}

void LinePage::addLine() { app::addLine(session_); }

void LinePage::insertLine() { app::insertLine(session_); }

void LinePage::deleteLine() { app::deleteLine(session_, asker_); }

void LinePage::moveLine(bool up) {
    // app::moveLine updates CurLine; selecting it again does what a click on its new row would do.
    app::moveLine(session_, up);
    // The moved line stays current, as a click on its new row would make it.
    window_.selectLine(session_.set.CurLine);
}

// Only the line number is stored, not the equipment itself.
void LinePage::copyKO() { koSourceLine_ = session_.set.CurLine; }

// The stored line number and the current line are passed to app::pasteTerminalEquipment, which
// makes the change on the session.
void LinePage::pasteKO() { app::pasteTerminalEquipment(session_, koSourceLine_, session_.set.CurLine); }

}  // namespace ui
