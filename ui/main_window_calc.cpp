// The calculation commands of the main window.
#include "app/calculations.h"
#include "app/curves.h"
#include "app/output_guard.h"
#include "app/report_heading.h"
#include "ui/initial_data_page.h"
#include "ui/line_calc_page.h"
#include "ui/line_plots.h"
#include "ui/main_window.h"
#include "ui/plot_export.h"
#include "ui/span_calc_page.h"
#include "ui/span_page.h"
#include "ui/span_view_chart.h"
#include "ui/thread_worker.h"

#include <QTabWidget>

namespace ui {

void TForm1::setUpCalc() {
    // Queued: the computation runs its own event loop, not inside the page's tab change.
    connect(
        lineCalcPage_, &LineCalcPage::curvesWanted, this, [this] { lineCurves(); }, Qt::QueuedConnection);
    // A report's PDF never goes over a file the window reads.
    const OutputGuard guard = [this](const std::filesystem::path& p) { return app::outputRefusal(session_, p); };
    spanCalcPage_->printBar()->setOutputGuard(guard);
    lineCalcPage_->printBar()->setOutputGuard(guard);
    spanCalcPage_->chart()->setOutputGuard(guard);
    lineCalcPage_->plots()->setOutputGuard(guard);
}

void TForm1::spanCalculation() {
    auto res = app::calculateSpan(session_, *asker_);
    showMessages(res.messages);
    if (res.report) {
        spanCalcPage_->showReport(*res.report, app::spanReportHeading(session_));
        pages_->setCurrentIndex(3);
    }
}

void TForm1::spanCalculationFromMenu() {
    auto res = app::reportSpan(session_);
    showMessages(res.messages);
    if (res.report) {
        spanCalcPage_->showReport(*res.report, app::spanReportHeading(session_));
        pages_->setCurrentIndex(3);
    }
}

void TForm1::lineCalculation() {
    if (worker_->busy()) return;
    const auto* line = app::currentLine(session_);
    if (!line) return;
    // The checks and their questions here, the calculation on the worker; a cancel leaves
    // the line set and the page as they were.
    auto res = app::calculateLine(session_, *asker_, *worker_);
    if (res.cancelled) return;
    // The report first: what is said after it refers to it.
    if (res.report)
        lineCalcPage_->showLineResults(*app::currentLine(session_), session_.twoPointMethod, *res.report,
                                       app::lineReportHeading(session_, *res.report));
    pages_->setCurrentIndex(4);
    showMessages(res.messages);
}

void TForm1::lineCurves() {
    const auto& pending = lineCalcPage_->pendingCurves();
    if (!pending || worker_->busy()) return;
    engine::CalcContext ctx = session_.context();
    ctx.twoPointMethod = pending->twoPointMethod;
    const model::TyLine line = pending->line;
    app::LineCurves c;
    // The spans' limits came with the report; only the temperatures are left.
    worker_->run([&](engine::Progress& p) { c = app::lineCurves(line, ctx, 0, &p, false); });
    if (c.stopped) showMessages(c.messages);
    lineCalcPage_->setCurves(c);
}

void TForm1::tempReport(bool allLines) {
    if (worker_->busy()) return;
    auto r = app::permissibleTemperatures(session_, *worker_, allLines, session_.dataFolder / "ksrras.txt");
    if (!r.messages.empty()) {
        for (const auto& m : r.messages) asker_->tell(m.text, Box::Error);
        return;
    }
    if (!r.report) return;
    lineCalcPage_->showReport(*r.report, app::tempReportHeading(session_, allLines));
    pages_->setCurrentIndex(4);
}

void TForm1::copySpanView() { copyPlotToClipboard(*spanCalcPage_->chart()); }

}  // namespace ui
