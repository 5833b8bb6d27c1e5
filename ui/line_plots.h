#pragma once
// "Графики" of page "Расчет ВЛ": the line's permissible currents against air temperature,
// and the limiting current of every span along the line with the spans that break a limit
// in red. Both draw what app::lineCurves hands over.
#include <QWidget>
#include <vector>

#include "app/curves.h"

class QCustomPlot;
class QCPGraph;
class QLabel;
class QMouseEvent;

namespace ui {

class LinePlots : public QWidget {
    Q_OBJECT
public:
    explicit LinePlots(QWidget* parent = nullptr);
    // Whose plots these are ("110 кВ ПС Северная-ПС Заречная").
    void setTitle(const QString& line);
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

private:
    void spanToolTip(QMouseEvent* e);
    // The whole of the data with a margin, currents from 0.
    void fitCurrentsPlot();
    void fitSpansPlot();

    QLabel* title_ = nullptr;
    QLabel* note_ = nullptr;
    QCustomPlot* currents_ = nullptr;
    QCustomPlot* spans_ = nullptr;
    std::vector<app::SpanLimit> spanData_;
};

}  // namespace ui
