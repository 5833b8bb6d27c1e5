#pragma once
// Page 4 "Расчет ВЛ": the line report and the permissible-temperature reports, and the plots
// of the line last calculated.
#include <QWidget>
#include <optional>

#include "app/curves.h"
#include "engine/line_report.h"
#include "engine/report.h"

class QTabWidget;
class QPushButton;

namespace ui {

class ReportView;
class LinePlots;

class LineCalcPage : public QWidget {
    Q_OBJECT
public:
    explicit LineCalcPage(QWidget* parent = nullptr);
    // A report on the first sub-page, which is shown.
    void showReport(const engine::Report& r);
    // Nothing shown: the results belonged to a network that is no longer open.
    void clear();
    // "Расчет ВЛ" of line: its report, and its plots — the spans at once, the currents
    // against air temperature once the plots are looked at (they take 14 calculations).
    void showLineResults(const model::TyLine& line, bool twoPointMethod, const engine::LineReport& r);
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

signals:
    // The plots are shown (or asked for) while the currents are pending.
    void curvesWanted();

private:
    void updateNote();

    QTabWidget* sub_ = nullptr;
    ReportView* report_ = nullptr;
    LinePlots* plots_ = nullptr;
    QPushButton* build_ = nullptr;
    std::optional<PendingCurves> pending_;
};

}  // namespace ui
