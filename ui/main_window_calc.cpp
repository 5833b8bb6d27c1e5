// The calculation commands of the main window.
#include "app/calculations.h"
#include "ui/initial_data_page.h"
#include "ui/line_calc_page.h"
#include "ui/main_window.h"
#include "ui/span_calc_page.h"
#include "ui/span_page.h"
#include "ui/thread_worker.h"

#include <QTabWidget>

namespace ui {

void TForm1::spanCalculation() {
    auto res = app::calculateSpan(session_, *asker_);
    showMessages(res.messages);
    if (res.report) {
        spanCalcPage_->showReport(res.report->report);
        pages_->setCurrentIndex(3);
    }
}

void TForm1::spanCalculationFromMenu() {
    auto res = app::reportSpan(session_);
    showMessages(res.messages);
    if (res.report) {
        spanCalcPage_->showReport(res.report->report);
        pages_->setCurrentIndex(3);
    }
}

void TForm1::lineCalculation() {
    if (!app::currentLine(session_)) return;
    auto res = app::calculateLine(session_, *asker_, *worker_);
    if (res.cancelled) return;
    // The report first: what is said after it refers to it.
    if (res.report) lineCalcPage_->showReport(res.report->report);
    pages_->setCurrentIndex(4);
    showMessages(res.messages);
}

void TForm1::tempReport(bool allLines) {
    auto r = app::permissibleTemperatures(session_, *worker_, allLines, session_.dataFolder / "ksrras.txt");
    if (!r.error.empty()) {
        asker_->tell(r.error, Box::Error);
        return;
    }
    if (!r.report) return;
    lineCalcPage_->showReport(*r.report);
    pages_->setCurrentIndex(4);
}

void TForm1::copySpanView() { notYet(QStringLiteral("Вид пролета")); }

}  // namespace ui
