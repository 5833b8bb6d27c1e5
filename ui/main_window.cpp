#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "engine/error.h"
#include "engine/line_report.h"
#include "measure/flows.h"
#include "measure/initial_state.h"
#include "model/files.h"
#include "model/line_commands.h"
#include "model/line_edits.h"
#include "model/text.h"
#include "ui/about_box.h"
#include "ui/catalog_window.h"
#include "ui/ko_window.h"
#include "ui/line_list_model.h"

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

QString htmlEscape(const std::string& s) { return qs(s).toHtmlEscaped(); }

// Progress of the line calculation in the window's progress bar.
class BarProgress : public engine::Progress {
public:
    explicit BarProgress(QProgressBar* bar) : bar_(bar) {}
    void setProgress(int done, int total) override {
        bar_->setMaximum(std::max(total, 1));
        bar_->setValue(done);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    bool cancelled() override { return false; }

private:
    QProgressBar* bar_;
};

}  // namespace

TForm1::TForm1(App& app, Asker* asker, QWidget* parent) : QMainWindow(parent), app_(app) {
    setObjectName("TForm1");
    if (!asker) {
        ownAsker_ = std::make_unique<QtAsker>(this);
        asker = ownAsker_.get();
    }
    asker_ = asker;
    setWindowTitle(QStringLiteral("КСР 1.9.3"));

    pages_ = new QTabWidget(this);
    pages_->setObjectName("PageControl1");
    pages_->addTab(buildLinePage(), QStringLiteral("Линии"));
    auto placeholder = [&](const char* name, const QString& caption, const QString& text) {
        auto* w = new QWidget;
        w->setObjectName(name);
        auto* l = new QVBoxLayout(w);
        auto* label = new QLabel(text, w);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        l->addWidget(label);
        pages_->addTab(w, caption);
    };
    placeholder("TSVnUsl", QStringLiteral("Параметры пролетов"),
                QStringLiteral("Параметры пролетов текущей линии появятся в следующей версии программы."));
    placeholder("TabSheetSP", QStringLiteral("Исходные данные"),
                QStringLiteral("Исходные данные пролетов появятся в следующей версии программы."));
    // Page 3: the span report and the span view.
    auto* rez = new QWidget;
    rez->setObjectName("TabSheetRez");
    auto* rezLay = new QVBoxLayout(rez);
    auto* sub = new QTabWidget(rez);
    sub->setObjectName("PageControl2");
    QFont mono("Courier New");
    mono.setStyleHint(QFont::Monospace);
    spanResult_ = new QTextEdit;
    spanResult_->setObjectName("RichEditRez");
    spanResult_->setReadOnly(true);
    spanResult_->setLineWrapMode(QTextEdit::NoWrap);
    spanResult_->setFont(mono);
    auto* text = new QWidget;
    text->setObjectName("TabSheet2");
    (new QVBoxLayout(text))->addWidget(spanResult_);
    sub->addTab(text, QStringLiteral("Результаты расчета"));
    auto* view = new QLabel(QStringLiteral("Вид пролета появится в следующей версии программы."));
    view->setObjectName("TabSheet4");
    view->setAlignment(Qt::AlignCenter);
    sub->addTab(view, QStringLiteral("Вид пролета"));
    rezLay->addWidget(sub);
    pages_->addTab(rez, QStringLiteral("Расчет пролета"));
    // Page 4: the line report.
    lineResult_ = new QTextEdit;
    lineResult_->setObjectName("RichEdit1");
    lineResult_->setReadOnly(true);
    lineResult_->setLineWrapMode(QTextEdit::NoWrap);
    lineResult_->setFont(mono);
    auto* linePage = new QWidget;
    linePage->setObjectName("TabSheet1");
    (new QVBoxLayout(linePage))->addWidget(lineResult_);
    pages_->addTab(linePage, QStringLiteral("Расчет ВЛ"));
    setCentralWidget(pages_);
    connect(pages_, &QTabWidget::tabBarClicked, this, [this](int i) {
        if (i == 0 && app_.set.CurLine >= 1) lineGrid_->selectRow(app_.set.CurLine - 1);
    });

    buildMenu();
    buildToolBar();

    auto* p1 = new QLabel(QStringLiteral("версия 1.9.3"));
    p1->setMinimumWidth(200);
    auto* p2 = new QLabel;
    p2->setMinimumWidth(300);
    auto* p3 = new QLabel(QStringLiteral("Нажмите F1 для получения справки"));
    statusBar()->addWidget(p1);
    statusBar()->addWidget(p2);
    statusBar()->addWidget(p3);
}

