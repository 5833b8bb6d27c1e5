#include "ui/span_calc_page.h"

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/report_view.h"

namespace ui {

namespace {
QLabel* comingLater(QWidget* page, const QString& text) {
    auto* l = new QVBoxLayout(page);
    auto* label = new QLabel(text, page);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    l->addWidget(label);
    return label;
}
}  // namespace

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
    comingLater(view, QStringLiteral("Вид пролета появится в следующей версии программы."));
    sub_->addTab(view, QStringLiteral("Вид пролета"));
    lay->addWidget(sub_);
}

void SpanCalcPage::showReport(const engine::Report& r) {
    report_->setReport(r);
    sub_->setCurrentIndex(0);
}

}  // namespace ui
