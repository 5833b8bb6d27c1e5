#include "ui/line_calc_page.h"

#include <QVBoxLayout>

#include "ui/report_view.h"

namespace ui {

LineCalcPage::LineCalcPage(QWidget* parent) : QWidget(parent) {
    setObjectName("TabSheet1");
    report_ = new ReportView;
    report_->setObjectName("RichEdit1");
    (new QVBoxLayout(this))->addWidget(report_);
}

void LineCalcPage::showReport(const engine::Report& r) { report_->setReport(r); }

}  // namespace ui
