#pragma once
// Page 3 "Расчет пролета": the span report and the span view.
#include <QWidget>

#include "engine/report.h"

class QTabWidget;

namespace ui {

class ReportView;

class SpanCalcPage : public QWidget {
    Q_OBJECT
public:
    explicit SpanCalcPage(QWidget* parent = nullptr);
    void showReport(const engine::Report& r);
    ReportView* report() const { return report_; }
    QTabWidget* subPages() const { return sub_; }

private:
    QTabWidget* sub_ = nullptr;
    ReportView* report_ = nullptr;
};

}  // namespace ui