TForm1::~TForm1() = default;

void TForm1::buildMenu() {
    auto* file = menuBar()->addMenu(QStringLiteral("Файл"));
    auto add = [&](QMenu* m, const QString& text, auto fn, const char* name = nullptr) {
        QAction* a = m->addAction(text);
        if (name) a->setObjectName(name);
        connect(a, &QAction::triggered, this, fn);
        return a;
    };
    add(file, QStringLiteral("Новый"), [this] { newFile(); })->setShortcut(QKeySequence::New);
    add(file, QStringLiteral("Открыть"), [this] { openFile(); })->setShortcut(QKeySequence::Open);
    file->addSeparator();
    add(file, QStringLiteral("Выход"), [this] { close(); });
    auto* dataMenu = menuBar()->addMenu(QStringLiteral("Данные"));
    add(dataMenu, QStringLiteral("Линии"), [this] { pages_->setCurrentIndex(0); });
    add(dataMenu, QStringLiteral("Параметры пролетов"), [this] { pages_->setCurrentIndex(1); });
    add(dataMenu, QStringLiteral("Исходные данные"), [this] { pages_->setCurrentIndex(2); });
    add(dataMenu, QStringLiteral("Замеры параметров..."), [this] { notYet(QStringLiteral("Замеры параметров")); });
    auto* excel = menuBar()->addMenu(QStringLiteral("Загрузка/Выгрузка в Excel"));
    for (const char* t :
         {"Загрузить данные из Excel по одному замеру", "Загрузить данные из Excel  по двум замерам",
          "Выгрузить в Excel", "Выгрузить в Excel(Минимальная выгрузка)", "Выгрузить в Excel все линии"})
        add(excel, QString::fromUtf8(t), [this, t] { notYet(QString::fromUtf8(t)); });
    auto* calc = menuBar()->addMenu(QStringLiteral("Расчет"));
    add(calc, QStringLiteral("Расчет пролета"), [this] { spanCalculationFromMenu(); });
    add(calc, QStringLiteral("Расчет ВЛ"), [this] { pages_->setCurrentIndex(4); });
    add(calc, QStringLiteral("Расчет допустимых температур"), [this] { tempReport(false); });
    add(calc, QStringLiteral("Расчет доп. температур всех ВЛ"), [this] { tempReport(true); });
    auto* cat = menuBar()->addMenu(QStringLiteral("Каталог"));
    add(cat, QStringLiteral("Провода"), [this] { showCatalogue(0); });
    add(cat, QStringLiteral("Допустимые габариты"), [this] { showCatalogue(1); });
    add(cat, QStringLiteral("Концевое оборудование"), [this] { showCatalogue(2); });
    auto* help = menuBar()->addMenu(QStringLiteral("Помощь"));
    add(help, QStringLiteral("О программе"), [this] { showAbout(); });
}

