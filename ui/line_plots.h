#pragma once
// "Графики" of page "Расчет ВЛ": the line's permissible currents against air temperature,
// and the limiting current of every span along the line with the spans that break a limit
// in red. Both draw what app::lineCurves hands over, each under a title naming the line and
// the conditions, which every copy and export of the plot carries.
#include <QWidget>
#include <vector>

#include "app/curves.h"
#include "ui/plot_export.h"

class QCustomPlot;
class QCPGraph;
class QCPTextElement;
class QLabel;
class QMouseEvent;

namespace ui {

class LinePlots : public QWidget {
    Q_OBJECT
public:
    explicit LinePlots(QWidget* parent = nullptr);
    // Files the plots' "Сохранить как" must not write.
    void setOutputGuard(OutputGuard guard) { guard_ = std::move(guard); }
    // What each plot shows: the line and the conditions (app::currentsPlotTitle, spansPlotTitle).
    void setTitles(const QString& currents, const QString& spans);
    void setCurrents(const std::vector<app::CurvePoint>& points, double designCurrent);
    void setSpans(const std::vector<app::SpanLimit>& spans);
    // What stands instead of the currents while they are not computed (empty: nothing).
    void setCurrentsNote(const QString& note);
    void clear();

    QCustomPlot* currentsPlot() const { return currents_; }
    QCustomPlot* spansPlot() const { return spans_; }
    // Currents: long-term, maximum, by clearance, design. Spans: within the limits, breaking
    // a limit, design current.
    QCPGraph* currentsGraph(int i) const;
    QCPGraph* spansGraph(int i) const;
    QCPTextElement* currentsTitle() const { return currentsTitle_; }
    QCPTextElement* spansTitle() const { return spansTitle_; }

private:
    void spanToolTip(QMouseEvent* e);
    // The whole of the data with a margin, currents from 0.
    void fitCurrentsPlot();
    void fitSpansPlot();

    QCPTextElement *currentsTitle_ = nullptr, *spansTitle_ = nullptr;
    QLabel* note_ = nullptr;
    QCustomPlot* currents_ = nullptr;
    QCustomPlot* spans_ = nullptr;
    std::vector<app::SpanLimit> spanData_;
    OutputGuard guard_;
};

}  // namespace ui
