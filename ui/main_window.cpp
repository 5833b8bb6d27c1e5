/*
 * Main window: five tabbed pages over one app::Session, a menu and toolbar whose actions forward
 * to app functions with the session and an Asker, and a status bar with the version and the open
 * file's path. Session changes arrive through SessionEvents::changed: a File change updates the
 * title and undo texts, and a Network change clears both result pages. A ThreadWorker drives the
 * progress bar and cancel button, and its busyChanged signal runs setBusy, which locks every
 * control that could change data under a running calculation. main calls start once, before the
 * window is shown; it loads the configuration, places the window, loads catalogues and opens a
 * file or checks the folder. closeEvent stores the placement and asks about saving.
 */
#include "ui/main_window.h"
#include "model/version.h"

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
#include "app/span_commands.h"
#include "ui/about_box.h"
#include "ui/application.h"
#include "ui/catalog_window.h"
#include "ui/help_window.h"
#include "ui/initial_data_page.h"
#include "ui/ko_window.h"
#include "ui/line_calc_page.h"
#include "ui/line_page.h"
#include "ui/obstacles_window.h"
#include "ui/rating_window.h"
#include "ui/session_events.h"
#include "ui/span_calc_page.h"
#include "ui/span_page.h"
#include "ui/thread_worker.h"
#include "ui/widgets.h"

namespace ui {

namespace {
const QString kTitle = QString::fromUtf8(kProgramTitle);
}  // namespace

// Without an injected asker the window makes and owns a QtAsker; asker_ points to one or the other
// for the window's whole life.
TForm1::TForm1(app::Session& session, Asker* asker, QWidget* parent) : QMainWindow(parent), session_(session) {
    setObjectName("TForm1");
    if (!asker) {
        ownAsker_ = std::make_unique<QtAsker>(this);
        asker = ownAsker_.get();
    }
    asker_ = asker;
    setWindowTitle(kTitle);
    events_ = new SessionEvents(session_, this);

    // The tab order fixes indices 0..4, which the menu's setCurrentIndex calls, currentChanged and
    // the stored WinPage all use.
    pages_ = new QTabWidget(this);
    pages_->setObjectName("PageControl1");
    linePage_ = new LinePage(*this, session_, *asker_);
    spanPage_ = new SpanPage(*this, session_, *asker_);
    initialDataPage_ = new InitialDataPage(*this, session_, *asker_);
    spanCalcPage_ = new SpanCalcPage;
    lineCalcPage_ = new LineCalcPage;
    pages_->addTab(linePage_, QStringLiteral("Линии"));
    pages_->addTab(spanPage_, QStringLiteral("Параметры пролетов"));
    pages_->addTab(initialDataPage_, QStringLiteral("Исходные данные"));
    pages_->addTab(spanCalcPage_, QStringLiteral("Расчет пролета"));
    pages_->addTab(lineCalcPage_, QStringLiteral("Расчет ВЛ"));
    setCentralWidget(pages_);
    // tabBarClicked fires even when "Линии" is already current, so a click on it always
    // re-highlights the current line.
    connect(pages_, &QTabWidget::tabBarClicked, this, [this](int i) {
        if (i == 0) linePage_->showCurrentLine();
    });
    // currentChanged fires only on a switch, so the span and initial-data pages refill each time
    // they are entered.
    connect(pages_, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 1) spanPage_->pageFill();
        if (i == 2) initialDataPage_->pageFill();
    });
    connect(events_, &SessionEvents::changed, this, [this](const app::Change& c) { sessionChanged(c); });
    // Results belong to the file shown: another file clears them.
    connect(events_, &SessionEvents::changed, spanCalcPage_, [this](const app::Change& c) {
        if (c.has(app::Change::Network)) spanCalcPage_->clear();
    });
    connect(events_, &SessionEvents::changed, lineCalcPage_, [this](const app::Change& c) {
        if (c.has(app::Change::Network)) lineCalcPage_->clear();
    });

    // buildMenu must come first: the toolbar reuses the save actions, found by object name, and
    // undo_ and redo_, which buildMenu creates.
    buildMenu();
    buildToolBar();
    setUpExcel();
    setUpCalc();

    // The designed panel widths where the window has room; the path gives way first (cut in
    // the middle) when it has not, as at a large scaling.
    auto* p1 = new QLabel(QStringLiteral("версия ") + QString::fromUtf8(model::kVersion));
    // The label's own width plus 40 px, but never more than 200.
    p1->setMinimumWidth(std::min(200, p1->sizeHint().width() + 40));
    fileLabel_ = new PathLabel;
    fileLabel_->setObjectName("StatusFile");
    auto* p3 = new QLabel(QStringLiteral("Нажмите F1 для получения справки"));
    statusBar()->addWidget(p1);
    // Stretch 1 gives the path label all the spare room in the status bar.
    statusBar()->addWidget(fileLabel_, 1);
    statusBar()->addPermanentWidget(p3);
    // With empty history this leaves undo and redo disabled and showing only their verbs.
    updateUndoActions();
}

