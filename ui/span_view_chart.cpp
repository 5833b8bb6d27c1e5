/*
 * Shows an engine::SpanView in a QCustomPlot: six curves (conductor, ground, two towers, obstacle
 * box, chord) and four double-headed arrows with value labels, each held at its series index in
 * curves_ or arrows_, the labels by Label. setView copies the view's points in and clearView
 * empties them; both end with fullView and replot. After every layout pass placeLabels turns label
 * sizes from pixels into chart units, has engine::separateLabels move the boxes apart, then keeps
 * each label inside the axis rect. The right axis repeats the left one's range.
 */
#include "ui/span_view_chart.h"

#include <QFontMetrics>
#include <QMenu>
#include <algorithm>

#include "print/chart.h"
#include "ui/plot_export.h"
#include "ui/qt_asker.h"

namespace ui {

namespace {

// Arrow ends, px.
constexpr double kEndMark = 8;

// QCPCurve::setData takes keys and values as separate vectors, so xs and ys split the points.
QVector<double> xs(const std::vector<engine::Point>& pts) {
    QVector<double> out;
    out.reserve(qsizetype(pts.size()));
    for (const auto& p : pts) out.push_back(p.x);
    return out;
}
QVector<double> ys(const std::vector<engine::Point>& pts) {
    QVector<double> out;
    out.reserve(qsizetype(pts.size()));
    for (const auto& p : pts) out.push_back(p.y);
    return out;
}

}  // namespace

SpanViewChart::SpanViewChart(QWidget* parent) : QCustomPlot(parent) {
    setObjectName("Chart1");
    setBackground(Qt::white);
    setMinimumSize(300, 200);
    xAxis->setLabel(qs(print::kDistanceAxis));
    yAxis->setLabel(qs(print::kHeightAxis));
    // A new row 0 pushes the axis rect down; the title goes into it, above the plot.
    plotLayout()->insertRow(0);
    QFont bold = font();
    bold.setBold(true);
    title_ = new QCPTextElement(this, QString(), bold);
    title_->setObjectName("ChartTitle");
    plotLayout()->addElement(0, 0, title_);
    // The heights read on both sides of the span.
    yAxis2->setVisible(true);
    connect(yAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), yAxis2,
            qOverload<const QCPRange&>(&QCPAxis::setRange));

    // Each index 0..9 gets either a curve or an arrow, and the other array stays null there;
    // isArrow and seriesPoints choose by that.
    auto curve = [this](int i, QPen pen) {
        auto* c = new QCPCurve(xAxis, yAxis);
        c->setPen(pen);
        c->setScatterStyle(QCPScatterStyle::ssNone);
        curves_[std::size_t(i)] = c;
    };
    curve(0, QPen(Qt::black, 1.5));
    curve(1, QPen(print::kGroundGreen, 1.5));
    curve(2, QPen(Qt::blue, 3));
    curve(3, QPen(Qt::blue, 3));
    curve(4, QPen(print::kMaroon, 1.5));
    curve(7, QPen(Qt::black, 1, Qt::DashLine));
    for (int i : {5, 6, 8, 9}) {
        auto* a = new QCPItemLine(this);
        a->setPen(QPen(print::kArrowRed, 1.2));
        a->setHead(QCPLineEnding(QCPLineEnding::esSpikeArrow, kEndMark, kEndMark));
        a->setTail(QCPLineEnding(QCPLineEnding::esSpikeArrow, kEndMark, kEndMark));
        arrows_[std::size_t(i)] = a;
    }
    // The names are in Label order, so labels_[i] is the label of Label i.
    const char* names[kLabelCount] = {"LabelMinClearance", "LabelSag", "LabelMidClearance", "LabelObstacle"};
    for (int i = 0; i < kLabelCount; ++i) {
        auto* t = new QCPItemText(this);
        t->setObjectName(names[i]);
        t->setPositionAlignment(Qt::AlignCenter);
        QFont f = font();
        f.setPointSizeF(f.pointSizeF() * 0.9);
        t->setFont(f);
        t->setPen(QPen(Qt::gray));
        t->setBrush(Qt::white);
        t->setPadding(QMargins(3, 1, 3, 1));
        labels_[std::size_t(i)] = t;
    }

    setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    // afterLayout comes on every replot, so the labels are placed anew after each zoom, drag,
    // resize or new view.
    connect(this, &QCustomPlot::afterLayout, this, &SpanViewChart::placeLabels);
    connect(this, &QCustomPlot::mouseDoubleClick, this, [this] {
        fullView();
        replot();
    });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &SpanViewChart::showMenu);
    clearView();
}

void SpanViewChart::clearView() {
    for (auto* c : curves_)
        if (c) c->data()->clear();
    for (auto* a : arrows_)
        if (a) a->setVisible(false);
    for (auto* t : labels_) t->setVisible(false);
    title_->setText({});
    hasView_ = false;
    fullView();
    replot();
}