void TForm1::buildToolBar() {
    auto* tb = addToolBar(QStringLiteral("Панель"));
    tb->setObjectName("ToolBar1");
    auto* st = style();
    auto add = [&](const char* name, const QString& hint, QStyle::StandardPixmap icon, auto fn) {
        QAction* a = tb->addAction(st->standardIcon(icon), hint);
        a->setObjectName(name);
        a->setToolTip(hint);
        connect(a, &QAction::triggered, this, fn);
        return a;
    };
    add("SBNew", QStringLiteral("Новый"), QStyle::SP_FileIcon, [this] { newFile(); });
    add("SBSave", QStringLiteral("Сохранить"), QStyle::SP_DialogSaveButton, [this] {
        saveFile();
    })->setShortcut(QKeySequence::Save);
    add("SpeedButton28", QStringLiteral("Сохранить как"), QStyle::SP_DriveFDIcon, [this] { saveFileAs(); });
    add("SBOpn", QStringLiteral("Открыть"), QStyle::SP_DialogOpenButton, [this] { openFile(); });
    tb->addSeparator();
    add("SpeedButton15", QStringLiteral("Расчет пролета"), QStyle::SP_MediaPlay, [this] { spanCalculation(); });
    add("SBRas", QStringLiteral("Расчет ВЛ"), QStyle::SP_MediaSeekForward, [this] { lineCalculation(); });
    tb->addSeparator();
    add("SpeedButtonCp", QStringLiteral("Копировать данные в буфер"), QStyle::SP_FileDialogDetailedView,
        [this] { notYet(QStringLiteral("Копировать данные в буфер")); });
    add("SpeedButtonPt", QStringLiteral("Вставить данные из буфера"), QStyle::SP_FileDialogContentsView,
        [this] { notYet(QStringLiteral("Вставить данные из буфера")); });
    add("SpeedButton16", QStringLiteral("Скопировать вид пролета в буфер"), QStyle::SP_DesktopIcon,
        [this] { notYet(QStringLiteral("Вид пролета")); });
    add("SBCat", QStringLiteral("Каталог"), QStyle::SP_FileDialogListView, [this] { showCatalogue(-1); });
    tb->addSeparator();
    add("SpeedButtonLoadExcel", QStringLiteral("Загрузить данные из Excel по одному замеру"), QStyle::SP_ArrowDown,
        [this] { notYet(QStringLiteral("Загрузка из Excel")); });
    add("SpeedButtonLoadExcelData2", QStringLiteral("Загрузить данные из Excel  по двум замерам"), QStyle::SP_ArrowDown,
        [this] { notYet(QStringLiteral("Загрузка из Excel")); });
    add("SpeedButtonSaveExcel", QStringLiteral("Выгрузить в Excel"), QStyle::SP_ArrowUp,
        [this] { notYet(QStringLiteral("Выгрузка в Excel")); });
    add("SpeedButtonSaveExcelMin", QStringLiteral("Выгрузить в Excel(Минимальная выгрузка)"), QStyle::SP_ArrowUp,
        [this] { notYet(QStringLiteral("Выгрузка в Excel")); });
    add("SpeedButtonSaveExcelAll", QStringLiteral("Выгрузить в Excel все линии"), QStyle::SP_ArrowUp,
        [this] { notYet(QStringLiteral("Выгрузка в Excel")); });
    tb->addSeparator();
    pue6_ = new QRadioButton(QStringLiteral("ПУЭ 6"));
    pue6_->setObjectName("RadioButtonPUE6");
    pue7_ = new QRadioButton(QStringLiteral("ПУЭ 7"));
    pue7_->setObjectName("RadioButtonPUE7");
    pue7_->setChecked(true);
    tb->addWidget(pue6_);
    tb->addWidget(pue7_);
    connect(pue6_, &QRadioButton::clicked, this, [this] { setRulesEdition(6); });
    connect(pue7_, &QRadioButton::clicked, this, [this] { setRulesEdition(7); });
    tb->addSeparator();
    add("SBExit", QStringLiteral("Выход"), QStyle::SP_DialogCloseButton, [this] { close(); });
    progress_ = new QProgressBar;
    progress_->setObjectName("ProgressBar1");
    progress_->setMaximumWidth(200);
    progress_->setValue(0);
    tb->addWidget(progress_);
}