TForm1::~TForm1() = default;

void TForm1::buildMenu() {
    // Every menu and item has its mnemonic (Alt+letter); the toolbar's icons repeat here.
    auto add = [&](QMenu* m, const QString& text, auto fn, const char* name = nullptr, const char* iconName = nullptr) {
        QAction* a = m->addAction(text);
        if (name) a->setObjectName(name);
        if (iconName) a->setIcon(icon(iconName));
        connect(a, &QAction::triggered, this, fn);
        return a;
    };
    auto* file = menuBar()->addMenu(QStringLiteral("&Файл"));
    add(
        file, QStringLiteral("&Новый"), [this] { newFile(); }, "MenuNew", "document-new");
    add(
        file, QStringLiteral("&Открыть"), [this] { openFile(); }, "MenuOpen", "document-open")
        ->setShortcut(QKeySequence::Open);
    // The same actions as the toolbar's buttons: one shortcut each, on every desktop.
    auto* save = add(
        file, QStringLiteral("&Сохранить"), [this] { saveFile(); }, "SBSave", "document-save");
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    save->setToolTip(QStringLiteral("Сохранить"));
    auto* saveAs = add(
        file, QStringLiteral("Сохранить &как…"), [this] { saveFileAs(); }, "SpeedButton28", "document-save-as");
    saveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    saveAs->setToolTip(QStringLiteral("Сохранить как"));
    file->addSeparator();
    add(
        file, QStringLiteral("В&ыход"), [this] { close(); }, "MenuExit", "application-exit");
    auto* edit = menuBar()->addMenu(QStringLiteral("&Правка"));
    edit->setObjectName("MenuEdit");
    undo_ = add(
        edit, QStringLiteral("&Отменить"), [this] { undo(); }, "ActionUndo", "edit-undo");
    undo_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    redo_ = add(
        edit, QStringLiteral("&Повторить"), [this] { redo(); }, "ActionRedo", "edit-redo");
    // Both common redo shortcuts go to one action.
    redo_->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    auto* dataMenu = menuBar()->addMenu(QStringLiteral("&Данные"));
    add(dataMenu, QStringLiteral("&Линии"), [this] { pages_->setCurrentIndex(0); });
    add(dataMenu, QStringLiteral("&Параметры пролетов"), [this] { pages_->setCurrentIndex(1); });
    add(dataMenu, QStringLiteral("&Исходные данные"), [this] { pages_->setCurrentIndex(2); });
    add(
        dataMenu, QStringLiteral("&Замеры параметров..."), [this] { showMeasurements(); }, "MenuMeasurements",
        "measurements");
    auto* excel = menuBar()->addMenu(QStringLiteral("&Загрузка/Выгрузка в Excel"));
    add(
        excel, QStringLiteral("Загрузить данные из Excel по &одному замеру"), [this] { importExcel(true); }, nullptr,
        "excel-import-1");
    add(
        excel, QStringLiteral("Загрузить данные из Excel  по &двум замерам"), [this] { importExcel(false); }, nullptr,
        "excel-import-2");
    excel->addSeparator();
    add(
        excel, QStringLiteral("&Выгрузить в Excel"), [this] { exportExcel(ExcelExport::Line); }, nullptr,
        "excel-export");
    add(
        excel, QStringLiteral("Выгрузить в Excel(&Минимальная выгрузка)"),
        [this] { exportExcel(ExcelExport::Minimal); }, nullptr, "excel-export-min");
    add(
        excel, QStringLiteral("Выгрузить в Excel в&се линии"), [this] { exportExcel(ExcelExport::AllLines); }, nullptr,
        "excel-export-all");
    auto* calc = menuBar()->addMenu(QStringLiteral("&Расчет"));
    add(
        calc, QStringLiteral("Расчет &пролета"), [this] { spanCalculationFromMenu(); }, nullptr, "calc-span");
    add(
        calc, QStringLiteral("Расчет &ВЛ"), [this] { pages_->setCurrentIndex(4); }, nullptr, "calc-line");
    add(
        calc, QStringLiteral("Расчет &допустимых температур"), [this] { tempReport(false); }, nullptr, "temp-report");
    add(
        calc, QStringLiteral("Расчет доп. температур в&сех ВЛ"), [this] { tempReport(true); }, nullptr,
        "temp-report-all");
    add(
        calc, QStringLiteral("Расчет по по&годе…"), [this] { weatherRating(*this); }, "MenuWeatherRating",
        "weather-rating");
    auto* cat = menuBar()->addMenu(QStringLiteral("&Каталог"));
    // Catalogue pages: 0 wires, 1 clearances, 2 terminal equipment; the toolbar passes -1 to keep
    // the page last shown.
    add(
        cat, QStringLiteral("&Провода"), [this] { showCatalogue(0); }, nullptr, "catalogue");
    add(cat, QStringLiteral("&Допустимые габариты"), [this] { showCatalogue(1); });
    add(
        cat, QStringLiteral("&Концевое оборудование"), [this] { showCatalogue(2); }, nullptr, "equipment");
    auto* help = menuBar()->addMenu(QStringLiteral("&Помощь"));
    add(
        help, QStringLiteral("&Содержание"), [this] { showHelp(); }, "MenuHelp", "help-contents")
        ->setShortcut(QKeySequence::HelpContents);
    add(
        help, QStringLiteral("&О программе"), [this] { showAbout(); }, "MenuAbout", "help-about");
}