void SpanViewChart::setView(const engine::SpanView& v, const QString& title) {
    // A span whose geometry could not be drawn leaves nothing to show.
    if (v.conductor.empty()) {
        clearView();
        return;
    }
    title_->setText(title);
    // Only curve indices are passed here; an arrow index would find a null curve.
    auto set = [this](int i, const std::vector<engine::Point>& pts) {
        curves_[std::size_t(i)]->setData(xs(pts), ys(pts));
    };
    set(0, v.conductor);
    set(1, v.ground);
    set(2, v.tower1);
    set(3, v.tower2);
    set(4, v.obstacleBox);
    set(7, v.chord);
    // A missing arrow hides its line and label; a present one with an empty label shows the line
    // alone. anchors_ keeps the engine's position, so each placement starts from it and not from
    // where the label was last moved.
    auto arrow = [this](int i, Label l, const engine::Arrow* a) {
        QCPItemLine* line = arrows_[std::size_t(i)];
        QCPItemText* text = labels_[std::size_t(l)];
        line->setVisible(a != nullptr);
        text->setVisible(a != nullptr && !a->label.empty());
        if (!a) return;
        line->start->setCoords(a->from.x, a->from.y);
        line->end->setCoords(a->to.x, a->to.y);
        text->setText(qs(a->label).trimmed() + qs(print::kMetres));
        anchors_[std::size_t(l)] = a->labelPos;
        text->position->setCoords(a->labelPos.x, a->labelPos.y);
    };
    arrow(5, MinClearanceLabel, &v.minClearance);
    // The obstacle arrow is drawn only when the view has an obstacle.
    arrow(6, ObstacleLabel, v.obstacle ? &*v.obstacle : nullptr);
    arrow(8, SagLabel, &v.sag);
    arrow(9, MidClearanceLabel, &v.midClearance);
    hasView_ = true;
    fullView();
    replot();
}

QVector<QPointF> SpanViewChart::seriesPoints(int i) const {
    QVector<QPointF> out;
    // An index outside 0..9 gives no points.
    if (i < 0 || i >= kSeriesCount) return out;
    // An arrow slot answers with its two ends while visible and nothing while hidden; it never
    // falls through to curves_, where its slot is null.
    if (const QCPItemLine* a = arrows_[std::size_t(i)]) {
        if (a->visible()) out = {a->start->coords(), a->end->coords()};
        return out;
    }
    const auto points = curves_[std::size_t(i)]->data();
    for (auto it = points->constBegin(); it != points->constEnd(); ++it) out.push_back({it->key, it->value});
    return out;
}

void SpanViewChart::fullView() {
    // With no view the axes show a fixed empty frame of 0..300 by 0..30.
    if (!hasView_) {
        xAxis->setRange(0, 300);
        yAxis->setRange(0, 30);
        return;
    }
    // The axes are fitted to the curves, then widened about their centres: an x range of 0..300
    // becomes -9..309.
    rescaleAxes(true);
    // Room for the arrow ends and the labels at the edges.
    xAxis->scaleRange(1.06, xAxis->range().center());
    yAxis->scaleRange(1.15, yAxis->range().center());
}

void SpanViewChart::placeLabels() {
    const QCPAxisRect* r = axisRect();
    // Before the axis rect has a size there is nothing to place, and the division below would be
    // by zero.
    if (r->width() <= 0 || r->height() <= 0) return;
    // Chart units per pixel: the label sizes the engine weighs are in the chart's units.
    const double perX = xAxis->range().size() / r->width(), perY = yAxis->range().size() / r->height();
    std::vector<engine::LabelBox> boxes;
    std::vector<QCPItemText*> shown;
    for (int i = 0; i < kLabelCount; ++i) {
        QCPItemText* t = labels_[std::size_t(i)];
        if (!t->visible()) continue;
        const QRect text = QFontMetrics(t->font()).boundingRect(t->text());
        const QMargins pad = t->padding();
        // The 2 px beyond the padding keep neighbouring labels from touching.
        boxes.push_back({anchors_[std::size_t(i)], (text.width() + pad.left() + pad.right() + 2) * perX,
                         (text.height() + pad.top() + pad.bottom() + 2) * perY});
        shown.push_back(t);
    }
    // boxes and shown were filled together, so boxes[i] still belongs to shown[i] in the loop
    // below.
    engine::separateLabels(boxes);
    // Zoomed in, a label whose place is out of sight waits at the edge of the plot, whole.
    const QRectF area = r->rect();
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const double w = boxes[i].width / perX, h = boxes[i].height / perY;
        const double px = xAxis->coordToPixel(boxes[i].centre.x), py = yAxis->coordToPixel(boxes[i].centre.y);
        // The clamp keeps the whole label inside the plot; when the label is wider than the plot,
        // the max makes both bounds the left one, so it is pinned at the left edge and std::clamp
        // never gets a lower bound above its upper.
        const double cx = std::clamp(px, area.left() + w / 2, std::max(area.left() + w / 2, area.right() - w / 2));
        const double cy = std::clamp(py, area.top() + h / 2, std::max(area.top() + h / 2, area.bottom() - h / 2));
        shown[i]->position->setCoords(xAxis->pixelToCoord(cx), yAxis->pixelToCoord(cy));
    }
}

void SpanViewChart::showMenu(const QPoint& pos) {
    QMenu menu(this);
    menu.addAction(QStringLiteral("Показать пролет целиком"), this, [this] {
        fullView();
        replot();
    });
    menu.addSeparator();
    // The export actions keep away from the files guard_ names.
    addExportActions(menu, *this, QStringLiteral("Вид пролета"), guard_);
    menu.exec(mapToGlobal(pos));
}

}  // namespace ui
