// The Excel commands of the window on the offscreen platform: the two import windows with
// workbooks written here, the start-up question's import answers, and the three exports
// into the line folder (asking before a replace, cancel, the check box, failures).
#include <unistd.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <deque>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "app/edits.h"
#include "app/excel_export.h"
#include "app/file_commands.h"
#include "app/flows.h"
#include "app/import_load.h"
#include "app/session.h"
#include "model/config.h"
#include "model/files.h"
#include "model/line_file.h"
#include "tests/excel/import_workbooks.h"
#include "ui/import_window.h"
#include "ui/main_window.h"
#include "ui/thread_worker.h"

#include "ui_test_util.h"

namespace fs = std::filesystem;
using namespace ui;

namespace {

// Stands in for the desktop's program for workbooks.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Each URL handed to the desktop services, in the order they arrived.
    QList<QUrl> urls;
public slots:
    // Called through QDesktopServices once it is the handler for file URLs.
    void open(const QUrl& url) { urls << url; }
};

using uitest::child;
using uitest::demoFile;
using uitest::ScriptedAsker;
using uitest::seedDataFolder;
using uitest::TempDir;

// Raw bytes of a file, used to check that a file did not change.
std::vector<std::uint8_t> bytesOf(const fs::path& p) { return model::readWholeFile(p); }

// A window started on a line folder holding the demo network as "demo.ksr"; the templates
// are those the build made beside the programs unless told otherwise.
struct Env : uitest::DemoWindow {
    // A separate scratch folder for the workbooks the tests write, apart from the line folder.
    TempDir books;
    // With templates off, the window gets no template folder, so an export fails to find its
    // template.
    explicit Env(bool templates = true)
        : DemoWindow(templates ? std::optional<fs::path>(KSR_BUILD_DIR) : std::nullopt) {}
    // The two import windows are children of the main window, found by type.
    TFormImport* one() const { return w->findChild<TFormImport*>(); }
    TFormImport2* two() const { return w->findChild<TFormImport2*>(); }
    // A workbook of the given rows in the books folder.
    fs::path book(const std::string& name, const std::vector<wb::Row>& rows, int columns = excel::kColumnsOne) {
        const fs::path p = books.path / name;
        wb::writeXlsx(p, rows, columns);
        return p;
    }
};

// The preview later shows the completed ground clearance as 16.00 in column 17, i.e. 10 + 6.
wb::Row withCrossing(wb::Row r) {
    // Only the clearance to the object (6) and its height (10): the ground clearance is 16.
    return wb::with(std::move(r), {{15, std::string("Автомобильная дорога")}, {16, 100.0}, {18, 10.0}, {19, 6.0}});
}

// Sets the page's check box when that page exists and the session flag in every case, so the
// export sees the same setting either way.
void setSourceConditions(TForm1& w, app::Session& s, bool on) {
    // The page's check box keeps the flag when the page has it.
    if (auto* box = w.findChild<QCheckBox*>("CheckBoxUseSourceCondition")) box->setChecked(on);
    s.useSourceConditions = on;
}

// Columns are numbered from 1 as in the workbook, while the preview model counts from 0.
QString cell(const ImportWindow* w, int row, int column) {
    return w->preview()->index(row, column - 1).data().toString();
}

}  // namespace

