/*
 * Builds two QCustomPlot charts stacked in a vertical splitter: the line's currents against air
 * temperature, and the limiting current of each span along the line. setCurrents and setSpans turn
 * the app's point lists into graph data, skip currents at or above kNoLimit, then refit the axes
 * and replot. The span list is also kept in spanData_, so the tick labels and the hover tooltip
 * can find a span by its 1-based position on the x axis. currentsGraph and spansGraph index graphs
 * by the order the constructor adds them. A double click refits a plot, and a right click offers
 * export.
 */
#include "ui/line_plots.h"

#include <qcustomplot.h>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>

#include "print/chart.h"
#include "ui/plot_export.h"
#include "ui/qt_asker.h"

namespace ui {

namespace {

using print::kNoLimit;
using print::kTempFrom;
using print::kTempTo;

// Span numbers on the axis named by their towers; only whole spans get a tick.
class SpanTicker : public QCPAxisTicker {
public:
    // Tick labels by position: names[0] labels x = 1. setSpans fills it.
    QStringList names;

protected:
    // Whole steps of at least 1, so no tick falls between two spans: a default step of 0.4 becomes
    // 1, and 2.3 becomes 3.
    double getTickStep(const QCPRange& range) override {
        return std::max(1.0, std::ceil(QCPAxisTicker::getTickStep(range)));
    }
    int getSubTickCount(double) override { return 0; }
    QString getTickLabel(double tick, const QLocale&, QChar, int) override {
        const long i = std::lround(tick);
        // Only a whole tick within 1..names.size() gets a label: with 3 names, ticks 2.5, 0 and 4
        // stay blank.
        if (std::abs(tick - double(i)) > 1e-6 || i < 1 || i > names.size()) return {};
        return names[qsizetype(i - 1)];
    }
};

// The title element is handed back through the reference, so the caller can set its text later;
// drag and wheel zoom are on, and a double click (connected in the constructor) undoes them.
QCustomPlot* newPlot(const char* name, const QString& xLabel, QCPTextElement*& title) {
    auto* p = new QCustomPlot;
    p->setObjectName(name);
    p->setBackground(Qt::white);
    p->setMinimumHeight(180);
    p->xAxis->setLabel(xLabel);
    p->yAxis->setLabel(qs(print::kCurrentAxis));
    // Inserting row 0 moves the axis rect down to row 1 and leaves row 0 for the title.
    p->plotLayout()->insertRow(0);
    QFont bold = p->font();
    bold.setBold(true);
    title = new QCPTextElement(p, QString(), bold);
    title->setObjectName("PlotTitle");
    p->plotLayout()->addElement(0, 0, title);
    p->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    p->legend->setVisible(true);
    QFont f = p->font();
    f.setPointSizeF(f.pointSizeF() * 0.9);
    p->legend->setFont(f);
    // Points under the legend still show through it.
    p->legend->setBrush(QColor(255, 255, 255, 210));
    return p;
}

// The markers take the pen's colour; ssNone gets size 0, so only the line is drawn. A graph's
// index is its order of addition to the plot.
QCPGraph* addGraph(QCustomPlot* p, const QString& name, QPen pen, QCPScatterStyle::ScatterShape shape,
                   QCPGraph::LineStyle line = QCPGraph::lsLine) {
    QCPGraph* g = p->addGraph();
    g->setName(name);
    g->setPen(pen);
    g->setLineStyle(line);
    g->setScatterStyle(QCPScatterStyle(shape, pen.color(), shape == QCPScatterStyle::ssNone ? 0 : 7));
    return g;
}

// The data with a margin; currents start at 0, so their sizes compare at a glance.
void fitCurrents(QCustomPlot* p) {
    // Fits only visible graphs, then forces y to start at 0 with 10% headroom: a maximum of 400
    // gives 0..440, and empty or all-zero data gives 0..1.
    p->rescaleAxes(true);
    const QCPRange y = p->yAxis->range();
    p->yAxis->setRange(0, std::max(1.0, y.upper * 1.1));
}

}  // namespace

LinePlots::LinePlots(QWidget* parent) : QWidget(parent) {
    auto* lay = new QVBoxLayout(this);
    currents_ = newPlot("PlotCurrents", qs(print::kAirTempAxis), currentsTitle_);
    // Order fixes the indices: 0 long-term, 1 maximum, 2 by clearance, 3 design.
    addGraph(currents_, qs(print::kLongTermName), QPen(print::kLongTermColour, 2), QCPScatterStyle::ssCircle);
    addGraph(currents_, qs(print::kMaximumName), QPen(print::kMaximumColour, 2), QCPScatterStyle::ssSquare);
    addGraph(currents_, qs(print::kClearanceName), QPen(print::kClearanceColour, 2), QCPScatterStyle::ssTriangle);
    addGraph(currents_, qs(print::kDesignName), QPen(print::kDesignColour, 1.5, Qt::DashLine), QCPScatterStyle::ssNone);
    currents_->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignBottom | Qt::AlignLeft);
    // Temperature ticks every 5 degrees, whatever the zoom.
    QSharedPointer<QCPAxisTickerFixed> every5(new QCPAxisTickerFixed);
    every5->setTickStep(5);
    currents_->xAxis->setTicker(every5);

