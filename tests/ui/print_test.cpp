// Printing from the window on the offscreen platform: the buttons under the span report, the
// line and temperature reports and the series table, the preview, the PDF (never over a file
// the window reads), the report font, the verdict in colour and the line of violations.
#include <QApplication>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <filesystem>
#include <fstream>

#include "app/session.h"
#include "model/files.h"
#include "ui/initial_data_page.h"
#include "ui/line_calc_page.h"
#include "ui/line_plots.h"
#include "ui/main_window.h"
#include "ui/report_print.h"
#include "ui/report_view.h"
#include "ui/span_calc_page.h"
#include "ui/study_view.h"
#include "ui/thread_worker.h"

#include "ui_test_util.h"

namespace fs = std::filesystem;
using namespace ui;

namespace {

using uitest::TempDir;

struct ShownWindow : uitest::DemoWindow {
    ShownWindow() {
        asker.fallback = Answer::Yes;
        w->start();
        w->resize(1200, 800);
        w->show();
    }
    SpanCalcPage& spanPage() { return *w->spanCalcPage(); }
    LineCalcPage& linePage() { return *w->lineCalcPage(); }
    InitialDataPage& dataPage() { return *uitest::child<InitialDataPage>(w.get(), "TabSheetSP"); }
    ReportPrintBar& studyBar() { return *uitest::child<ReportPrintBar>(w.get(), "PrintBarStudy"); }
    void computeCurves() {
        linePage().subPages()->setCurrentIndex(1);
        QTRY_VERIFY_WITH_TIMEOUT(!linePage().pendingCurves(), 30000);
        linePage().subPages()->setCurrentIndex(0);
    }
};

std::string head(const fs::path& file, std::size_t n) {
    std::ifstream f(file, std::ios::binary);
    std::string s(n, '\0');
    f.read(s.data(), std::streamsize(n));
    return s;
}

QColor colourOfRow(const ReportView& v, int i) {
    const auto formats = v.document()->findBlockByNumber(i).layout()->formats();
    return formats.isEmpty() ? QColor() : formats.front().format.foreground().color();
}

int lineNumber(const ReportView& v, const char* text) {
    const auto& lines = v.report().lines;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].text == text) return int(i);
    return -1;
}

}  // namespace

class PrintTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The report font is remembered in the user's settings: the tests keep their own.
        QStandardPaths::setTestModeEnabled(true);
    }

    void everyReportHasItsButtonsAndItsDocument() {
        ShownWindow d;
        struct Place {
            const char* name;
            ReportPrintBar* bar;
        } places[] = {{"span", d.spanPage().printBar()}, {"line", d.linePage().printBar()}, {"study", &d.studyBar()}};
        for (const auto& p : places) {
            QCOMPARE(p.bar->printButton()->objectName(), QStringLiteral("BitBtnPrn"));
            QCOMPARE(p.bar->fontButton()->objectName(), QStringLiteral("BitBtnFnt"));
            QCOMPARE(p.bar->printButton()->text(), QStringLiteral("Печать..."));
            QCOMPARE(p.bar->fontButton()->text(), QStringLiteral("Шрифт..."));
            QCOMPARE(p.bar->pdfButton()->text(), QStringLiteral("Сохранить в PDF…"));
            // Nothing to print before a calculation; the font is always at hand.
            QVERIFY2(!p.bar->printButton()->isEnabled() && !p.bar->pdfButton()->isEnabled(), p.name);
            QVERIFY(p.bar->fontButton()->isEnabled());
        }

        d.app->setCurrentSpan(4, 1);
        d.w->spanCalculation();
        QVERIFY(d.spanPage().printBar()->printButton()->isEnabled());
        auto span = d.spanPage().printBar()->document();
        QCOMPARE(span.heading.title, std::string("Расчет режима пролета"));
        QCOMPARE(span.text.size(), d.spanPage().report()->report().lines.size());
        QCOMPARE(span.charts.size(), std::size_t(1));
        QVERIFY(span.charts[0].title.contains(QStringLiteral("пролет 44 - 45")));

        // The line report prints the plots computed by the time it is printed.
        d.w->lineCalculation();
        QCOMPARE(d.linePage().printBar()->document().heading.title, std::string("Результаты расчета ВЛ"));
        QCOMPARE(d.linePage().printBar()->document().charts.size(), std::size_t(1));
        d.computeCurves();
        QCOMPARE(d.linePage().printBar()->document().charts.size(), std::size_t(2));
        // The temperature report in the same page, without plots.
        d.w->tempReport(false);
        QCOMPARE(d.linePage().printBar()->document().heading.title, std::string("Допустимые температуры провода"));
        QVERIFY(d.linePage().printBar()->document().charts.empty());

        auto& page = d.dataPage();
        page.findChild<QSpinBox*>("SpinEdit1")->setValue(3);
        page.runSeries();
        QVERIFY(d.studyBar().printButton()->isEnabled());
        const auto study = d.studyBar().document();
        QCOMPARE(study.heading.title, std::string("Серия расчетов"));
        QCOMPARE(int(study.text.size()), page.studyView()->lineCount());
        QCOMPARE(study.text.line(3), page.studyView()->line(3));

        // Another network: nothing left to print.
        d.app->close();
        QVERIFY(!d.spanPage().printBar()->printButton()->isEnabled());
        QVERIFY(!d.linePage().printBar()->printButton()->isEnabled());
        QVERIFY(!d.studyBar().printButton()->isEnabled());
    }

    void previewShowsThePages() {
        ShownWindow d;
        d.w->lineCalculation();
        QPrintPreviewDialog* dialog = d.linePage().printBar()->openPreview();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        auto* preview = dialog->findChild<QPrintPreviewWidget*>();
        QVERIFY(preview);
        QTRY_VERIFY(preview->pageCount() >= 2);  // the table, then the plot of the spans
        // Across the page: the line table is 149 characters wide.
        QCOMPARE(dialog->printer()->pageLayout().orientation(), QPageLayout::Landscape);
        dialog->close();
        QTRY_VERIFY(!d.w->findChild<QPrintPreviewDialog*>());
    }

    void pdfIsWrittenButNeverOverAnInput() {
        ShownWindow d;
        d.app->setCurrentSpan(4, 1);
        d.w->spanCalculation();
        ReportPrintBar& bar = *d.spanPage().printBar();
        TempDir out;
        const fs::path pdf = out.path / "span.pdf";
        const auto written = bar.savePdf(qs(pdf));
        QVERIFY2(!written, written ? qPrintable(*written) : "");
        QCOMPARE(head(pdf, 5), std::string("%PDF-"));

        // The open line file and the configuration are what the window reads.
        for (const fs::path& input : {d.demo(), d.data.path / "ksr.cfg"}) {
            const auto before = model::readWholeFile(input);
            const auto refused = bar.savePdf(qs(input));
            QVERIFY(refused);
            QVERIFY2(refused->contains(qs(input.filename())), qPrintable(*refused));
            QVERIFY(model::readWholeFile(input) == before);
        }
        // A folder that does not exist: said, nothing written.
        const auto failed = bar.savePdf(qs(out.path / "missing" / "span.pdf"));
        QVERIFY(failed);
        QVERIFY(!fs::exists(out.path / "missing"));
        // The series table's bar guards the same files.
        d.dataPage().runSeries();
        QVERIFY(d.studyBar().savePdf(qs(d.demo())));
        const auto series = d.studyBar().savePdf(qs(out.path / "series.pdf"));
        QVERIFY2(!series, series ? qPrintable(*series) : "");
        QVERIFY(fs::file_size(out.path / "series.pdf") > 1000);
    }

    void reportFontIsMonospaceAndRemembered() {
        ShownWindow d;
        const QFont before = reportFont();
        QVERIFY(!setReportFont(QFont(QStringLiteral("DejaVu Sans"), 12)));
        QCOMPARE(reportFont(), before);
        QFont mono(QStringLiteral("DejaVu Sans Mono"), 13);
        QVERIFY(setReportFont(mono));
        // Every report view takes it, and so does a window started later, and the print.
        QCOMPARE(d.spanPage().report()->font().pointSize(), 13);
        QCOMPARE(d.linePage().report()->font().pointSize(), 13);
        QCOMPARE(d.dataPage().studyView()->font().pointSize(), 13);
        ReportView later;
        QCOMPARE(later.font().family(), QStringLiteral("DejaVu Sans Mono"));
        QCOMPARE(later.font().pointSize(), 13);
        QCOMPARE(printFont().family, QStringLiteral("DejaVu Sans Mono"));
        QCOMPARE(printFont().pointSize, 13.0);
        QVERIFY(setReportFont(before));
    }

    void verdictInColourAndTheLineOfViolations() {
        ShownWindow d;
        d.app->setCurrentSpan(4, 1);
        d.w->spanCalculation();
        const ReportView& v = *d.spanPage().report();
        const int yes = lineNumber(v, engine::kVerdictYes);
        QVERIFY(yes >= 0);
        const QColor green = colourOfRow(v, yes);
        QVERIFY(green.green() > 100 && green.red() < 50 && green.blue() < 50);

        // A current that heats the conductor past its maximum in spans 44 - 45 and 47 - 48.
        for (int k : {4, 7}) d.app->editSpan("test", 1, k, [](model::TySpan& s) { s.Iv = 2000; });
        d.w->spanCalculation();
        const int no = lineNumber(v, engine::kVerdictNo);
        QVERIFY(no >= 0);
        QCOMPARE(v.toPlainText().split('\n')[no], qs(engine::kVerdictNo));
        const QColor red = colourOfRow(v, no);
        QVERIFY(red.red() > 150 && red.green() < 50 && red.blue() < 50);

        d.w->lineCalculation();
        QLabel* line = d.linePage().violations();
        QVERIFY(line->isVisible());
        QCOMPARE(line->text(),
                 QStringLiteral("Нарушения: пролёты 44 - 45 (габарит, нагрев), 47 - 48 (габарит, нагрев)"));
        // The report below is the engine's, line for line.
        QVERIFY(!d.linePage().report()->toPlainText().contains(QStringLiteral("Нарушения")));
        d.w->tempReport(false);
        QVERIFY(!line->isVisible());
        for (int k : {4, 7}) d.app->editSpan("test", 1, k, [](model::TySpan& s) { s.Iv = 450; });
        d.w->lineCalculation();
        QCOMPARE(line->text(), QStringLiteral("Нарушений нет"));
    }
};

QTEST_MAIN(PrintTest)
#include "print_test.moc"
