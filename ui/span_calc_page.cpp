#include "ui/span_calc_page.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/report_view.h"
#include "ui/span_view_chart.h"

namespace ui {

SpanCalcPage::SpanCalcPage(QWidget* parent) : QWidget(parent) {
    setObjectName("TabSheetRez");
    auto* lay = new QVBoxLayout(this);
    sub_ = new QTabWidget(this);
    sub_->setObjectName("PageControl2");
    report_ = new ReportView;
    report_->setObjectName("RichEditRez");
    auto* text = new QWidget;
    text->setObjectName("TabSheet2");
    (new QVBoxLayout(text))->addWidget(report_);
    sub_->addTab(text, QStringLiteral("Результаты расчета"));
    auto* view = new QWidget;
    view->setObjectName("TabSheet4");
    chart_ = new SpanViewChart;
    (new QVBoxLayout(view))->addWidget(chart_);
    sub_->addTab(view, QStringLiteral("Вид пролета"));
    lay->addWidget(sub_);
}

void SpanCalcPage::showReport(const engine::SpanReport& r) {
    report_->setReport(r.report);
    chart_->setView(r.view);
    sub_->setCurrentIndex(0);
}

void SpanCalcPage::clear() {
    report_->setReport({});
    chart_->clearView();
}

}  // namespace ui
