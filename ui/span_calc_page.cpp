/*
 * Lays out the span results page as two sub-tabs, the text report with its print bar and the span
 * view chart, and fills or clears them together. showReport sets the report and the chart,
 * switches to the report tab and hands the print bar a document built once from the heading and
 * the report. clear empties both views and disables the print bar.
 */
#include "ui/span_calc_page.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/qt_asker.h"
#include "ui/report_view.h"
#include "ui/span_view_chart.h"

namespace ui {

SpanCalcPage::SpanCalcPage(QWidget* parent) : QWidget(parent) {
    setObjectName("TabSheetRez");
    auto* lay = new QVBoxLayout(this);
    sub_ = new QTabWidget(this);
    sub_->setObjectName("PageControl2");
    // The views are created without a parent; addWidget and addTab reparent them into the page.
    report_ = new ReportView;
    report_->setObjectName("RichEditRez");
    auto* text = new QWidget;
    text->setObjectName("TabSheet2");
    auto* textLay = new QVBoxLayout(text);
    textLay->addWidget(report_);
    printBar_ = new ReportPrintBar;
    printBar_->setObjectName("PrintBarSpan");
    textLay->addWidget(printBar_);
    sub_->addTab(text, QStringLiteral("Результаты расчета"));
    auto* view = new QWidget;
    view->setObjectName("TabSheet4");
    chart_ = new SpanViewChart;
    (new QVBoxLayout(view))->addWidget(chart_);
    sub_->addTab(view, QStringLiteral("Вид пролета"));
    lay->addWidget(sub_);
}

void SpanCalcPage::showReport(const engine::SpanReport& r, const app::ReportHeading& heading) {
    report_->setReport(r.report);
    chart_->setView(r.view, qs(heading.chartTitle));
    sub_->setCurrentIndex(0);
    // The report and the heading as they are now; the page may show another one when it is printed.
    auto doc = std::make_shared<const print::Document>(print::spanDocument(heading, r));
    // Each call of the callback returns a copy of the shared snapshot, so printing never alters
    // it.
    printBar_->setDocument([doc] { return *doc; }, qs(heading.fileStem));
}

void SpanCalcPage::clear() {
    report_->setReport({});
    chart_->clearView();
    printBar_->clearDocument();
}

}  // namespace ui
