#include "ui/line_page.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include "model/line_edits.h"
#include "ui/line_list_model.h"
#include "ui/main_window.h"

namespace ui {

namespace {

// The voltage editor of column "U ВЛ": a combo box of the eight voltage classes.
class VoltageDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* box = new QComboBox(parent);
        box->setObjectName("ComboBoxUvl");
        for (const char* v : model::kVoltageText) box->addItem(QString::fromUtf8(v));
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
    auto* st = style();
    auto add = [&](const char* name, const QString& hint, QStyle::StandardPixmap icon, auto fn) {
        QAction* a = bar->addAction(st->standardIcon(icon), hint);
        a->setObjectName(name);
        a->setToolTip(hint);
        connect(a, &QAction::triggered, this, fn);
    };
    auto& set = session_.set;
    add("SpeedButton1", QStringLiteral("В начало списка"), QStyle::SP_MediaSkipBackward,
        [this] { window_.selectLine(1); });
    add("SpeedButton2", QStringLiteral("Предыдущая линия"), QStyle::SP_MediaSeekBackward, [this, &set] {
        if (set.CurLine > 1) window_.selectLine(set.CurLine - 1);
    });
    add("SpeedButton3", QStringLiteral("Следующая линия"), QStyle::SP_MediaSeekForward, [this, &set] {
        if (set.CurLine < set.LineCount) window_.selectLine(set.CurLine + 1);
    });
    add("SpeedButton4", QStringLiteral("В конец списка"), QStyle::SP_MediaSkipForward,
        [this, &set] { window_.selectLine(set.LineCount); });
    bar->addSeparator();
    add("SpeedButton5", QStringLiteral("Добавить линию"), QStyle::SP_FileDialogNewFolder, [this] { addLine(); });
    add("SpeedButton6", QStringLiteral("Вставить линию в список"), QStyle::SP_FileDialogStart,
        [this] { insertLine(); });
    add("SpeedButton7", QStringLiteral("Удалить линию из списка"), QStyle::SP_TrashIcon, [this] { deleteLine(); });
    bar->addSeparator();
    add("SpeedButton32", QStringLiteral("Предыдущая линия"), QStyle::SP_ArrowDown, [this] { moveLine(false); });
    add("SpeedButton30", QStringLiteral("Предыдущая линия"), QStyle::SP_ArrowUp, [this] { moveLine(true); });
    ll->addWidget(bar);
    lineModel_ = new LineListModel(session_, this);
    connect(lineModel_, &LineListModel::parseError, this, [this](const QString& m) { tell(asker_, m, Box::Error); });
    lineGrid_ = new QTableView;
    lineGrid_->setObjectName("StringGridUl");
    lineGrid_->setModel(lineModel_);
    lineGrid_->setItemDelegateForColumn(LineListModel::Voltage, new VoltageDelegate(lineGrid_));
    lineGrid_->verticalHeader()->hide();
    lineGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lineGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
    lineGrid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    const int widths[] = {27, 109, 104, 39, 33, 47};
    for (int c = 0; c < 6; ++c) lineGrid_->setColumnWidth(c, widths[c]);
    for (int c = 6; c <= 17; ++c) lineGrid_->setColumnWidth(c, c <= 15 ? 40 : 27);
    lineGrid_->setColumnWidth(18, 86);
    connect(lineGrid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& cur) {
        if (cur.isValid() && cur.row() + 1 != session_.set.CurLine) window_.selectLine(cur.row() + 1);
    });
    connect(lineGrid_, &QTableView::clicked, this, [this](const QModelIndex& i) { window_.selectLine(i.row() + 1); });
    ll->addWidget(lineGrid_);
    auto* koRow = new QHBoxLayout;
    auto* showKO = new QPushButton(QStringLiteral("Концевое оборудование"));
    showKO->setObjectName("ButtonShowKO");
    showKO->setFont(bold);
    auto* copy = new QPushButton(QStringLiteral("Копировать"));
    copy->setObjectName("SpeedButtonCopyKO");
    copy->setFont(bold);
    auto* paste = new QPushButton(QStringLiteral("Вставить"));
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
    connect(fileGrid_, &QTableView::clicked, this, [this](const QModelIndex& i) { window_.openFileRow(i.row()); });
    rl->addWidget(fileGrid_);
    auto* fileRow = new QHBoxLayout;
    auto* choose = new QPushButton(QStringLiteral("Выбрать"));
    choose->setObjectName("SpeedButton24");
    auto* del = new QPushButton(QStringLiteral("Удалить"));
    del->setObjectName("SpeedButton27");
    connect(choose, &QPushButton::clicked, this, [this] { window_.chooseFolder(); });
    connect(del, &QPushButton::clicked, this, [this] {
        window_.deleteFileRow(fileGrid_->currentIndex().isValid() ? fileGrid_->currentIndex().row() : -1);
    });
    fileRow->addWidget(choose);
    fileRow->addWidget(del);
    rl->addLayout(fileRow);
    split->addWidget(right);
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);
    lay->addWidget(split);
}

void LinePage::refresh() {
    lineModel_->reset();
    fileModel_->reset();
    showCurrentLine();
    const int row = session_.folder.FileIndex;
    const bool open = !session_.openFile().empty();
    if (open && row >= 0 && row < int(session_.fileList.size()))
        fileGrid_->selectRow(row);
    else
        fileGrid_->clearSelection();
}

void LinePage::refreshRow(int line) { lineModel_->refreshRow(line); }

void LinePage::showCurrentLine() {
    const auto& set = session_.set;
    if (set.CurLine < 1 || set.CurLine > set.LineCount) return;
    QSignalBlocker block(lineGrid_->selectionModel());
    lineGrid_->selectRow(set.CurLine - 1);
}

void LinePage::addLine() {
    model::AddLine(session_.set);
    session_.markModified();
    refresh();
}

void LinePage::insertLine() {
    model::InsertLine(session_.set, std::clamp(session_.set.CurLine, 1, session_.set.LineCount + 1));
    session_.markModified();
    refresh();
}

void LinePage::deleteLine() {
    if (ask(asker_, QStringLiteral("Вы действительно хотите удалить выбранный элемент"), Box::Confirmation,
            Buttons::YesCancel) != Answer::Yes)
        return;
    if (session_.set.CurLine < 1 || session_.set.CurLine > session_.set.LineCount) return;
    model::DeleteLine(session_.set, session_.set.CurLine);
    session_.markModified();
    refresh();
}

void LinePage::moveLine(bool up) {
    const int k = session_.set.CurLine;
    model::moveLine(session_.set, k, up);
    session_.markModified();
    lineModel_->refreshRow(k);
    lineModel_->refreshRow(session_.set.CurLine);
    window_.selectLine(session_.set.CurLine);
}

void LinePage::copyKO() { koSourceLine_ = session_.set.CurLine; }

void LinePage::pasteKO() {
    model::copyTerminalEquipment(session_.set, koSourceLine_, session_.set.CurLine);
    session_.markModified();
    lineModel_->refreshRow(session_.set.CurLine);
}

}  // namespace ui