QWidget* TForm1::buildLinePage() {
    auto* page = new QWidget;
    page->setObjectName("TSLine");
    auto* lay = new QVBoxLayout(page);
    auto* split = new QSplitter(Qt::Horizontal, page);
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
    add("SpeedButton1", QStringLiteral("В начало списка"), QStyle::SP_MediaSkipBackward, [this] { selectLine(1); });
    add("SpeedButton2", QStringLiteral("Предыдущая линия"), QStyle::SP_MediaSeekBackward, [this] {
        if (app_.set.CurLine > 1) selectLine(app_.set.CurLine - 1);
    });
    add("SpeedButton3", QStringLiteral("Следующая линия"), QStyle::SP_MediaSeekForward, [this] {
        if (app_.set.CurLine < app_.set.LineCount) selectLine(app_.set.CurLine + 1);
    });
    add("SpeedButton4", QStringLiteral("В конец списка"), QStyle::SP_MediaSkipForward,
        [this] { selectLine(app_.set.LineCount); });
    bar->addSeparator();
    add("SpeedButton5", QStringLiteral("Добавить линию"), QStyle::SP_FileDialogNewFolder, [this] { addLine(); });
    add("SpeedButton6", QStringLiteral("Вставить линию в список"), QStyle::SP_FileDialogStart,
        [this] { insertLine(); });
    add("SpeedButton7", QStringLiteral("Удалить линию из списка"), QStyle::SP_TrashIcon, [this] { deleteLine(); });
    bar->addSeparator();
    add("SpeedButton32", QStringLiteral("Предыдущая линия"), QStyle::SP_ArrowDown, [this] { moveLine(false); });
    add("SpeedButton30", QStringLiteral("Предыдущая линия"), QStyle::SP_ArrowUp, [this] { moveLine(true); });
    ll->addWidget(bar);
    lineModel_ = new LineListModel(app_, this);
    connect(lineModel_, &LineListModel::parseError, this, [this](const QString& m) { asker_->tell(m, Box::Error); });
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
        if (cur.isValid() && cur.row() + 1 != app_.set.CurLine) selectLine(cur.row() + 1);
    });
    connect(lineGrid_, &QTableView::clicked, this, [this](const QModelIndex& i) { selectLine(i.row() + 1); });
    ll->addWidget(lineGrid_);
    auto* koRow = new QHBoxLayout;
    auto* showKO = new QPushButton(QStringLiteral("Концевое оборудование"));
    showKO->setObjectName("ButtonShowKO");
    showKO->setFont(bold);
    auto* copyKO = new QPushButton(QStringLiteral("Копировать"));
    copyKO->setObjectName("SpeedButtonCopyKO");
    copyKO->setFont(bold);
    auto* pasteKO = new QPushButton(QStringLiteral("Вставить"));
    pasteKO->setObjectName("SpeedButton31");
    pasteKO->setFont(bold);
    connect(showKO, &QPushButton::clicked, this, [this] { showTerminalEquipment(); });
    connect(copyKO, &QPushButton::clicked, this, [this] { this->copyKO(); });
    connect(pasteKO, &QPushButton::clicked, this, [this] { this->pasteKO(); });
    koRow->addWidget(showKO);
    koRow->addWidget(copyKO);
    koRow->addWidget(pasteKO);
    koRow->addStretch();
    ll->addLayout(koRow);
    split->addWidget(left);
    // File list.
    auto* right = new QWidget;
    auto* rl = new QVBoxLayout(right);
    auto* ftitle = new QLabel(QStringLiteral("Файлы линий"));
    ftitle->setFont(bold);
    rl->addWidget(ftitle);
    fileModel_ = new FileListModel(app_, this);
    fileGrid_ = new QTableView;
    fileGrid_->setObjectName("StringGridBDVL");
    fileGrid_->setModel(fileModel_);
    fileGrid_->horizontalHeader()->hide();
    fileGrid_->verticalHeader()->hide();
    fileGrid_->horizontalHeader()->setStretchLastSection(true);
    fileGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fileGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    fileGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(fileGrid_, &QTableView::clicked, this, [this](const QModelIndex& i) { openFileRow(i.row()); });
    rl->addWidget(fileGrid_);
    auto* fileRow = new QHBoxLayout;
    auto* choose = new QPushButton(QStringLiteral("Выбрать"));
    choose->setObjectName("SpeedButton24");
    auto* del = new QPushButton(QStringLiteral("Удалить"));
    del->setObjectName("SpeedButton27");
    connect(choose, &QPushButton::clicked, this, [this] { chooseFolder(); });
    connect(del, &QPushButton::clicked, this, [this] { deleteFileRow(); });
    fileRow->addWidget(choose);
    fileRow->addWidget(del);
    rl->addLayout(fileRow);
    split->addWidget(right);
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);
    lay->addWidget(split);
    return page;
}

