#pragma once
// Page 4 "Расчет ВЛ": the line report and the permissible-temperature reports, and the plots
// of the line last calculated; the spans a line report finds in breach in one line above it,
// and the buttons that print what is shown.
#include <QWidget>
#include <memory>
#include <optional>

#include "app/curves.h"
#include "app/report_heading.h"
#include "engine/line_report.h"
#include "engine/report.h"
#include "print/document.h"
#include "ui/report_print.h"

class QLabel;
class QTabWidget;
class QPushButton;

namespace ui {

class ReportView;
class LinePlots;

class LineCalcPage : public QWidget {
    Q_OBJECT
public:
    explicit LineCalcPage(QWidget* parent = nullptr);
    // A report without plots (the permissible temperatures) on the first sub-page, which is
    // shown; the heading says what it belongs to when it is printed.
    void showReport(const engine::Report& r, const app::ReportHeading& heading = {});
    // Nothing shown: the results belonged to a network that is no longer open.
    void clear();
    // "Расчет ВЛ" of line: its report under the line of its violations, and its plots — the
    // spans at once, the currents against air temperature once the plots are looked at (they
    // take 14 calculations). The printed report takes the plots that are computed by then.
    void showLineResults(const model::TyLine& line, bool twoPointMethod, const engine::LineReport& r,
                         const app::ReportHeading& heading = {});
    // The currents of the pending line; a cancelled or stopped computation leaves it pending.
    void setCurves(const app::LineCurves& c);

    // The line whose currents are still to be computed, as it was calculated.
    struct PendingCurves {
        model::TyLine line;
        bool twoPointMethod = false;
    };
    const std::optional<PendingCurves>& pendingCurves() const { return pending_; }

    ReportView* report() const { return report_; }
    LinePlots* plots() const { return plots_; }
    QTabWidget* subPages() const { return sub_; }
    ReportPrintBar* printBar() const { return printBar_; }
    // "Нарушения: пролёты …" over a line report; hidden over other reports.
    QLabel* violations() const { return violations_; }

signals:
    // The plots are shown (or asked for) while the currents are pending.
    void curvesWanted();

private:
    void updateNote();
    print::Document document() const;

    QTabWidget* sub_ = nullptr;
    QLabel* violations_ = nullptr;
    ReportView* report_ = nullptr;
    ReportPrintBar* printBar_ = nullptr;
    LinePlots* plots_ = nullptr;
    QPushButton* build_ = nullptr;
    std::optional<PendingCurves> pending_;
    // What the printed document holds: the heading, and the plots of a line report.
    app::ReportHeading heading_;
    std::optional<print::LinePlotsData> plotsData_;
};

}  // namespace ui