void TForm1::buildToolBar() {
    auto* tb = addToolBar(QStringLiteral("Панель"));
    tb->setObjectName("ToolBar1");
    tb->setIconSize(QSize(24, 24));
    auto add = [&](const char* name, const QString& hint, const char* iconName, auto fn) {
        QAction* a = tb->addAction(icon(iconName), hint);
        a->setObjectName(name);
        a->setToolTip(hint);
        connect(a, &QAction::triggered, this, fn);
        return a;
    };
    // Only the menu's Open action has the Open shortcut, so that SBOpn and it do not claim the
    // same keys.
    add("SBNew", QStringLiteral("Новый"), "document-new", [this] { newFile(); })->setShortcut(QKeySequence::New);
    // Shares the menu's save actions, so shortcut, enabled state and text stay the same in both
    // places.
    tb->addAction(findChild<QAction*>("SBSave"));
    tb->addAction(findChild<QAction*>("SpeedButton28"));
    add("SBOpn", QStringLiteral("Открыть"), "document-open", [this] { openFile(); });
    tb->addSeparator();
    tb->addAction(undo_);
    tb->addAction(redo_);
    tb->addSeparator();
    // F9 computes the span, and Ctrl+F9 the line.
    add("SpeedButton15", QStringLiteral("Расчет пролета"), "calc-span", [this] {
        spanCalculation();
    })->setShortcut(Qt::Key_F9);
    add("SBRas", QStringLiteral("Расчет ВЛ"), "calc-line", [this] {
        lineCalculation();
    })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F9));
    add("SBWeather", QStringLiteral("Расчет по погоде…"), "weather-rating", [this] { weatherRating(*this); });
    tb->addSeparator();
    add("SpeedButtonCp", QStringLiteral("Копировать данные в буфер"), "span-copy", [this] { copySpanToBuffer(); });
    add("SpeedButtonPt", QStringLiteral("Вставить данные из буфера"), "span-paste", [this] { pasteSpanFromBuffer(); });
    add("SpeedButton16", QStringLiteral("Скопировать вид пролета в буфер"), "span-view-copy",
        [this] { copySpanView(); });
    add("SBCat", QStringLiteral("Каталог"), "catalogue", [this] { showCatalogue(-1); });
    tb->addSeparator();
    add("SpeedButtonLoadExcel", QStringLiteral("Загрузить данные из Excel по одному замеру"), "excel-import-1",
        [this] { importExcel(true); });
    add("SpeedButtonLoadExcelData2", QStringLiteral("Загрузить данные из Excel  по двум замерам"), "excel-import-2",
        [this] { importExcel(false); });
    add("SpeedButtonSaveExcel", QStringLiteral("Выгрузить в Excel"), "excel-export",
        [this] { exportExcel(ExcelExport::Line); });
    add("SpeedButtonSaveExcelMin", QStringLiteral("Выгрузить в Excel(Минимальная выгрузка)"), "excel-export-min",
        [this] { exportExcel(ExcelExport::Minimal); });
    add("SpeedButtonSaveExcelAll", QStringLiteral("Выгрузить в Excel все линии"), "excel-export-all",
        [this] { exportExcel(ExcelExport::AllLines); });
    tb->addSeparator();
    pue6_ = new QRadioButton(QStringLiteral("ПУЭ 6"));
    pue6_->setObjectName("RadioButtonPUE6");
    pue6_->setToolTip(QStringLiteral("Габариты по 6-му изданию ПУЭ"));
    pue7_ = new QRadioButton(QStringLiteral("ПУЭ 7"));
    pue7_->setObjectName("RadioButtonPUE7");
    pue7_->setToolTip(QStringLiteral("Габариты по 7-му изданию ПУЭ"));
    // ПУЭ 7 is checked until a session or catalogue edition sets the buttons otherwise.
    pue7_->setChecked(true);
    tb->addWidget(pue6_);
    tb->addWidget(pue7_);
    // clicked, unlike toggled, fires only on a user's click, so the setChecked calls in
    // setRulesEdition and catalogue() do not loop back here.
    connect(pue6_, &QRadioButton::clicked, this, [this] { setRulesEdition(6); });
    connect(pue7_, &QRadioButton::clicked, this, [this] { setRulesEdition(7); });
    tb->addSeparator();
    add("SBExit", QStringLiteral("Выход"), "application-exit", [this] { close(); });
    progress_ = new QProgressBar;
    progress_->setObjectName("ProgressBar1");
    progress_->setMaximumWidth(200);
    progress_->setValue(0);
    tb->addWidget(progress_);
    cancel_ = new QToolButton;
    cancel_->setObjectName("ButtonCancelCalculation");
    cancel_->setIcon(icon("process-stop"));
    cancel_->setToolTip(QStringLiteral("Прервать расчёт"));
    // The action holding the button keeps its name, so setBusy leaves it enabled alone.
    tb->addWidget(cancel_)->setObjectName("ButtonCancelCalculation");
    // The worker shows progress on the bar and stops on the button, and reports start and end
    // through busyChanged.
    worker_ = new ThreadWorker(progress_, cancel_, this);
    connect(worker_, &ThreadWorker::busyChanged, this, [this](bool b) { setBusy(b); });
}

