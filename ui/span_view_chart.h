#pragma once
// "Вид пролета": the span as the engine describes it (engine::SpanView) — conductor, ground
// line, towers, obstacle, chord and the arrows of the sag and the clearances with their
// values in metres, under a title naming the line, the span and its design conditions, which
// every copy and export of the chart carries. Nothing is computed here but where the labels
// go on screen: apart from one another and inside the plot at any zoom. The wheel zooms,
// dragging pans, a double click shows the whole span again.
#include <qcustomplot.h>
#include <QVector>
#include <array>

#include "engine/geometry.h"
#include "ui/plot_export.h"

namespace ui {

class SpanViewChart : public QCustomPlot {
    Q_OBJECT
public:
    // The series by their index in the view: 0 conductor, 1 ground line, 2 and 3 the
    // towers, 4 the obstacle box, 5 the minimum clearance, 6 the obstacle clearance,
    // 7 the chord, 8 the sag, 9 the clearance at mid-span. 5, 6, 8 and 9 are arrows.
    static constexpr int kSeriesCount = 10;
    // The value labels, in the order they give way to one another.
    enum Label { MinClearanceLabel, SagLabel, MidClearanceLabel, ObstacleLabel, kLabelCount };

    explicit SpanViewChart(QWidget* parent = nullptr);
    // Files the chart's "Сохранить как" must not write.
    void setOutputGuard(OutputGuard guard) { guard_ = std::move(guard); }
    // The view under its title ("ВЛ …, пролет 44 - 45: tв 20 °С, ветер 0.6 м/с, ток 450 А").
    void setView(const engine::SpanView& view, const QString& title = {});
    // An empty chart, as before the first calculation.
    void clearView();
    bool hasView() const { return hasView_; }

    // The points of series i as drawn; an arrow has its start and end, a hidden one none.
    QVector<QPointF> seriesPoints(int i) const;
    bool isArrow(int i) const { return arrows_[std::size_t(i)] != nullptr; }
    QCPAbstractPlottable* plottable(int i) const { return curves_[std::size_t(i)]; }
    QCPItemLine* arrow(int i) const { return arrows_[std::size_t(i)]; }
    QCPItemText* label(Label l) const { return labels_[std::size_t(l)]; }
    QCPTextElement* title() const { return title_; }

    // The whole span with a margin.
    void fullView();

private:
    void placeLabels();
    void showMenu(const QPoint& pos);

    std::array<QCPCurve*, kSeriesCount> curves_{};
    std::array<QCPItemLine*, kSeriesCount> arrows_{};
    std::array<QCPItemText*, kLabelCount> labels_{};
    // Where the engine put each label; the labels are moved apart from there.
    std::array<engine::Point, kLabelCount> anchors_{};
    QCPTextElement* title_ = nullptr;
    bool hasView_ = false;
    OutputGuard guard_;
};

}  // namespace ui
