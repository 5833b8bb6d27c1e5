#pragma once
// Page 3 "Расчет пролета": the span report and the span view, and the buttons that print them.
#include <QWidget>
#include <memory>

#include "app/report_heading.h"
#include "engine/span_report.h"
#include "ui/report_print.h"

class QTabWidget;

namespace ui {

class ReportView;
class SpanViewChart;

class SpanCalcPage : public QWidget {
    Q_OBJECT
public:
    explicit SpanCalcPage(QWidget* parent = nullptr);
    // The report on the first sub-page, its span on the second; the report is shown. The
    // heading says what it belongs to (the printed document's first page, the chart's title).
    void showReport(const engine::SpanReport& r, const app::ReportHeading& heading = {});
    // Nothing shown: the results belonged to a network that is no longer open.
    void clear();
    ReportView* report() const { return report_; }
    SpanViewChart* chart() const { return chart_; }
    QTabWidget* subPages() const { return sub_; }
    ReportPrintBar* printBar() const { return printBar_; }

private:
    QTabWidget* sub_ = nullptr;
    ReportView* report_ = nullptr;
    SpanViewChart* chart_ = nullptr;
    ReportPrintBar* printBar_ = nullptr;
};

}  // namespace ui