bool TForm1::start() {
    app_.loadConfig();
    const auto& c = app_.config;
    if (c.WinWidth < 1 || c.WinHeight < 1) {
        if (QScreen* s = QGuiApplication::primaryScreen()) {
            const QSize sz = s->availableGeometry().size();
            resize(sz.width() - 100, sz.height() - 100);
        }
    } else {
        setGeometry(c.WinLeft, c.WinTop, c.WinWidth, c.WinHeight);
        pages_->setCurrentIndex(std::clamp(c.WinPage, 0, pages_->count() - 1));
    }
    for (const auto& e : app_.loadCatalogues()) asker_->tell(qs(e), Box::Error);
    app_.set.CurSpan.fill(1);
    if (!app_.checkLineFolder(*asker_)) return false;
    refreshLists();
    return true;
}

void TForm1::refreshLists() {
    lineModel_->reset();
    fileModel_->reset();
    if (app_.set.CurLine >= 1 && app_.set.CurLine <= app_.set.LineCount) {
        QSignalBlocker block(lineGrid_->selectionModel());
        lineGrid_->selectRow(app_.set.CurLine - 1);
    }
    const int row = app_.folder.FileIndex;
    if (row >= 0 && row < int(app_.fileList.size())) fileGrid_->selectRow(row);
}

void TForm1::selectLine(int line) {
    if (line < 1 || line > app_.set.LineCount) return;
    app_.set.CurLine = line;
    {
        QSignalBlocker block(lineGrid_->selectionModel());
        lineGrid_->selectRow(line - 1);
    }
    measure::refreshLineStresses(app_.set.line(line), app_.cats.clearances, app_.config.TDop);
    app_.set.CurSpan[line] = 1;
}

void TForm1::addLine() {
    model::AddLine(app_.set);
    refreshLists();
}

void TForm1::insertLine() {
    model::InsertLine(app_.set, std::clamp(app_.set.CurLine, 1, app_.set.LineCount + 1));
    refreshLists();
}

void TForm1::deleteLine() {
    if (asker_->ask(QStringLiteral("Вы действительно хотите удалить выбранный элемент"), Box::Confirmation,
                    Buttons::YesCancel) != Answer::Yes)
        return;
    if (app_.set.CurLine < 1 || app_.set.CurLine > app_.set.LineCount) return;
    model::DeleteLine(app_.set, app_.set.CurLine);
    refreshLists();
}

void TForm1::moveLine(bool up) {
    const int k = app_.set.CurLine;
    model::moveLine(app_.set, k, up);
    lineModel_->refreshRow(k);
    lineModel_->refreshRow(app_.set.CurLine);
    selectLine(app_.set.CurLine);
}

void TForm1::copyKO() { koSourceLine_ = app_.set.CurLine; }

void TForm1::pasteKO() {
    model::copyTerminalEquipment(app_.set, koSourceLine_, app_.set.CurLine);
    lineModel_->refreshRow(app_.set.CurLine);
}

void TForm1::openFileRow(int row) {
    if (row < 0 || row >= int(app_.fileList.size())) return;
    app_.folder.FileIndex = row;
    app_.openFile(model::lineFilePath(app_.folder.LineFolder, app_.fileList[std::size_t(row)]), *asker_);
    refreshLists();
}