void TForm1::setBusy(bool busy) {
    // While the worker computes, nothing may change the line set under it.
    menuBar()->setEnabled(!busy);
    // Toolbar actions include the radio buttons' widget actions; the buttons themselves are
    // disabled below too.
    for (auto* tb : findChildren<QToolBar*>())
        for (QAction* a : tb->actions())
            if (a->objectName() != "ButtonCancelCalculation") a->setEnabled(!busy);
    pages_->setEnabled(!busy);
    pue6_->setEnabled(!busy);
    pue7_->setEnabled(!busy);
    // The windows beside the main window too: the worker reads the clearances the catalogue
    // edits, and an import replaces the spans the obstacles window writes into.
    busy_ = busy;
    updateUndoActions();
    if (catalogue_) catalogue_->setEnabled(!busy);
    // The obstacles window exists only while the span page has it open, so it may be null.
    if (TFormSetPrep* o = spanPage_->obstaclesWindow()) o->setEnabled(!busy);
}

void TForm1::updateTitle() {
    const std::filesystem::path file = session_.openFile();
    if (file.empty()) {
        setWindowTitle(kTitle);
        setWindowModified(false);
        fileLabel_->setPath(QString());
        return;
    }
    // "[*]" is where Qt puts the mark of unsaved changes.
    setWindowTitle(qs(file.filename().string()) + QStringLiteral("[*] — ") + kTitle);
    setWindowModified(session_.hasUnsavedChanges());
    fileLabel_->setPath(qs(file.string()));
}

