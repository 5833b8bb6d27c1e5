#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include "app/calculations.h"
#include "measure/initial_state.h"
#include "ui/about_box.h"
#include "ui/catalog_window.h"
#include "ui/initial_data_page.h"
#include "ui/ko_window.h"
#include "ui/line_calc_page.h"
#include "ui/line_page.h"
#include "ui/span_calc_page.h"
#include "ui/span_page.h"
#include "ui/thread_worker.h"

namespace ui {

namespace {
const QString kTitle = QStringLiteral("КСР 1.9.3");

Box boxOf(app::MessageKind k) {
    return k == app::MessageKind::Confirmation ? Box::Confirmation
           : k == app::MessageKind::Error      ? Box::Error
                                               : Box::Custom;
}
}  // namespace

TForm1::TForm1(app::Session& session, Asker* asker, QWidget* parent) : QMainWindow(parent), session_(session) {
    setObjectName("TForm1");
    if (!asker) {
        ownAsker_ = std::make_unique<QtAsker>(this);
        asker = ownAsker_.get();
    }
    asker_ = asker;
    setWindowTitle(kTitle);

    pages_ = new QTabWidget(this);
    pages_->setObjectName("PageControl1");
    linePage_ = new LinePage(*this, session_, *asker_);
    spanPage_ = new SpanPage;
    initialDataPage_ = new InitialDataPage;
    spanCalcPage_ = new SpanCalcPage;
    lineCalcPage_ = new LineCalcPage;
    pages_->addTab(linePage_, QStringLiteral("Линии"));
    pages_->addTab(spanPage_, QStringLiteral("Параметры пролетов"));
    pages_->addTab(initialDataPage_, QStringLiteral("Исходные данные"));
    pages_->addTab(spanCalcPage_, QStringLiteral("Расчет пролета"));
    pages_->addTab(lineCalcPage_, QStringLiteral("Расчет ВЛ"));
    setCentralWidget(pages_);
    connect(pages_, &QTabWidget::tabBarClicked, this, [this](int i) {
        if (i == 0) linePage_->showCurrentLine();
    });

    buildMenu();
    buildToolBar();
    setUpSpans();
    setUpExcel();
    setUpCalc();

    auto* p1 = new QLabel(QStringLiteral("версия 1.9.3"));
    p1->setMinimumWidth(200);
    fileLabel_ = new QLabel;
    fileLabel_->setObjectName("StatusFile");
    fileLabel_->setMinimumWidth(300);
    auto* p3 = new QLabel(QStringLiteral("Нажмите F1 для получения справки"));
    statusBar()->addWidget(p1);
    statusBar()->addWidget(fileLabel_, 1);
    statusBar()->addWidget(p3);

    session_.onStateChanged = [this] { updateTitle(); };
}

TForm1::~TForm1() { session_.onStateChanged = nullptr; }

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
    add(dataMenu, QStringLiteral("Замеры параметров..."), [this] { showMeasurements(); });
    auto* excel = menuBar()->addMenu(QStringLiteral("Загрузка/Выгрузка в Excel"));
    add(excel, QStringLiteral("Загрузить данные из Excel по одному замеру"), [this] { importExcel(true); });
    add(excel, QStringLiteral("Загрузить данные из Excel  по двум замерам"), [this] { importExcel(false); });
    add(excel, QStringLiteral("Выгрузить в Excel"), [this] { exportExcel(ExcelExport::Line); });
    add(excel, QStringLiteral("Выгрузить в Excel(Минимальная выгрузка)"),
        [this] { exportExcel(ExcelExport::Minimal); });
    add(excel, QStringLiteral("Выгрузить в Excel все линии"), [this] { exportExcel(ExcelExport::AllLines); });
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
        [this] { copySpanToBuffer(); });
    add("SpeedButtonPt", QStringLiteral("Вставить данные из буфера"), QStyle::SP_FileDialogContentsView,
        [this] { pasteSpanFromBuffer(); });
    add("SpeedButton16", QStringLiteral("Скопировать вид пролета в буфер"), QStyle::SP_DesktopIcon,
        [this] { copySpanView(); });
    add("SBCat", QStringLiteral("Каталог"), QStyle::SP_FileDialogListView, [this] { showCatalogue(-1); });
    tb->addSeparator();
    add("SpeedButtonLoadExcel", QStringLiteral("Загрузить данные из Excel по одному замеру"), QStyle::SP_ArrowDown,
        [this] { importExcel(true); });
    add("SpeedButtonLoadExcelData2", QStringLiteral("Загрузить данные из Excel  по двум замерам"), QStyle::SP_ArrowDown,
        [this] { importExcel(false); });
    add("SpeedButtonSaveExcel", QStringLiteral("Выгрузить в Excel"), QStyle::SP_ArrowUp,
        [this] { exportExcel(ExcelExport::Line); });
    add("SpeedButtonSaveExcelMin", QStringLiteral("Выгрузить в Excel(Минимальная выгрузка)"), QStyle::SP_ArrowUp,
        [this] { exportExcel(ExcelExport::Minimal); });
    add("SpeedButtonSaveExcelAll", QStringLiteral("Выгрузить в Excel все линии"), QStyle::SP_ArrowUp,
        [this] { exportExcel(ExcelExport::AllLines); });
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
    cancel_ = new QToolButton;
    cancel_->setObjectName("ButtonCancelCalculation");
    cancel_->setIcon(st->standardIcon(QStyle::SP_BrowserStop));
    cancel_->setToolTip(QStringLiteral("Прервать расчёт"));
    tb->addWidget(cancel_);
    worker_ = new ThreadWorker(progress_, cancel_, this);
    connect(worker_, &ThreadWorker::busyChanged, this, [this](bool b) { setBusy(b); });
}

