// Renders a window of the program with the demo network into a PNG, without a display:
//   uishot OUT.png [PAGE [SPAN] | preview [SPAN] | ru | import | catalogue | equipment | about | help |
//                  rating | rating-chart]
// PAGE is a page of the main window: 1 and 2 the span pages (page 2 with a calculation
// series), 3 the span report of SPAN (default 1), 3v its span view, 4 the line report, 4g the
// line's plots. preview: the print preview of the span report of SPAN (default 4). ru: the
// window "Расчет начальных условий" of span 2; import: the one-measurement import window
// with a workbook of spans.
#include <xlsxwriter.h>

#include <unistd.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLocale>
#include <QPixmap>
#include <QPrintPreviewDialog>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/session.h"
#include "excel/import_record.h"
#include "model/config.h"
#include "ui/about_box.h"
#include "ui/application.h"
#include "ui/catalog_window.h"
#include "ui/help_window.h"
#include "ui/import_window.h"
#include "ui/initial_conditions_window.h"
#include "ui/initial_data_page.h"
#include "ui/ko_window.h"
#include "ui/line_calc_page.h"
#include "ui/main_window.h"
#include "ui/plot_export.h"
#include "ui/rating_window.h"
#include "ui/report_print.h"
#include "ui/span_calc_page.h"
#include "ui/span_page.h"