void TForm1::newFile() {
    if (app_.newFile(*asker_)) refreshLists();
}

void TForm1::openFile() {
    auto name = asker_->chooseLineFile(qs(app_.programFolder.string()), true);
    if (!name) return;
    app_.openFile(us(*name), *asker_);
    refreshLists();
}

void TForm1::saveFile() {
    if (app_.save(*asker_)) refreshLists();
}

void TForm1::saveFileAs() {
    if (app_.saveAs(*asker_)) refreshLists();
}

void TForm1::deleteFileRow() {
    const int row = fileGrid_->currentIndex().isValid() ? fileGrid_->currentIndex().row() : -1;
    if (!app_.deleteFile(row, *asker_)) return;
    if (!app_.checkLineFolder(*asker_)) {
        exiting_ = true;
        close();
        return;
    }
    refreshLists();
}

void TForm1::chooseFolder() {
    if (!app_.chooseFolder(*asker_)) return;
    if (!app_.checkLineFolder(*asker_)) {
        exiting_ = true;
        close();
        return;
    }
    refreshLists();
}

void TForm1::showReport(QTextEdit* target, const engine::Report& r) {
    QString html = "<pre style=\"font-family:'Courier New',monospace\">";
    for (const auto& l : r.lines) {
        const char* colour = l.colour == engine::Colour::Red    ? "#c00000"
                             : l.colour == engine::Colour::Blue ? "#0000c0"
                                                                : nullptr;
        if (colour)
            html += QString("<span style=\"color:%1\">%2</span>\n").arg(colour, htmlEscape(l.text));
        else
            html += htmlEscape(l.text) + "\n";
    }
    html += "</pre>";
    target->setHtml(html);
}

namespace {
Box boxOf(measure::MessageKind k) {
    return k == measure::MessageKind::Confirmation ? Box::Confirmation
           : k == measure::MessageKind::Error      ? Box::Error
                                                   : Box::Custom;
}
}  // namespace

void TForm1::spanCalculation() {
    if (app_.set.CurLine < 1 || app_.set.CurLine > app_.set.LineCount) return;
    model::TyLine& line = app_.set.line(app_.set.CurLine);
    model::TySpan& span = line.Spans[std::size_t(app_.set.CurSpan[app_.set.CurLine])];
    app_.twoPointMethod = span.ZamL[1] > 0.001f;
    auto ask = [this](const std::string& q) { return asker_->ask(qs(q), Box::Custom, Buttons::YesNo) == Answer::Yes; };
    auto res = measure::spanCalculation(line, span, app_.context(), ask);
    for (const auto& m : res.messages)
        asker_->ask(qs(m.text), boxOf(m.kind), Buttons::Yes,
                    m.kind == measure::MessageKind::Error ? QStringLiteral("Ошибка") : QString());
    if (res.report) {
        showReport(spanResult_, res.report->report);
        pages_->setCurrentIndex(3);
    }
}

void TForm1::spanCalculationFromMenu() {
    if (app_.set.CurLine < 1 || app_.set.CurLine > app_.set.LineCount) return;
    model::TyLine& line = app_.set.line(app_.set.CurLine);
    model::TySpan& span = line.Spans[std::size_t(app_.set.CurSpan[app_.set.CurLine])];
    app_.twoPointMethod = span.ZamL[1] > 0.001f;
    auto res = measure::spanReportFromStoredState(line, span, app_.context());
    for (const auto& m : res.messages) asker_->ask(qs(m.text), boxOf(m.kind), Buttons::Yes);
    if (res.report) {
        showReport(spanResult_, res.report->report);
        pages_->setCurrentIndex(3);
    }
}