void TForm1::setBusy(bool busy) {
    // While the worker computes, nothing may change the line set under it.
    menuBar()->setEnabled(!busy);
    for (auto* tb : findChildren<QToolBar*>())
        for (QAction* a : tb->actions())
            if (a->objectName() != "ButtonCancelCalculation") a->setEnabled(!busy);
    pages_->setEnabled(!busy);
    pue6_->setEnabled(!busy);
    pue7_->setEnabled(!busy);
}

void TForm1::updateTitle() {
    const std::filesystem::path file = session_.openFile();
    if (file.empty()) {
        setWindowTitle(kTitle);
        setWindowModified(false);
        fileLabel_->clear();
        return;
    }
    // "[*]" is where Qt puts the mark of unsaved changes.
    setWindowTitle(qs(file.filename().string()) + QStringLiteral("[*] — ") + kTitle);
    setWindowModified(session_.modifiedMark());
    fileLabel_->setText(qs(file.string()));
}

bool TForm1::start() {
    session_.loadConfig();
    if (const std::string m = session_.configMessage(); !m.empty()) asker_->tell(m, Box::Warning);
    const auto& c = session_.config;
    if (c.WinWidth < 1 || c.WinHeight < 1) {
        if (QScreen* s = QGuiApplication::primaryScreen()) {
            const QSize sz = s->availableGeometry().size();
            resize(sz.width() - 100, sz.height() - 100);
        }
    } else {
        setGeometry(c.WinLeft, c.WinTop, c.WinWidth, c.WinHeight);
        pages_->setCurrentIndex(std::clamp(c.WinPage, 0, pages_->count() - 1));
    }
    for (const auto& e : session_.loadCatalogues()) asker_->tell(e, Box::Error);
    session_.set.CurSpan.fill(1);
    if (app::checkLineFolder(session_, *asker_, importHook) == app::FolderCheck::ExitProgram) return false;
    refreshLists();
    return true;
}

void TForm1::refreshLists() {
    linePage_->refresh();
    updateTitle();
}

void TForm1::afterFolderCheck(app::FolderCheck r) {
    if (r == app::FolderCheck::ExitProgram) {
        // The open network stays as it was; leaving saves it as any exit does.
        exiting_ = true;
        close();
        return;
    }
    refreshLists();
}

void TForm1::selectLine(int line) {
    auto& set = session_.set;
    if (line < 1 || line > set.LineCount) return;
    set.CurLine = line;
    linePage_->showCurrentLine();
    if (!session_.calculationBlocked() &&
        measure::refreshLineStresses(set.line(line), session_.cats.clearances, session_.config.TDop) > 0)
        session_.markModified();
    set.CurSpan[line] = 1;
}

void TForm1::openFileRow(int row) {
    app::openRow(session_, *asker_, row);
    refreshLists();
}

void TForm1::newFile() {
    if (app::newFile(session_, *asker_)) refreshLists();
}

void TForm1::openFile() {
    if (app::openWithDialog(session_, *asker_)) refreshLists();
}

void TForm1::saveFile() {
    if (app::save(session_, *asker_)) refreshLists();
}

void TForm1::saveFileAs() {
    if (app::saveAs(session_, *asker_)) refreshLists();
}

void TForm1::deleteFileRow(int row) { afterFolderCheck(app::deleteRow(session_, *asker_, row, importHook)); }

void TForm1::chooseFolder() { afterFolderCheck(app::chooseFolder(session_, *asker_, importHook)); }

void TForm1::showMessages(const std::vector<app::Message>& messages) {
    for (const auto& m : messages)
        asker_->ask(m.text, boxOf(m.kind), Buttons::Yes, m.kind == app::MessageKind::Error ? "Ошибка" : "");
}

void TForm1::setRulesEdition(int edition) {
    pue6_->setChecked(edition == 6);
    pue7_->setChecked(edition == 7);
    if (edition == session_.cats.RulesEdition) return;
    for (const auto& e : session_.setRulesEdition(edition)) asker_->tell(e, Box::Error);
    if (catalogue_) catalogue_->refill();
}

void TForm1::showAbout() {
    TFormAbout about(this);
    about.exec();
}

TFormCat* TForm1::catalogue() {
    if (!catalogue_) {
        catalogue_ = new TFormCat(session_, *asker_, this);
        connect(catalogue_, &TFormCat::editionChanged, this, [this](int e) {
            pue6_->setChecked(e == 6);
            pue7_->setChecked(e == 7);
        });
    }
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
    const int line = session_.set.CurLine;
    if (line < 1 || line > session_.set.LineCount) return;
    TFormSetKO w(
        session_, *asker_, line,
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
    session_.markModified();
    linePage_->refreshRow(line);
}

void TForm1::notYet(const QString& what) {
    tell(*asker_, what + QStringLiteral(": появится в следующей версии программы."), Box::Information);
}

void TForm1::closeEvent(QCloseEvent* e) {
    if (worker_->busy()) {
        // A running calculation is stopped first; the window stays.
        worker_->cancel();
        e->ignore();
        return;
    }
    if (!exiting_ && ask(*asker_, QStringLiteral(" Вы действительно хотите выйти из программы? "), Box::Confirmation,
                         Buttons::YesNo) != Answer::Yes) {
        e->ignore();
        return;
    }
    auto& c = session_.config;
    c.WinLeft = geometry().left();
    c.WinTop = geometry().top();
    c.WinWidth = width();
    c.WinHeight = height();
    c.WinPage = pages_->currentIndex();
    if (!app::saveOnExit(session_, *asker_)) {
        exiting_ = false;
        e->ignore();
        return;
    }
    exiting_ = true;
    e->accept();
}

}  // namespace ui