namespace {

// A field workbook of eleven spans as a line crew would fill it: rows 1 and 2 headings and
// column numbers, one span per row, a row left without its date, two crossings.
bool writeDemoWorkbook(const std::filesystem::path& path) {
    lxw_workbook* book = workbook_new(path.c_str());
    if (!book) return false;
    lxw_worksheet* ws = workbook_add_worksheet(book, "Замеры");
    for (int c = 1; c <= excel::kColumnsOne; ++c) {
        const auto col = lxw_col_t(c - 1);
        worksheet_write_string(ws, 0, col, excel::heading(excel::ImportKind::OneMeasurement, c), nullptr);
        worksheet_write_number(ws, 1, col, c, nullptr);
    }
    const double lengths[] = {215, 248, 262, 230, 305, 284, 190, 256, 271, 240, 226};
    const double heights[] = {19.5, 21, 21, 22.5, 22.5, 20, 19.5, 21, 21.5, 20, 19.5};
    const double ground[] = {124, 126.5, 131, 129.4, 127.2, 133.8, 136, 134.1, 130.5, 128, 125.6};
    for (int i = 0; i < 11; ++i) {
        const auto row = lxw_row_t(i + 2);
        const auto k = std::size_t(i);
        auto text = [&](int col, const std::string& v) {
            worksheet_write_string(ws, row, lxw_col_t(col - 1), v.c_str(), nullptr);
        };
        auto num = [&](int col, double v) { worksheet_write_number(ws, row, lxw_col_t(col - 1), v, nullptr); };
        text(2, std::to_string(i + 1) + "-" + std::to_string(i + 2));
        if (i == 6) continue;  // the crew left this span without a date: read past
        text(1, (i < 5 ? "10.30.14.07.2011" : "14.15.14.07.2011"));
        text(3, i < 8 ? "АС/240/32" : "АС/150/24");
        num(4, i % 3 == 0 ? 2 : 1);
        num(5, lengths[k]);
        num(6, heights[k]);
        num(7, heights[(k + 1) % 11]);
        num(8, ground[k]);
        num(9, ground[(k + 1) % 11]);
        num(10, 8.6 + 0.35 * (i % 5));
        num(11, (ground[k] + ground[(k + 1) % 11]) / 2);
        num(12, 8.1 + 0.3 * (i % 4));
        num(13, lengths[k] * 0.55);
        num(14, (ground[k] + ground[(k + 1) % 11]) / 2 - 0.4);
        if (i == 3) {
            text(15, "ВЛ 10кВ");
            num(16, 96);
            num(18, 9.5);
            num(19, 4.2);
            num(20, 129.8);
        }
        if (i == 8) {
            text(15, "Автомобильная дорога");
            num(16, 120);
            num(17, 10.4);
            num(18, 0.4);
            num(20, 130.2);
        }
        num(21, i < 5 ? 215 : 240);
        text(22, i < 5 ? "24/31" : "27");
        num(23, 1.5);
        num(24, 70);
        num(25, 0);
        num(26, 55.8);
        num(27, 2);
        num(28, 2);
        text(29, i == 4 ? "габарит мал" : "годен");
    }
    return workbook_close(book) == LXW_NO_ERROR;
}

bool save(QWidget& w, const char* out) {
    w.show();
    QApplication::processEvents();
    return w.grab().save(QString::fromLocal8Bit(out));
}

// A scratch folder removed on every way out.
struct RemovedAtExit {
    std::filesystem::path path;
    ~RemovedAtExit() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};
}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    ui::setUpApplication(qapp);
    // Dates and times as a Russian user's system shows them.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    if (argc < 2) return 2;
    const std::string what = argc > 2 ? argv[2] : "0";
    const auto program = model::executableFolder().parent_path();  // tools/ lies in the build folder
    // A scratch data folder, so the real settings stay as they are.
    const auto data = std::filesystem::temp_directory_path() / ("ksr_uishot_" + std::to_string(::getpid()));
    std::filesystem::create_directories(data);
    const RemovedAtExit scratch{data};
    for (int i = 0; model::kReferenceFiles[i]; ++i)
        std::filesystem::copy_file(program / model::kReferenceFiles[i], data / model::kReferenceFiles[i]);
    model::SaveConfig(data, model::Config{}, model::FolderFile{(program / "demo").string(), 0});
    app::Session session(program, data);
    ui::TForm1 w(session);
    if (!w.start()) return 1;
    w.resize(1400, 800);
    bool ok = false;
    if (what == "catalogue") {
        w.catalogue()->resize(1000, 600);
        ok = save(*w.catalogue(), argv[1]);
    } else if (what == "equipment") {
        ui::TFormSetKO ko(session, w.asker(), 1, {}, &w);
        ok = save(ko, argv[1]);
    } else if (what == "about") {
        ui::TFormAbout about(&w);
        ok = save(about, argv[1]);
    } else if (what == "help") {
        ok = save(*w.helpWindow(), argv[1]);
    } else if (what == "rating" || what == "rating-chart") {
        w.show();
        auto* win = ui::weatherRating(w, program / "demo" / "Погода 14-16.07.2026.csv");
        if (!win) return 1;
        win->resize(1300, 820);
        if (what == "rating") {
            ok = save(*win, argv[1]);
        } else {
            // The chart alone, for the user guide.
            win->hide();
            ok = ui::plotImage(*win->plot(), QSize(900, 420)).save(QString::fromLocal8Bit(argv[1]));
        }
    } else if (what == "preview") {
        w.show();
        const int span = argc > 3 ? std::atoi(argv[3]) : 4;
        if (span >= 1 && span <= session.set.line(session.set.CurLine).SpanCount) session.setCurrentSpan(span);
        w.spanCalculation();
        QPrintPreviewDialog* preview = w.spanCalcPage()->printBar()->openPreview();
        if (!preview) return 1;
        preview->resize(1100, 900);
        ok = save(*preview, argv[1]);
    } else if (what == "ru") {
        w.show();
        auto* spans = w.findChild<ui::SpanPage*>("TSVnUsl");
        spans->selectSpan(2);  // a span with two measurements
        auto& ru = spans->initialConditions();
        ok = save(ru, argv[1]);
    } else if (what == "import") {
        w.show();
        const auto book = data / "Замеры ВЛ 110 кВ Северная - Заречная.xlsx";
        auto* win = w.findChild<ui::TFormImport*>();
        if (!win || !writeDemoWorkbook(book)) return 1;
        w.importExcel(true);
        if (!win->readWorkbook(book)) return 1;
        win->addLine();
        if (auto* from = win->findChild<QLineEdit*>("EditFrom")) from->setText(QStringLiteral("ПС Северная"));
        if (auto* to = win->findChild<QLineEdit*>("EditTo")) to->setText(QStringLiteral("ПС Лесная"));
        win->resize(1400, 820);
        ok = save(*win, argv[1]);
    } else {
        w.show();
        if (what[0] == '3') {
            const int span = argc > 3 ? std::atoi(argv[3]) : 1;
            if (span >= 1 && span <= session.set.line(session.set.CurLine).SpanCount) session.setCurrentSpan(span);
            w.spanCalculation();
            if (what == "3v") w.spanCalcPage()->subPages()->setCurrentIndex(1);
        } else if (what[0] == '4') {
            w.lineCalculation();
            if (what == "4g") {
                w.lineCalcPage()->subPages()->setCurrentIndex(1);
                // The currents are computed once the plots are shown.
                QElapsedTimer t;
                t.start();
                while (w.lineCalcPage()->pendingCurves() && t.elapsed() < 60000) QApplication::processEvents();
            }
        } else {
            const int page = std::atoi(what.c_str());
            if (page >= 0 && page <= 2) w.pages()->setCurrentIndex(page);
            if (page == 1) w.findChild<ui::SpanPage*>("TSVnUsl")->selectSpan(11);  // a span with two crossings
            if (page == 2) {
                auto* p = w.findChild<ui::InitialDataPage*>("TabSheetSP");
                const int counts[] = {3, 2, 3};
                const char* steps[] = {"10", "2", "100"};
                for (int i = 0; i < 3; ++i) {
                    p->findChild<QSpinBox*>(QStringLiteral("SpinEdit%1").arg(i + 1))->setValue(counts[i]);
                    p->findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(i + 1))->setText(steps[i]);
                }
                p->runSeries();
            }
        }
        ok = save(w, argv[1]);
    }
    return ok ? 0 : 1;
}
