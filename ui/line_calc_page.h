#pragma once
// Page 4 "Расчет ВЛ": the line report and the permissible-temperature reports.
#include <QWidget>

#include "engine/report.h"

namespace ui {

class ReportView;

class LineCalcPage : public QWidget {
    Q_OBJECT
public:
    explicit LineCalcPage(QWidget* parent = nullptr);
    void showReport(const engine::Report& r);
    ReportView* report() const { return report_; }

private:
    ReportView* report_ = nullptr;
};

}  // namespace ui
