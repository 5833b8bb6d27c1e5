#pragma once
// Page 3 "Расчет пролета": the span report and the span view.
#include <QWidget>

#include "engine/span_report.h"

class QTabWidget;

namespace ui {

class ReportView;
class SpanViewChart;

class SpanCalcPage : public QWidget {
    Q_OBJECT
public:
    explicit SpanCalcPage(QWidget* parent = nullptr);
    // The report on the first sub-page, its span on the second; the report is shown.
    void showReport(const engine::SpanReport& r);
    // Nothing shown: the results belonged to a network that is no longer open.
    void clear();
    ReportView* report() const { return report_; }
    SpanViewChart* chart() const { return chart_; }
    QTabWidget* subPages() const { return sub_; }

private:
    QTabWidget* sub_ = nullptr;
    ReportView* report_ = nullptr;
    SpanViewChart* chart_ = nullptr;
};

}  // namespace ui