void TForm1::lineCalculation() {
    if (app_.set.CurLine < 1 || app_.set.CurLine > app_.set.LineCount) return;
    model::TyLine& line = app_.set.line(app_.set.CurLine);
    app_.twoPointMethod = line.SpanCount >= 1 && line.Spans[1].ZamL[1] > 0.001f;
    auto ask = [this](const std::string& q) { return asker_->ask(qs(q), Box::Custom, Buttons::YesNo) == Answer::Yes; };
    BarProgress bar(progress_);
    setEnabled(false);
    auto res = measure::lineCalculation(line, app_.context(), ask, 0, &bar);
    setEnabled(true);
    progress_->setValue(0);
    for (const auto& m : res.messages) asker_->ask(qs(m.text), boxOf(m.kind), Buttons::Yes);
    if (res.report) showReport(lineResult_, res.report->report);
    pages_->setCurrentIndex(4);
}

void TForm1::tempReport(bool allLines) {
    if (app_.set.LineCount < 1) return;
    const auto file = app_.dataFolder / "ksrras.txt";
    engine::Report all;
    try {
        const int first = allLines ? 1 : app_.set.CurLine, last = allLines ? app_.set.LineCount : app_.set.CurLine;
        for (int li = first; li <= last; ++li) {
            auto r = engine::permissibleTempReport(app_.set.line(li), app_.context());
            all.lines.insert(all.lines.end(), r.lines.begin(), r.lines.end());
        }
        std::string bytes;
        for (const auto& l : all.lines) bytes += model::utf8ToCp1251(l.text) + "\r\n";
        model::writeFileAtomically(file, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    } catch (const engine::EngineError&) {
        asker_->tell(qs(engine::kCalcErrorMessage));
        return;
    } catch (const std::exception& e) {
        asker_->tell(qs(e.what()), Box::Error);
        return;
    }
    showReport(lineResult_, all);
    pages_->setCurrentIndex(4);
}

void TForm1::setRulesEdition(int edition) {
    pue6_->setChecked(edition == 6);
    pue7_->setChecked(edition == 7);
    app_.setRulesEdition(edition);
    if (catalogue_) catalogue_->refill();
}

void TForm1::showAbout() {
    TFormAbout about(this);
    about.exec();
}

TFormCat* TForm1::catalogue() {
    if (!catalogue_) catalogue_ = new TFormCat(app_, *asker_, this);
    return catalogue_;
}

void TForm1::showCatalogue(int page) {
    TFormCat* c = catalogue();
    if (page >= 0) c->pages()->setCurrentIndex(page);
    if (page == 2) c->setKind(0);
    c->show();
    c->raise();
}

void TForm1::showTerminalEquipment() {
    const int line = app_.set.CurLine;
    if (line < 1 || line > app_.set.LineCount) return;
    TFormSetKO w(
        app_, *asker_, line,
        [this](int page, int kind) {
            TFormCat* c = catalogue();
            c->pages()->setCurrentIndex(page);
            if (page == 2) {
                c->setKind(kind);
                c->exec();
            } else {
                c->show();
            }
        },
        this);
    w.exec();
    lineModel_->refreshRow(line);
}

void TForm1::notYet(const QString& what) {
    asker_->tell(what + QStringLiteral(": появится в следующей версии программы."), Box::Information);
}

void TForm1::closeEvent(QCloseEvent* e) {
    if (!exiting_ && asker_->ask(QStringLiteral(" Вы действительно хотите выйти из программы? "), Box::Confirmation,
                                 Buttons::YesNo) != Answer::Yes) {
        e->ignore();
        return;
    }
    exiting_ = true;
    auto& c = app_.config;
    c.WinLeft = geometry().left();
    c.WinTop = geometry().top();
    c.WinWidth = width();
    c.WinHeight = height();
    c.WinPage = pages_->currentIndex();
    if (!c.FileName.empty()) app_.save(*asker_);
    try {
        app_.saveConfig();
    } catch (const std::exception& ex) {
        asker_->tell(qs(ex.what()), Box::Error);
    }
    e->accept();
}

}  // namespace ui
