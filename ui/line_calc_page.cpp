/*
 * Builds the "Расчет ВЛ" page as two sub-tabs: a report tab with the violations label above the
 * report view and a print bar below it, and a plots tab with the plot widget and a build button.
 * showReport and showLineResults fill the page. showLineResults also keeps the line as pending, so
 * the currents against air temperature are asked for through curvesWanted only when the plots are
 * looked at or the button is pressed. setCurves fills those currents in and ends the pending
 * state, and updateNote keeps the button and the plot note in step with pending_.
 */
#include "ui/line_calc_page.h"

#include <qcustomplot.h>
#include <QLabel>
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
    auto* textLay = new QVBoxLayout(text);
    violations_ = new QLabel;
    violations_->setObjectName("LabelViolations");
    violations_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    violations_->setWordWrap(true);
    QFont bold = violations_->font();
    bold.setBold(true);
    violations_->setFont(bold);
    violations_->hide();
    textLay->addWidget(violations_);
    textLay->addWidget(report_);
    printBar_ = new ReportPrintBar;
    printBar_->setObjectName("PrintBarLine");
    textLay->addWidget(printBar_);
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
    // Turning to the plots tab (index 1) while currents are pending asks for them, so the button
    // is not needed on the first look.
    connect(sub_, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 1 && pending_) emit curvesWanted();
    });
    updateNote();
}

void LineCalcPage::showReport(const engine::Report& r, const app::ReportHeading& heading) {
    report_->setReport(r);
    sub_->setCurrentIndex(0);
    violations_->hide();
    heading_ = heading;
    // A plain report prints as text; showLineResults sets plots again right after calling this.
    plotsData_.reset();
    // The bar gets a callback rather than a finished document, so document() runs at print time
    // and includes currents that setCurves added after the report was shown.
    printBar_->setDocument([this] { return document(); }, qs(heading.fileStem));
}

print::Document LineCalcPage::document() const {
    // With plots present the line document is built, otherwise only the heading and the report
    // text.
    if (plotsData_) return print::lineDocument(heading_, report_->report(), *plotsData_);
    return print::textDocument(heading_, report_->report());
}

void LineCalcPage::showLineResults(const model::TyLine& line, bool twoPointMethod, const engine::LineReport& r,
                                   const app::ReportHeading& heading) {
    showReport(r.report, heading);
    print::LinePlotsData plots = print::linePlotsData(line, r);
    plots_->setTitles(plots.currentsTitle, plots.spansTitle);
    plots_->setSpans(plots.spans);
    // The currents start empty, with only the design current, until setCurves supplies the
    // temperatures.
    plots_->setCurrents({}, plots.designCurrent);
    // This must come after showReport, which resets plotsData_.
    plotsData_ = std::move(plots);
    pending_ = PendingCurves{line, twoPointMethod};
    // The spans in breach at a glance; the report below stays as the engine wrote it.
    const std::string summary = app::violationsSummary(line, r);
    violations_->setText(qs(summary.empty() ? app::kNoViolations : summary));
    violations_->setStyleSheet(summary.empty() ? QStringLiteral("color: #008000") : QStringLiteral("color: #c00000"));
    violations_->show();
    updateNote();
}

void LineCalcPage::clear() {
    report_->setReport({});
    plots_->clear();
    pending_.reset();
    violations_->hide();
    plotsData_.reset();
    printBar_->clearDocument();
    updateNote();
}

void LineCalcPage::setCurves(const app::LineCurves& c) {
    // A cancelled or stopped run changes no plots and keeps pending_, so the button stays and the
    // next look at the plots asks again.
    if (!c.cancelled && !c.stopped) {
        plots_->setCurrents(c.temperatures, c.designCurrent);
        if (plotsData_) {
            plotsData_->currents = c.temperatures;
            plotsData_->designCurrent = c.designCurrent;
        }
        pending_.reset();
    }
    updateNote();
}

void LineCalcPage::updateNote() {
    // The build button is shown only while currents are pending.
    build_->setVisible(bool(pending_));
    if (pending_)
        plots_->setCurrentsNote(
            QStringLiteral("Допустимые токи при температуре воздуха от −20 до +45 °С ещё не рассчитаны"));
    else if (plots_->currentsGraph(0)->data()->isEmpty())
        plots_->setCurrentsNote(QStringLiteral("Графики строятся по результатам команды «Расчет ВЛ»"));
}

}  // namespace ui