void TForm1::updateUndoActions() {
    // The actions name what they would take back or do again.
    const auto& h = session_.history();
    const app::Command* u = h.undoCommand();
    const app::Command* r = h.redoCommand();
    // Enabled only with something to take back or redo and no calculation running.
    undo_->setEnabled(u != nullptr && !busy_);
    redo_->setEnabled(r != nullptr && !busy_);
    // "Отменить изменение длины пролёта 3 - 4": the command's name continues the verb.
    auto named = [](const char* verb, const app::Command* c) {
        QString name = c ? qs(c->name()) : QString();
        if (!name.isEmpty()) name[0] = name[0].toLower();
        return c ? QString::fromUtf8(verb) + QLatin1Char(' ') + name : QString::fromUtf8(verb);
    };
    // The leading '&' makes the verb's first letter the mnemonic; tooltips get the text without
    // it.
    undo_->setText(QLatin1Char('&') + named("Отменить", u));
    redo_->setText(QLatin1Char('&') + named("Повторить", r));
    undo_->setToolTip(named("Отменить", u));
    redo_->setToolTip(named("Повторить", r));
}

void TForm1::sessionChanged(const app::Change& c) {
    // Only a File change retitles the window and refreshes undo and redo.
    if (c.has(app::Change::File)) {
        updateTitle();
        updateUndoActions();
    }
}

void TForm1::undo() {
    // Shortcuts can still reach here, so the busy check repeats the disabled actions' rule.
    if (busy_) return;
    // An edit in progress in a field is finished first, so it is what gets taken back.
    if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
    session_.undo();
}

void TForm1::redo() {
    if (busy_) return;
    // As in undo: a field's pending edit is finished first, so it is what gets redone against.
    if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
    session_.redo();
}

bool TForm1::start(const std::filesystem::path& file) {
    // The configuration is loaded first because the placement below reads it; a message about it
    // is shown as a warning, and start goes on.
    session_.loadConfig();
    if (const std::string m = session_.configMessage(); !m.empty()) asker_->tell(m, Box::Warning);
    const auto& c = session_.config;
    // The free area of the screen the window was on (or the primary one), in the units Qt
    // places windows in, so a placement stored at another scaling still fits.
    QRect available;
    // The screen under the centre of the stored window: Left 100 and Width 800 give x = 500.
    if (QScreen* s = QGuiApplication::screenAt(QPoint(c.WinLeft + c.WinWidth / 2, c.WinTop + c.WinHeight / 2)))
        available = s->availableGeometry();
    else if (QScreen* p = QGuiApplication::primaryScreen())
        available = p->availableGeometry();
    // With no stored size the window fills the free area less 100 px each way, at least 640×480;
    // the stored page is restored only with a stored size.
    if (c.WinWidth < 1 || c.WinHeight < 1) {
        if (!available.isEmpty())
            resize(std::max(available.width() - 100, 640), std::max(available.height() - 100, 480));
    } else {
        setGeometry(fitToScreen(QRect(c.WinLeft, c.WinTop, c.WinWidth, c.WinHeight), available));
        pages_->setCurrentIndex(std::clamp(c.WinPage, 0, pages_->count() - 1));
    }
    // Each catalogue error is shown, and start goes on.
    for (const auto& e : session_.loadCatalogues()) asker_->tell(e, Box::Error);
    if (!file.empty()) {
        // A file named on the command line is what the user wants to see.
        session_.scanFolder();
        // When the named file does not open, start falls back to the folder check.
        if (app::openPath(session_, *asker_, file)) return true;
    }
    // false only when the folder check says to leave; main then ends with 0 without showing the
    // window.
    return app::checkLineFolder(session_, *asker_, importHook) != app::FolderCheck::ExitProgram;
}