    spans_ = newPlot("PlotSpans", qs(print::kSpanAxis), spansTitle_);
    // Span points are not joined; 0 holds spans within the limits and 1 those in breach.
    addGraph(spans_, qs(print::kSpanLimitName), QPen(print::kLongTermColour), QCPScatterStyle::ssDisc,
             QCPGraph::lsNone);
    addGraph(spans_, qs(print::kSpanViolationName), QPen(print::kViolationColour), QCPScatterStyle::ssDisc,
             QCPGraph::lsNone);
    // lsStepCenter draws each span's design current as a flat step centred on its position.
    addGraph(spans_, qs(print::kDesignName), QPen(print::kDesignColour, 1.5, Qt::DashLine), QCPScatterStyle::ssNone,
             QCPGraph::lsStepCenter);
    // setSpans casts this ticker back to SpanTicker to write the names, so it must stay the axis's
    // ticker.
    spans_->xAxis->setTicker(QSharedPointer<QCPAxisTicker>(new SpanTicker));
    spans_->xAxis->setTickLabelRotation(-40);
    spans_->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignBottom | Qt::AlignRight);
    connect(spans_, &QCustomPlot::mouseMove, this, &LinePlots::spanToolTip);

    connect(currents_, &QCustomPlot::mouseDoubleClick, this, [this] {
        fitCurrentsPlot();
        currents_->replot();
    });
    connect(spans_, &QCustomPlot::mouseDoubleClick, this, [this] {
        fitSpansPlot();
        spans_->replot();
    });
    for (QCustomPlot* p : {currents_, spans_}) {
        p->setContextMenuPolicy(Qt::CustomContextMenu);
        // The object name picks the export name; guard_ is read when the menu opens, so a guard
        // set later by setOutputGuard still applies.
        connect(p, &QWidget::customContextMenuRequested, p, [this, p](const QPoint& pos) {
            QMenu menu(p);
            addExportActions(menu, *p,
                             p->objectName() == "PlotCurrents" ? QStringLiteral("Допустимые токи ВЛ")
                                                               : QStringLiteral("Токи пролетов"),
                             guard_);
            menu.exec(p->mapToGlobal(pos));
        });
    }
    // Shown above the currents plot only while it has text.
    note_ = new QLabel;
    note_->setObjectName("LabelCurrentsNote");
    note_->setAlignment(Qt::AlignCenter);
    auto* split = new QSplitter(Qt::Vertical);
    auto* top = new QWidget;
    auto* topLay = new QVBoxLayout(top);
    topLay->setContentsMargins(0, 0, 0, 0);
    topLay->addWidget(note_);
    topLay->addWidget(currents_, 1);
    split->addWidget(top);
    split->addWidget(spans_);
    lay->addWidget(split, 1);
    // Starts with both plots empty, untitled, on a y range of 0..1000.
    clear();
}

QCPGraph* LinePlots::currentsGraph(int i) const { return currents_->graph(i); }
QCPGraph* LinePlots::spansGraph(int i) const { return spans_->graph(i); }

void LinePlots::setTitles(const QString& currents, const QString& spans) {
    currentsTitle_->setText(currents);
    spansTitle_->setText(spans);
    currents_->replot();
    spans_->replot();
}

void LinePlots::setCurrentsNote(const QString& note) {
    note_->setText(note);
    note_->setVisible(!note.isEmpty());
}