// The recorder lives as long as the test object, so it outlives every handler registration.
class ExcelWindowsTest : public QObject {
    Q_OBJECT
    UrlRecorder opened;

private slots:
    void initTestCase() {
        // No test ever starts a real program for a workbook.
        QDesktopServices::setUrlHandler("file", &opened, "open");
    }
    // Removes the handler so it does not outlive the test object.
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler("file"); }

    void importWindowsShowTheirControls() {
        Env e;
        QVERIFY(e.w->start());
        // The second window's radio texts read "Добавит" exactly as the window shows them.
        struct Case {
            ImportWindow* w;
            const char* action;
            const char* caption;
            const char* addLine;
            const char* addToLine;
            int columns;
            const char* lastHeading;
        } cases[] = {
            {e.one(), "SpeedButtonLoadExcel", "Импорт данных из Excel по 1 точке", "Добавить к существующей сети ВЛ",
             "Добавить к выбранной линии", 29, "Заключение"},
            {e.two(), "SpeedButtonLoadExcelData2", "Импорт данных из Excel по 2 точкам",
             "Добавит к существующей сети ВЛ", "Добавит к выбранной линии", 33, "Заключение"},
        };
        for (const auto& c : cases) {
            QVERIFY(c.w);
            QVERIFY(!c.w->isVisible());
            // Triggering the main window's action shows the import window, and not as a modal one.
            child<QAction>(e.w.get(), c.action)->trigger();
            QVERIFY(c.w->isVisible());
            QVERIFY(!c.w->isModal());
            QCOMPARE(c.w->windowTitle(), QString::fromUtf8(c.caption));
            QCOMPARE(child<QPushButton>(c.w, "BitBtnLoadExcel")->text(), QStringLiteral("Загрузить данные из Excel"));
            QCOMPARE(child<QCheckBox>(c.w, "CheckBoxSomeLines")->text(),
                     QStringLiteral("В файле Excel несколько линий"));
            QCOMPARE(child<QGroupBox>(c.w, "GroupBoxNewLine")->title(), QStringLiteral("Новая ВЛ"));
            QCOMPARE(child<QGroupBox>(c.w, "GroupBoxLineEnds")->title(), QStringLiteral("начало и конец линии"));
            auto* newNetwork = child<QRadioButton>(c.w, "RadioButtonNewNetwork");
            auto* addLine = child<QRadioButton>(c.w, "RadioButtonAddLine");
            auto* addToLine = child<QRadioButton>(c.w, "RadioButtonAddToLine");
            QCOMPARE(newNetwork->text(), QStringLiteral("Создать новую сеть ВЛ(новый файл)"));
            QCOMPARE(addLine->text(), QString::fromUtf8(c.addLine));
            QCOMPARE(addToLine->text(), QString::fromUtf8(c.addToLine));
            QVERIFY(newNetwork->isChecked());
            auto* voltage = child<QComboBox>(c.w, "ComboBoxVoltage");
            // Eight voltages run from 750 down to 6, with 110 chosen at the start.
            QCOMPARE(voltage->count(), 8);
            QCOMPARE(voltage->itemText(0), QStringLiteral("750"));
            QCOMPARE(voltage->itemText(7), QStringLiteral("6"));
            QCOMPARE(voltage->currentText(), QStringLiteral("110"));

            // Idle: only "Загрузить данные из Excel" can be pressed.
            QVERIFY(child<QPushButton>(c.w, "BitBtnLoadExcel")->isEnabled());
            QVERIFY(!child<QPushButton>(c.w, "BitBtnAddLine")->isEnabled());
            QVERIFY(child<QGroupBox>(c.w, "GroupBoxNewLine")->isHidden());
            QVERIFY(child<QPushButton>(c.w, "BitBtnConfirm")->isHidden());
            QVERIFY(child<QPushButton>(c.w, "BitBtnCancel")->isHidden());

            // The preview: headings turned in a 300-pixel band above a row of column numbers,
            // and one empty row.
            auto* grid = child<QTableView>(c.w, "StringGridImport");
            QVERIFY(qobject_cast<TurnedHeaderView*>(grid->horizontalHeader()));
            // The header is 320 pixels high: the 300-pixel band of turned headings plus the row of
            // column numbers.
            QCOMPARE(grid->horizontalHeader()->height(), 320);
            QCOMPARE(grid->model()->columnCount(), c.columns);
            QCOMPARE(grid->model()->rowCount(), 1);
            QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Дата/время замера"));
            QCOMPARE(grid->model()->headerData(c.columns - 1, Qt::Horizontal).toString(),
                     QString::fromUtf8(c.lastHeading));
            // NumberRole numbers columns from 1, so the last column carries the column count.
            QCOMPARE(grid->model()->headerData(c.columns - 1, Qt::Horizontal, ImportPreviewModel::NumberRole).toInt(),
                     c.columns);

            // The choices and the line ends.
            auto* ends = child<QGroupBox>(c.w, "GroupBoxLineEnds");
            auto* multi = child<QCheckBox>(c.w, "CheckBoxSomeLines");
            QVERIFY(!ends->isHidden());
            // Adding to the chosen line hides the line-ends group, since that line already has its
            // ends.
            addToLine->click();
            QVERIFY(ends->isHidden());
            addLine->click();
            QVERIFY(!ends->isHidden());
            addToLine->click();
            // Ticking several lines while "add to the chosen line" is chosen disables that choice
            // and falls back to a new network.
            multi->click();  // several lines cannot go into the chosen one
            QVERIFY(ends->isHidden());
            QVERIFY(!addToLine->isEnabled());
            QVERIFY(newNetwork->isChecked());
            // Unticking re-enables the choice, but the checked button stays on new network, so the
            // line ends show again.
            multi->click();
            QVERIFY(!ends->isHidden());
            QVERIFY(addToLine->isEnabled());
            c.w->close();
            QVERIFY(!c.w->isVisible());
        }
    }

    void oneMeasurementWorkbookMakesANewNetwork() {
        Env e;
        QVERIFY(e.w->start());
        const auto demoBefore = bytesOf(e.demo());
        // Unsaved changes of the open network are offered for saving before it is replaced.
        app::setLineText(*e.app, 1, model::LineText::NameTo, "ПС Изменённая");
        // Three rows: a dated one with a crossing, one with only the span text and no date, and a
        // dated one whose column 10 is 8.6 + 0.35 * 2.
        const fs::path book = e.book("Замеры 2011.xlsx", {withCrossing(wb::oneRow("12-13")),
                                                          {{2, std::string("13-14")}},
                                                          wb::with(wb::oneRow("13-14"), {{10, 8.6 + 0.35 * 2}})});
        TFormImport* w = e.one();
        w->show();
        QVERIFY(w->readWorkbook(book));
        // The count is 2: the row without a date is shown but not counted.
        QCOMPARE(child<QLabel>(w, "LabelCount")->text(), QStringLiteral("Загруженно данных: 2"));
        QCOMPARE(child<QLabel>(w, "LabelFile")->text(), QStringLiteral("Последний загруженный файл ") + qs(book));
        // The proposed file name is the workbook's name without its extension.
        QCOMPARE(child<QLineEdit>(w, "EditFileName")->text(), QStringLiteral("Замеры 2011"));
        QVERIFY(!child<QPushButton>(w, "BitBtnLoadExcel")->isEnabled());
        QVERIFY(child<QPushButton>(w, "BitBtnAddLine")->isEnabled());
        QVERIFY(!child<QPushButton>(w, "BitBtnCancel")->isHidden());
        QVERIFY(child<QPushButton>(w, "BitBtnConfirm")->isHidden());

        // Every row read, the empty-date one greyed; the crossing heights completed.
        auto* model = w->preview();
        QCOMPARE(model->rowCount(), 3);
        // The vertical header gives workbook row numbers: the first data row is row 3, so the
        // third is row 5.
        QCOMPARE(model->headerData(0, Qt::Vertical, Qt::DisplayRole).toInt(), 3);
        QCOMPARE(model->headerData(2, Qt::Vertical, Qt::DisplayRole).toInt(), 5);
        QCOMPARE(cell(w, 0, 2), QStringLiteral("12-13"));
        QCOMPARE(cell(w, 0, 17), QStringLiteral("16.00"));
        QCOMPARE(cell(w, 0, 18), QStringLiteral("10.00"));
        QCOMPARE(cell(w, 0, 19), QStringLiteral("6.00"));
        // The row without a date is shown in grey.
        QCOMPARE(model->index(1, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
        QCOMPARE(cell(w, 2, 2), QStringLiteral("13-14"));
        QCOMPARE(cell(w, 2, 10), QStringLiteral("9.3"));  // as a spreadsheet shows it, not 9.299999999999999

        w->addLine();
        QVERIFY(!child<QPushButton>(w, "BitBtnAddLine")->isEnabled());
        QVERIFY(!child<QGroupBox>(w, "GroupBoxNewLine")->isHidden());
        QVERIFY(!child<QPushButton>(w, "BitBtnConfirm")->isHidden());
        child<QLineEdit>(w, "EditFrom")->setText(QStringLiteral("ПС Лесная"));
        child<QLineEdit>(w, "EditTo")->setText(QStringLiteral("ПС Полевая"));
        child<QComboBox>(w, "ComboBoxVoltage")->setCurrentIndex(5);  // 35 kV

        // The new network file is named after the file-name box plus ".ksr", in the line folder.
        const fs::path made = e.lines.path / "Замеры 2011.ksr";
        // Cancelling the save question stops the whole confirm: no file is made, the new-line
        // group stays, and the unsaved change remains.
        e.asker.answers = {Answer::Cancel};
        w->confirm();
        QCOMPARE(e.asker.asked.last(), QStringLiteral("Сохранить изменения в «demo.ksr»?"));
        QVERIFY(!fs::exists(made));
        QVERIFY(!child<QGroupBox>(w, "GroupBoxNewLine")->isHidden());
        QCOMPARE(e.app->set.line(1).NameTo, std::string("ПС Изменённая"));

        // No discards the unsaved change: demo.ksr keeps its bytes and the new network is opened
        // from the new file, already saved.
        e.asker.answers = {Answer::No};
        w->confirm();
        QVERIFY(fs::exists(made));
        QVERIFY(bytesOf(e.demo()) == demoBefore);
        QCOMPARE(e.app->openFile(), made);
        QVERIFY(!e.app->hasUnsavedChanges());
        QCOMPARE(e.app->set.LineCount, 1);
        const auto& line = e.app->set.line(1);
        QCOMPARE(line.NameFrom, std::string("ПС Лесная"));
        QCOMPARE(line.NameTo, std::string("ПС Полевая"));
        // UIndex equals the combo index chosen above (5).
        QCOMPARE(int(line.UIndex), 5);
        // Two spans from the two dated rows; the undated row adds none.
        QCOMPARE(line.SpanCount, 2);
        QCOMPARE(line.Spans[1].PrepCount, 1);
        // The crossing row gives span 1 one crossing with the completed ground clearance of 16.
        QCOMPARE(line.Spans[1].Prep[1].GabZem, 16.0f);
        QCOMPARE(model::ReadLineFile(made)[1].SpanCount, 2);
        // The window closes; the main window shows the line list of the new network.
        QVERIFY(!w->isVisible());
        QCOMPARE(child<QLabel>(w, "LabelResult")->text(),
                 QStringLiteral("Созданна и загруженна новая сеть ") + qs(made));
        QVERIFY(child<QPushButton>(w, "BitBtnLoadExcel")->isEnabled());
        QCOMPARE(e.w->pages()->currentIndex(), 0);
        QCOMPARE(e.app->set.CurLine, 1);
        // The file list now holds demo.ksr and the new file, and the folder's file index points at
        // the new one.
        QCOMPARE(e.app->fileList.size(), std::size_t(2));
        QCOMPARE(e.app->fileList[std::size_t(e.app->folder.FileIndex)], made.filename().string());
    }

    void failedReadingsChangeNothing() {
        Env e;
        QVERIFY(e.w->start());
        TFormImport* w = e.one();
        w->show();
        // A text file with an .xlsx name, which the reader cannot open as a workbook.
        const fs::path damaged = e.books.path / "damaged.xlsx";
        std::ofstream(damaged) << "not a workbook";
        struct Case {
            fs::path book;
            QString message;
            bool startsWith;
        } cases[] = {
            {e.book("terrain.xlsx", {wb::with(wb::oneRow(), {{4, 5.0}})}), qs(excel::terrainMessage(3, 4)), false},
            {e.book("cell.xlsx", {wb::oneRow(), wb::with(wb::oneRow("13-14"), {{5, std::string("сто")}})}),
             qs(excel::badCellMessage(4, 5)), false},
            {e.book("empty.xlsx", {}, 1), QStringLiteral("Таблица пуста"), false},
            {damaged, QStringLiteral("ошибка при открытии: "), true},
        };
        for (const auto& c : cases) {
            const auto before = e.asker.asked.size();
            QVERIFY(!w->readWorkbook(c.book));
            QCOMPARE(e.asker.asked.size(), before + 1);
            const QString said = e.asker.asked.last();
            if (c.startsWith)
                QVERIFY2(said.startsWith(c.message), qPrintable(said));
            else
                QCOMPARE(said, c.message);
            QVERIFY(child<QPushButton>(w, "BitBtnLoadExcel")->isEnabled());
            QVERIFY(!child<QPushButton>(w, "BitBtnAddLine")->isEnabled());
            QVERIFY(child<QLabel>(w, "LabelCount")->text().isEmpty());
            QVERIFY(child<QLabel>(w, "LabelFile")->text().isEmpty());
            QCOMPARE(w->preview()->rowCount(), 1);
            QVERIFY(cell(w, 0, 1).isEmpty());
        }
    }

    void twoPointGeometryTextsInOneBox() {
        Env e;
        QVERIFY(e.w->start());
        // The first and second rows each carry a changed value; the third row is left as the
        // default two-measurement row.
        const fs::path book = e.book(
            "two.xlsx",
            {wb::with(wb::twoRow("1-2"), {{12, 60.0}}), wb::with(wb::twoRow("2-3"), {{15, 120.0}}), wb::twoRow("3-4")},
            excel::kColumnsTwo);
        TFormImport2* w = e.two();
        w->show();
        // Both failing rows are reported together in a single box: the messages joined by a
        // newline in row order, with only an Ok button.
        QVERIFY(!w->readWorkbook(book));
        QCOMPARE(e.asker.asked.size(), 1);
        QCOMPARE(
            e.asker.asked[0],
            QStringLiteral("Невозможно рассчитать напряжение в проводе, проверьте данные первого замера в пролёте № "
                           "1 - 2\nНевозможно рассчитать напряжение в проводе, проверьте данные второго замера в "
                           "пролёте № 2 - 3"));
        QCOMPARE(e.asker.questions[0].buttons, Buttons::Ok);
        QVERIFY(child<QPushButton>(w, "BitBtnLoadExcel")->isEnabled());
        QVERIFY(!child<QPushButton>(w, "BitBtnAddLine")->isEnabled());
    }

    void addingALineChecksItsEnds() {
        Env e;
        QVERIFY(e.w->start());
        const auto demoBefore = bytesOf(e.demo());
        TFormImport* w = e.one();
        w->show();
        // The workbook has two dated rows, which become the two spans of the added line.
        QVERIFY(w->readWorkbook(e.book("two rows.xlsx", {wb::oneRow("1-2"), wb::oneRow("2-3")})));
        w->addLine();
        child<QRadioButton>(w, "RadioButtonAddLine")->click();
        child<QLineEdit>(w, "EditFrom")->setText(QStringLiteral("ПС Северная"));
        child<QLineEdit>(w, "EditTo")->setText(QStringLiteral("ПС Заречная"));
        // The demo network already has a line with these two ends, so the confirm is refused and
        // nothing is saved.
        w->confirm();
        QCOMPARE(e.asker.asked.last(), QStringLiteral("Линия с таким началом и концом уже существует"));
        QVERIFY(!child<QGroupBox>(w, "GroupBoxNewLine")->isHidden());
        QVERIFY(!child<QPushButton>(w, "BitBtnConfirm")->isHidden());
        QVERIFY(bytesOf(e.demo()) == demoBefore);
        QCOMPARE(e.app->set.LineCount, 1);

        child<QLineEdit>(w, "EditTo")->setText(QStringLiteral("ПС Южная"));
        e.app->setCurrentLine(1);
        w->confirm();
        QVERIFY(!w->isVisible());
        QCOMPARE(e.app->openFile(), e.demo());
        QCOMPARE(e.app->set.LineCount, 2);
        QCOMPARE(e.app->set.line(2).NameTo, std::string("ПС Южная"));
        QCOMPARE(e.app->set.line(2).SpanCount, 2);
        QCOMPARE(int(e.app->set.line(2).UIndex), 4);
        QCOMPARE(e.app->set.line(1).SpanCount, 12);
        // The line file is read back as a vector with one element per line plus the unused element
        // 0.
        const auto saved = model::ReadLineFile(e.demo());
        QCOMPARE(saved.size(), std::size_t(3));  // element 0 unused
        QCOMPARE(saved[2].NameTo, std::string("ПС Южная"));
        QCOMPARE(saved[2].SpanCount, 2);
        // The one-measurement window has the line list select its first row (which, as any
        // choice of a line, refreshes that line's stresses).
        QCOMPARE(e.app->set.CurLine, 1);
    }

    void twoPointRowsGoIntoTheChosenLine() {
        Env e;
        QVERIFY(e.w->start());
        TFormImport2* w = e.two();
        w->show();
        // Two rows in the two-measurement layout.
        QVERIFY(w->readWorkbook(e.book("two.xlsx", {wb::twoRow("20-21"), wb::twoRow("21-22")}, excel::kColumnsTwo)));
        w->addLine();
        // Adding to the chosen line needs no ends, so that group is hidden.
        child<QRadioButton>(w, "RadioButtonAddToLine")->click();
        QVERIFY(child<QGroupBox>(w, "GroupBoxLineEnds")->isHidden());
        w->confirm();
        QVERIFY(!w->isVisible());
        const auto& line = e.app->set.line(1);
        // The chosen line had 12 spans, so the rows become spans 13 and 14.
        QCOMPARE(line.SpanCount, 14);
        // The first support number of span 13 is the text before the dash in "20-21".
        QCOMPARE(line.Spans[13].Nop1, std::string("20"));
        QCOMPARE(line.Spans[13].ZamL[2], 70.0f);
        QCOMPARE(int(line.UIndex), 4);
        // The extended line is written to demo.ksr, leaving no unsaved changes.
        QCOMPARE(model::ReadLineFile(e.demo())[1].SpanCount, 14);
        QVERIFY(!e.app->hasUnsavedChanges());
    }

    void failedConfirmationsChangeNothing() {
        Env e;
        QVERIFY(e.w->start());
        const auto demoBefore = bytesOf(e.demo());
        // A copy of the lines, to check that failed confirms leave the network as it was.
        const auto lines = e.app->set.Lines;
        TFormImport* w = e.one();
        w->show();
        QVERIFY(w->readWorkbook(e.book("rows.xlsx", {wb::oneRow("1-2")})));
        w->addLine();
        auto* name = child<QLineEdit>(w, "EditFileName");
        struct Case {
            QString fileName;
            std::deque<Answer> answers;
            QString said;
        } cases[] = {
            // A file of the new network's name exists: replacing it is declined.
            {QStringLiteral("demo"), {Answer::No}, qs(app::replaceFileQuestion(e.demo()))},
            {QStringLiteral("a/b"), {}, QStringLiteral("Неверное название нового файла: \"a/b\"")},
        };
        for (const auto& c : cases) {
            name->setText(c.fileName);
            e.asker.answers = c.answers;
            w->confirm();
            QCOMPARE(e.asker.asked.last(), c.said);
            // After either failure the demo file, the lines and the open file are all unchanged.
            QVERIFY(bytesOf(e.demo()) == demoBefore);
            QVERIFY(e.app->set.Lines == lines);
            QCOMPARE(e.app->openFile(), e.demo());
            // The dialog stays where it was, for another choice or "Отменить".
            QVERIFY(w->isVisible());
            QVERIFY(!child<QGroupBox>(w, "GroupBoxNewLine")->isHidden());
            QVERIFY(!child<QPushButton>(w, "BitBtnConfirm")->isHidden());
        }
        // The line folder still holds only demo.ksr: no new network file was made.
        QCOMPARE(std::distance(fs::directory_iterator(e.lines.path), fs::directory_iterator()), 1);

        // Cancelling the import returns the window to idle and drops the held rows.
        w->cancelImport();
        QVERIFY(child<QGroupBox>(w, "GroupBoxNewLine")->isHidden());
        QVERIFY(child<QPushButton>(w, "BitBtnConfirm")->isHidden());
        QVERIFY(child<QPushButton>(w, "BitBtnCancel")->isHidden());
        QVERIFY(!child<QPushButton>(w, "BitBtnAddLine")->isEnabled());
        QVERIFY(child<QPushButton>(w, "BitBtnLoadExcel")->isEnabled());
        QVERIFY(child<QLabel>(w, "LabelCount")->text().isEmpty());
        QCOMPARE(w->preview()->rowCount(), 1);
    }

    void severalLinesFollowTheCheckBox() {
        Env e;
        QVERIFY(e.w->start());
        // The title rows carry only columns 1 and 2 and start a line each: "ПС А"–"ПС Б" with two
        // span rows, then "ПС В"–"ПС Г" with one.
        const fs::path book = e.book("multi.xlsx", {{{1, std::string("ПС А")}, {2, std::string("ПС Б")}},
                                                    wb::oneRow("1-2"),
                                                    wb::oneRow("2-3"),
                                                    {{1, std::string("ПС В")}, {2, std::string("ПС Г")}},
                                                    wb::oneRow("1-2")});
        TFormImport* w = e.one();
        w->show();
        auto* multi = child<QCheckBox>(w, "CheckBoxSomeLines");
        multi->click();
        QVERIFY(w->readWorkbook(book));
        // The count of 5 includes the two title rows.
        QCOMPARE(child<QLabel>(w, "LabelCount")->text(), QStringLiteral("Загруженно данных: 5"));
        // A title row is shown in bold.
        QVERIFY(w->preview()->index(0, 0).data(Qt::FontRole).value<QFont>().bold());

        // Without the box a title row is a span row with a bad date: the rows held go.
        multi->click();
        QCOMPARE(e.asker.asked.last(), qs(excel::badCellMessage(3, 1)));
        QVERIFY(child<QPushButton>(w, "BitBtnLoadExcel")->isEnabled());
        QVERIFY(!child<QPushButton>(w, "BitBtnAddLine")->isEnabled());
        QCOMPARE(w->preview()->rowCount(), 1);

        multi->click();
        QVERIFY(w->readWorkbook(book));
        w->addLine();
        // With several lines each line gets its ends from its own title row, so the line-ends
        // group is hidden.
        QVERIFY(child<QGroupBox>(w, "GroupBoxLineEnds")->isHidden());
        child<QLineEdit>(w, "EditFileName")->setText(QStringLiteral("две линии"));
        w->confirm();
        // The file-name box decides the new network's file name.
        QCOMPARE(e.app->openFile(), e.lines.path / "две линии.ksr");
        QCOMPARE(e.app->set.LineCount, 2);
        QCOMPARE(e.app->set.line(1).NameFrom, std::string("ПС А"));
        QCOMPARE(e.app->set.line(1).SpanCount, 2);
        QCOMPARE(e.app->set.line(2).NameTo, std::string("ПС Г"));
        QCOMPARE(e.app->set.line(2).SpanCount, 1);
    }

    void startUpImportAnswersOpenTheWindows() {
        TempDir data, lines, books;
        seedDataFolder(data.path, lines.path);
        const fs::path book = books.path / "по одному замеру.xlsx";
        wb::writeXlsx(book, {wb::oneRow("1-2"), wb::oneRow("2-3")}, excel::kColumnsOne);
        // A fresh data folder and no open line, so starting the window asks the start-up import
        // question.
        app::Session app(KSR_BUILD_DIR, data.path);
        ScriptedAsker asker;
        // By two measurements first (closed unused: the question comes again), then by one.
        asker.answers = {Answer::No, Answer::No, Answer::No, Answer::No, Answer::No, Answer::Yes};
        TForm1 w(app, &asker);
        QStringList seen;
        bool importing = false;
        // The import windows run modally inside start(), so a timer polls every 10 ms for the
        // active modal window and drives it from within that loop.
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto* modal = qobject_cast<ImportWindow*>(QApplication::activeModalWidget());
            // The flag keeps later timer ticks from reading the workbook again while the
            // one-measurement window is still up.
            if (!modal || importing) return;
            seen << modal->objectName();
            // The two-measurement window is closed without use, so the start-up question comes
            // again.
            if (qobject_cast<TFormImport2*>(modal)) {
                modal->close();
                return;
            }
            importing = true;
            // Reading, adding and confirming make a new network from the workbook, which closes
            // the window and ends start().
            if (modal->readWorkbook(book)) {
                modal->addLine();
                modal->confirm();
            }
        });
        driver.start(10);
        QVERIFY(w.start());
        driver.stop();
        // The windows appeared in that order, each exactly once.
        QCOMPARE(seen, QStringList({"TFormImport2", "TFormImport"}));
        QCOMPARE(asker.asked.count(QStringLiteral("Загрузить из excel (Да - по одному замеру, Нет - по двум замерам)")),
                 2);
        const fs::path made = lines.path / "по одному замеру.ksr";
        QCOMPARE(app.openFile(), made);
        QCOMPARE(app.set.LineCount, 1);
        QCOMPARE(app.set.line(1).SpanCount, 2);
        // The file list holds only the network just made.
        QCOMPARE(app.fileList, std::vector<std::string>{made.filename().string()});
    }

    void exportsWriteIntoTheLineFolderAndOpenTheWorkbook() {
        Env e;
        QVERIFY(e.w->start());
        struct Case {
            const char* action;
            std::string file;
        } cases[] = {
            {"SpeedButtonSaveExcel", "ПС Северная ПС Заречная.xlsx"},
            {"SpeedButtonSaveExcelMin", "ПС Северная ПС Заречная (минимальная выгрузка).xlsx"},
            {"SpeedButtonSaveExcelAll", "Все линии demo.xlsx"},
        };
        for (const auto& c : cases) {
            const fs::path path = e.lines.path / c.file;
            child<QAction>(e.w.get(), c.action)->trigger();
            QVERIFY2(fs::exists(path), c.file.c_str());
            // The written workbook is opened through the desktop services, which here reach the
            // recorder.
            QCOMPARE(opened.urls.last(), QUrl::fromLocalFile(qs(path)));
            QCOMPARE(e.w->statusBar()->currentMessage(), QStringLiteral("Книга Excel записана: ") + qs(path));
        }
        // None of the three exports asked anything, since no workbook existed yet.
        QVERIFY(e.asker.asked.isEmpty());

        // An existing workbook is replaced only when the user says so.
        const fs::path line = e.lines.path / cases[0].file;
        // A 4-byte file stands in the way of the line export.
        std::ofstream(line, std::ios::binary | std::ios::trunc) << "kept";
        const auto urls = opened.urls.size();
        // No to the replace question keeps the file's 4 bytes and opens no workbook.
        e.asker.answers = {Answer::No};
        e.w->exportExcel(TForm1::ExcelExport::Line);
        QCOMPARE(e.asker.asked.last(), qs(app::replaceFileQuestion(line)));
        QCOMPARE(e.asker.questions.last().buttons, Buttons::YesNo);
        QVERIFY(bytesOf(line) == std::vector<std::uint8_t>({'k', 'e', 'p', 't'}));
        QCOMPARE(opened.urls.size(), urls);
        e.asker.answers = {Answer::Yes};
        e.w->exportExcel(TForm1::ExcelExport::Line);
        // After Yes the file starts with 'P' again, as every zip package does, and the workbook is
        // opened once more.
        QCOMPARE(bytesOf(line).at(0), std::uint8_t('P'));  // a zip package again
        QCOMPARE(opened.urls.size(), urls + 1);
    }

    void exportKeepsTheWireCountRuleOfTheCheckBox() {
        Env e;
        QVERIFY(e.w->start());
        const auto& line = e.app->set.line(1);
        for (bool source : {true, false}) {
            // The workbook is removed each round, so no replace question comes up.
            fs::remove(e.lines.path / "ПС Северная ПС Заречная.xlsx");
            // The wire count is set to 0 and saved, so any later change shows as unsaved.
            app::editTerminalEquipment(*e.app, 1, [](model::TyLine& l) { l.CountWireInBus2 = 0; });
            QVERIFY(app::save(*e.app, e.asker));
            setSourceConditions(*e.w, *e.app, source);
            e.w->exportExcel(TForm1::ExcelExport::Line);
            QVERIFY(fs::exists(e.lines.path / "ПС Северная ПС Заречная.xlsx"));
            // With the box off the line keeps a count of 1, and the title shows the change.
            QCOMPARE(line.CountWireInBus2, source ? 0 : 1);
            // Only the run with the box off changes the network, and that change can be undone
            // under the export's name.
            QCOMPARE(e.app->hasUnsavedChanges(), !source);
            if (!source) QCOMPARE(qs(e.app->history().undoCommand()->name()), QStringLiteral("Выгрузка в Excel"));
        }
    }

    void exportCancelAndFailuresWriteNothing() {
        {  // Cancel: no workbook, the line set as it was.
            Env e;
            QVERIFY(e.w->start());
            // The line is given a wire count of 0 and saved, so any change the export made would
            // show.
            app::editTerminalEquipment(*e.app, 1, [](model::TyLine& l) { l.CountWireInBus1 = 0; });
            QVERIFY(app::save(*e.app, e.asker));
            const auto lines = e.app->set.Lines;
            bool importsHeld = true;
            for (auto kind : {TForm1::ExcelExport::Line, TForm1::ExcelExport::AllLines}) {
                // The single shot runs inside the event loop exportExcel keeps while the worker
                // runs; it records whether both import windows are disabled, then cancels the
                // worker.
                QTimer::singleShot(0, e.w.get(), [&] {
                    // While the export runs, no import may change the network under it.
                    importsHeld = importsHeld && !e.one()->isEnabled() && !e.two()->isEnabled();
                    e.w->worker().cancel();
                });
                // Both the line export and the all-lines export are run and cancelled.
                e.w->exportExcel(kind);
            }
            QVERIFY(importsHeld);
            QVERIFY(e.one()->isEnabled() && e.two()->isEnabled());
            // Only demo.ksr remains in the line folder; no cancelled export left a workbook.
            QCOMPARE(std::distance(fs::directory_iterator(e.lines.path), fs::directory_iterator()), 1);
            QVERIFY(e.app->set.Lines == lines);
            QVERIFY(!e.app->hasUnsavedChanges());
            QVERIFY(e.asker.asked.isEmpty());
        }
        {  // The line file is gone.
            Env e;
            QVERIFY(e.w->start());
            // With the open line file removed, the all-lines export fails with a single error box
            // and writes nothing, leaving the folder empty.
            fs::remove(e.demo());
            e.w->exportExcel(TForm1::ExcelExport::AllLines);
            QCOMPARE(e.asker.asked.size(), 1);
            QCOMPARE(e.asker.asked[0], QStringLiteral("Файл не выбан"));
            QCOMPARE(e.asker.questions[0].title, QStringLiteral("ошибка"));
            QCOMPARE(e.asker.questions[0].buttons, Buttons::Ok);
            QVERIFY(fs::is_empty(e.lines.path));
        }
        {  // The breaking-force question, asked once before the worker starts.
            Env e;
            QVERIFY(e.w->start());
            e.app->editSpan("test", 1, 3, [](model::TySpan& sp) { sp.Frz = 0; });
            const fs::path out = e.lines.path / "ПС Северная ПС Заречная.xlsx";
            // No stops the export with nothing written.
            e.asker.answers = {Answer::No};
            e.w->exportExcel(TForm1::ExcelExport::Line);
            QCOMPARE(e.asker.asked.size(), 1);
            QVERIFY(e.asker.asked[0].startsWith(qs(app::kNoBreakingForceQuestion)));
            QVERIFY(!fs::exists(out));
            // Yes goes on to write the workbook, asking nothing more.
            e.asker.answers = {Answer::Yes};
            e.w->exportExcel(TForm1::ExcelExport::Line);
            QCOMPARE(e.asker.asked.size(), 2);
            QVERIFY(fs::exists(out));
        }
        {  // No templates: one error box naming the template.
            // No template folder: the minimal export must fail with one error box.
            Env e(false);
            QVERIFY(e.w->start());
            e.w->exportExcel(TForm1::ExcelExport::Minimal);
            QCOMPARE(e.asker.asked.size(), 1);
            QVERIFY(e.asker.asked[0].startsWith(QStringLiteral("Не найден шаблон \"шаблон экспорта.xlsx\"")));
            QCOMPARE(e.asker.questions[0].box, Box::Error);
            // Only demo.ksr remains in the line folder.
            QCOMPARE(std::distance(fs::directory_iterator(e.lines.path), fs::directory_iterator()), 1);
        }
    }
};

QTEST_MAIN(ExcelWindowsTest)
#include "excel_windows_test.moc"