// These commands forward to the app layer with the session and the asker, which do the work and
// ask the user.
void TForm1::selectLine(int line) { app::selectLine(session_, line); }

void TForm1::openFileRow(int row) { app::openRow(session_, *asker_, row); }

void TForm1::newFile() { app::newFile(session_, *asker_); }

void TForm1::openFile() { app::openWithDialog(session_, *asker_); }

void TForm1::saveFile() { app::save(session_, *asker_); }

void TForm1::saveFileAs() { app::saveAs(session_, *asker_); }

void TForm1::deleteFileRow(int row) { app::deleteRow(session_, *asker_, row, importHook); }

void TForm1::chooseFolder() { app::chooseFolder(session_, *asker_, importHook); }

void TForm1::showMessages(const std::vector<app::Message>& messages) { asker_->tell(messages); }

void TForm1::setRulesEdition(int edition) {
    // The buttons are set first, so they match the edition even when it is already in force.
    pue6_->setChecked(edition == 6);
    pue7_->setChecked(edition == 7);
    if (edition == session_.cats.RulesEdition) return;
    // Each error the session reports on changing edition is shown.
    for (const auto& e : session_.setRulesEdition(edition)) asker_->tell(e, Box::Error);
}

void TForm1::showAbout() {
    TFormAbout about(this);
    about.exec();
}

HelpWindow* TForm1::helpWindow() {
    // Made on first use, parented to the window, and kept for later calls.
    if (!help_) help_ = new HelpWindow(this);
    return help_;
}

void TForm1::showHelp() {
    HelpWindow* h = helpWindow();
    h->show();
    h->raise();
    h->activateWindow();
}

TFormCat* TForm1::catalogue() {
    if (!catalogue_) {
        catalogue_ = new TFormCat(session_, *events_, *asker_, this);
        // A catalogue opened during a calculation starts disabled, as setBusy would leave it.
        catalogue_->setEnabled(!busy_);
        // The catalogue's edition changes only move the radio buttons; setChecked does not emit
        // clicked, so setRulesEdition is not called again.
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
    // The equipment page opens on kind 0.
    if (page == 2) c->setKind(0);
    c->show();
    c->raise();
}

void TForm1::showTerminalEquipment() {
    const int line = session_.set.CurLine;
    // Does nothing unless the current line is between 1 and LineCount.
    if (line < 1 || line > session_.set.LineCount) return;
    TFormSetKO w(
        session_, *asker_, line,
        [this](int page, int kind) {
            TFormCat* c = catalogue();
            c->pages()->setCurrentIndex(page);
            // From the equipment dialog, the equipment page opens the catalogue modally with exec,
            // so the dialog waits for it; other pages open without blocking.
            if (page == 2) {
                c->setKind(kind);
                c->exec();
            } else {
                c->show();
            }
        },
        this);
    w.exec();
}

void TForm1::closeEvent(QCloseEvent* e) {
    // While a calculation runs, closing only cancels it; the user must close again once it stops.
    if (worker_->busy()) {
        // A running calculation is stopped first; the window stays.
        worker_->cancel();
        e->ignore();
        return;
    }
    auto& c = session_.config;
    // The placement goes into the session's configuration before the save question, so it is
    // stored even when the user then cancels the close.
    c.WinLeft = geometry().left();
    c.WinTop = geometry().top();
    c.WinWidth = width();
    c.WinHeight = height();
    c.WinPage = pages_->currentIndex();
    // Asks about unsaved changes (or whether to leave); the file is written only when the
    // user says so.
    if (!app::saveOnExit(session_, *asker_)) {
        e->ignore();
        return;
    }
    e->accept();
}

}  // namespace ui