// The true flag tells QCustomPlot the keys are already sorted, so points are expected in ascending
// air temperature.
void LinePlots::setCurrents(const std::vector<app::CurvePoint>& points, double designCurrent) {
    QVector<double> t, idd, imd, igab;
    for (const auto& p : points) {
        t.push_back(p.airTemp);
        idd.push_back(p.longTermCurrent);
        imd.push_back(p.maxCurrent);
        igab.push_back(p.clearanceCurrent);
    }
    currentsGraph(0)->setData(t, idd, true);
    currentsGraph(1)->setData(t, imd, true);
    // A current that nothing limits is not a point of the curve.
    currentsGraph(2)->data()->clear();
    // Only temperatures with a finite clearance limit get a point.
    for (qsizetype i = 0; i < t.size(); ++i)
        if (igab[i] < kNoLimit) currentsGraph(2)->addData(t[i], igab[i]);
    // The design current is a flat line across kTempFrom..kTempTo, and is absent when there are no
    // points.
    if (points.empty())
        currentsGraph(3)->data()->clear();
    else
        currentsGraph(3)->setData({kTempFrom, kTempTo}, {designCurrent, designCurrent}, true);
    fitCurrentsPlot();
    setCurrentsNote({});
    currents_->replot();
}

// spanData_ keeps the list for the tooltip and the x fit; both read span i at index i-1, so they
// match the points when s.span is the span's 1-based position.
void LinePlots::setSpans(const std::vector<app::SpanLimit>& spans) {
    spanData_ = spans;
    QVector<double> x, y, xr, yr, xd, yd;
    QStringList names;
    for (const auto& s : spans) {
        names << qs(s.supports);
        xd.push_back(s.span);
        yd.push_back(s.designCurrent);
        // A current that nothing limits is no point; a span in breach is red whatever its current.
        if (s.current >= kNoLimit) continue;
        (s.violates ? xr : x).push_back(s.span);
        (s.violates ? yr : y).push_back(s.current);
    }
    spansGraph(0)->setData(x, y, true);
    spansGraph(1)->setData(xr, yr, true);
    spansGraph(2)->setData(xd, yd, true);
    // Names change with the line, so the ticker gets them before the replot.
    static_cast<SpanTicker*>(spans_->xAxis->ticker().data())->names = names;
    fitSpansPlot();
    spans_->replot();
}

void LinePlots::fitCurrentsPlot() {
    fitCurrents(currents_);
    currents_->xAxis->setRange(kTempFrom, kTempTo);
}

void LinePlots::fitSpansPlot() {
    fitCurrents(spans_);
    // Half a step of margin on each side: 3 spans give 0.5..3.5, and an empty list gives 0.5..1.5.
    spans_->xAxis->setRange(0.5, double(std::max<std::size_t>(1, spanData_.size())) + 0.5);
}

void LinePlots::clear() {
    setTitles({}, {});
    setCurrents({}, 0);
    setSpans({});
    // Overrides the 0..1 that fitting empty data gives.
    currents_->yAxis->setRange(0, 1000);
    spans_->yAxis->setRange(0, 1000);
    currents_->replot();
    spans_->replot();
}

void LinePlots::spanToolTip(QMouseEvent* e) {
    // The nearest span within a few pixels tells its towers and current.
    const double key = spans_->xAxis->pixelToCoord(e->position().x());
    // Rounds the cursor to the nearest span number: x = 2.4 picks span 2, and anything outside
    // 1..size hides the tooltip.
    const long i = std::lround(key);
    if (i < 1 || i > long(spanData_.size())) {
        QToolTip::hideText();
        return;
    }
    const app::SpanLimit& s = spanData_[std::size_t(i - 1)];
    const double px = spans_->xAxis->coordToPixel(double(i)), py = spans_->yAxis->coordToPixel(s.current);
    // The cursor must be within 8 pixels of the span's point on both axes, otherwise the tooltip
    // is hidden.
    if (std::abs(px - e->position().x()) > 8 || std::abs(py - e->position().y()) > 8) {
        QToolTip::hideText();
        return;
    }
    // The current is shown with no decimals; clearanceLimited picks which limit it is named by.
    QString text =
        QStringLiteral("Пролет %1: %2 А (%3)")
            .arg(qs(s.supports))
            .arg(s.current, 0, 'f', 0)
            .arg(s.clearanceLimited ? QStringLiteral("по габариту") : QStringLiteral("длительно допустимый"));
    if (s.violates) text += QStringLiteral("\nнарушение при расчетных условиях");
    QToolTip::showText(e->globalPosition().toPoint(), text, spans_);
}

}  // namespace ui
