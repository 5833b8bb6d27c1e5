#include "ui/line_calc_page.h"

#include <qcustomplot.h>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "engine/report.h"
#include "ui/line_plots.h"
#include "ui/qt_asker.h"
#include "ui/report_view.h"

namespace ui {

LineCalcPage::LineCalcPage(QWidget* parent) : QWidget(parent) {
    setObjectName("TabSheet1");
    sub_ = new QTabWidget(this);
    sub_->setObjectName("PageControl3");
    report_ = new ReportView;
    report_->setObjectName("RichEdit1");
    auto* text = new QWidget;
    text->setObjectName("TabSheetLineReport");
    (new QVBoxLayout(text))->addWidget(report_);
    sub_->addTab(text, QStringLiteral("Отчет"));

    auto* plotsPage = new QWidget;
    plotsPage->setObjectName("TabSheetPlots");
    auto* lay = new QVBoxLayout(plotsPage);
    plots_ = new LinePlots;
    build_ = new QPushButton(QStringLiteral("Построить графики"));
    build_->setObjectName("ButtonCurves");
    build_->setToolTip(QStringLiteral("Допустимые токи ВЛ при температуре воздуха от −20 до +45 °С"));
    lay->addWidget(plots_, 1);
    lay->addWidget(build_, 0, Qt::AlignLeft);
    sub_->addTab(plotsPage, QStringLiteral("Графики"));
    (new QVBoxLayout(this))->addWidget(sub_);

    connect(build_, &QPushButton::clicked, this, &LineCalcPage::curvesWanted);
    connect(sub_, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 1 && pending_) emit curvesWanted();
    });
    updateNote();
}

void LineCalcPage::showReport(const engine::Report& r) {
    report_->setReport(r);
    sub_->setCurrentIndex(0);
}

void LineCalcPage::showLineResults(const model::TyLine& line, bool twoPointMethod, const engine::LineReport& r) {
    showReport(r.report);
    plots_->setTitle(qs(engine::lineTitle(line)));
    plots_->setSpans(app::spanLimits(line, r));
    plots_->setCurrents({}, app::lineDesignCurrent(line));
    pending_ = PendingCurves{line, twoPointMethod};
    updateNote();
}

void LineCalcPage::clear() {
    report_->setReport({});
    plots_->clear();
    pending_.reset();
    updateNote();
}

void LineCalcPage::setCurves(const app::LineCurves& c) {
    if (!c.cancelled && !c.stopped) {
        plots_->setCurrents(c.temperatures, c.designCurrent);
        pending_.reset();
    }
    updateNote();
}

void LineCalcPage::updateNote() {
    build_->setVisible(bool(pending_));
    if (pending_)
        plots_->setCurrentsNote(
            QStringLiteral("Допустимые токи при температуре воздуха от −20 до +45 °С ещё не рассчитаны"));
    else if (plots_->currentsGraph(0)->data()->isEmpty())
        plots_->setCurrentsNote(QStringLiteral("Графики строятся по результатам команды «Расчет ВЛ»"));
}

}  // namespace ui
