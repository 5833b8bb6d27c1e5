/*
 * Draws a Chart with vector graphics inside a box on any QPainter, and builds the three charts the
 * documents print. Every size is given in pt and multiplied by u to reach device pixels. drawChart
 * works out the y ticks first, because their widest text sets the left margin (and the right one
 * when there is a second axis). It then works out the x ticks from the plot width that is left,
 * and paints in this order: grid, frame, ticks, axis labels, title, the clipped series, the value
 * labels after engine::separateLabels, and the legend. The builders add their series first and
 * only then call fitTo or currentsFromZero, because both read the points already added.
 */
#include "print/chart.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "print/fonts.h"

namespace print {

namespace {

// Sizes, pt.
constexpr double kTitleSize = 9, kTickSize = 7, kAxisSize = 8, kLabelSize = 7.5, kLegendSize = 7;
// Gaps, tick and arrow lengths and marker sizes, all in pt; each use multiplies them by u.
constexpr double kGap = 4, kTickLength = 3, kArrowHead = 5, kMarker = 5, kDisc = 3;

// A step of 1, 2 or 5 times a power of ten giving about target ticks over span.
double niceStep(double span, double target) {
    // The negated tests also catch NaN, which falls back to a step of 1.
    if (!(span > 0) || !(target > 0)) return 1;
    const double raw = span / target;
    // mag is the power of ten at or below raw, so n lies in [1, 10). Example: span 70 with target
    // 4 gives raw 17.5, mag 10 and n 1.75, which rounds up to a step of 20.
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    const double n = raw / mag;
    return (n <= 1 ? 1 : n <= 2 ? 2 : n <= 5 ? 5 : 10) * mag;
}

// Gives the multiples of step from lo to hi with both ends included. The 1e-9 tolerances keep an
// end tick that rounding would push just outside. The 1000 cap bounds the loop. Example: lo 0.5,
// hi 3.5 and step 1 give 1, 2, 3.
std::vector<double> ticksOf(double lo, double hi, double step) {
    std::vector<double> out;
    if (!(step > 0) || !(hi >= lo)) return out;
    for (double t = std::ceil(lo / step - 1e-9) * step; t <= hi + step * 1e-9 && out.size() < 1000; t += step)
        out.push_back(std::abs(t) < step * 1e-9 ? 0.0 : t);
    return out;
}

QString tickText(double v, double step) {
    // Step 0.2 gives ceil(0.699), which is 1 decimal, and step 0.05 gives 2. The 1e-9 stops step
    // 0.1 from rounding up to 2 decimals.
    const int decimals = step >= 1 ? 0 : int(std::ceil(-std::log10(step) - 1e-9));
    QString s = QString::number(v, 'f', decimals);
    // A small negative value printed with no decimals reads "-0".
    return s == "-0" ? QStringLiteral("0") : s;
}

// A whole step for named x ticks: 1, 2, 5, 10, 20, … x units, at least minUnits.
double wholeStep(double minUnits) {
    // Tries 1, 2, 5, 10, 20, 50 and so on, returning the first at least minUnits, so named ticks
    // always land on whole x. Example: 1.1 units gives 2. Past 1e6 it returns the next candidate
    // regardless.
    for (double mag = 1;; mag *= 10)
        for (double m : {1.0, 2.0, 5.0})
            if (m * mag >= minUnits || mag > 1e6) return m * mag;
}

// u is the unit direction from 'from' to tip and n is its normal. The head's base sits length back
// from the tip, width across, so the head points away from 'from'. A zero-length direction gives
// an empty polygon, which draws nothing.
QPolygonF arrowHead(QPointF tip, QPointF from, double length, double width) {
    const QPointF d = tip - from;
    const double len = std::hypot(d.x(), d.y());
    if (len <= 0) return {};
    const QPointF u = d / len, n(-u.y(), u.x());
    const QPointF base = tip - u * length;
    return QPolygonF({tip, base + n * (width / 2), base - n * (width / 2)});
}

// Disc is filled with the series colour. Every other shape is filled white and outlined with
// whatever pen the caller has set. size is the full width, r half of it. The triangle's apex is r
// above the point and its base 0.8·r below.
void drawMarker(QPainter& p, Series::Marker m, QPointF at, double size, const QColor& c) {
    const double r = size / 2;
    switch (m) {
        case Series::Marker::None:
            return;
        case Series::Marker::Disc:
            p.setBrush(c);
            p.drawEllipse(at, r, r);
            return;
        case Series::Marker::Circle:
            p.setBrush(Qt::white);
            p.drawEllipse(at, r, r);
            return;
        case Series::Marker::Square:
            p.setBrush(Qt::white);
            p.drawRect(QRectF(at.x() - r, at.y() - r, size, size));
            return;
        case Series::Marker::Triangle:
            p.setBrush(Qt::white);
            p.drawPolygon(QPolygonF({at + QPointF(0, -r), at + QPointF(r, r * 0.8), at + QPointF(-r, r * 0.8)}));
            return;
    }
}

}  // namespace

void drawChart(QPainter& p, const QRectF& box, const Chart& c, double u) {
    // Every exit, the early return included, goes through restore, so the caller's painter state
    // is left as it was.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QFont titleFont = sansFont(kTitleSize, true), tickFont = sansFont(kTickSize), axisFont = sansFont(kAxisSize),
                labelFont = sansFont(kLabelSize), legendFont = sansFont(kLegendSize);
    // The metrics are bound to the device, so every width and height is in the same pixels as the
    // u-scaled geometry.
    const QFontMetricsF tickFm(tickFont, p.device()), axisFm(axisFont, p.device()), labelFm(labelFont, p.device()),
        legendFm(legendFont, p.device());

    // The title over the whole width, wrapped.
    p.setFont(titleFont);
    // The title is measured with the same flags it is later drawn with, within at most a third of
    // the box height, so the room reserved matches what is painted.
    const QRectF titleBox = p.boundingRect(QRectF(box.left(), box.top(), box.width(), box.height() / 3),
                                           Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, c.title);
    const double titleH = c.title.isEmpty() ? 0 : titleBox.height() + kGap * u;

    // The y ticks decide the room on the left (and on the right with a second axis).
    const double ySpan = c.yMax - c.yMin, xSpan = c.xMax - c.xMin;
    // The target is about one y tick per 40 pt of height below the title, at least 2. Example: 400
    // pt over a span of 250 gives a target of 10, a raw 25 and a step of 50.
    const double yStepGuess = niceStep(ySpan, std::max(2.0, (box.height() - titleH) / (40 * u)));
    const std::vector<double> yTicks = ticksOf(c.yMin, c.yMax, yStepGuess);
    double yTickW = 0;
    // The same yStepGuess is reused for the drawn labels, so the text measured here is exactly the
    // text drawn.
    for (double t : yTicks) yTickW = std::max(yTickW, tickFm.horizontalAdvance(tickText(t, yStepGuess)));
    // The left margin holds the rotated y label (one axis-font line), the widest tick text, a gap
    // and the tick.
    const double left =
        box.left() + (c.yLabel.isEmpty() ? 0 : axisFm.height() + kGap * u) + yTickW + (kGap + kTickLength) * u;
    // With a second axis the right margin mirrors the tick room; otherwise it is just two gaps.
    const double right = box.right() - (c.rightAxis ? yTickW + (kGap + kTickLength) * u : kGap * 2 * u);
    // Below the plot come the tick length, a gap, a row of tick text and, when there is an x
    // label, its row.
    const double bottom = box.bottom() - tickFm.height() - (c.xLabel.isEmpty() ? 0 : axisFm.height() + kGap * u) -
                          (kGap + kTickLength) * u;
    const QRectF plot(QPointF(left, box.top() + titleH), QPointF(right, bottom));
    // Nothing is drawn when the box leaves no plot or a range is empty or NaN; this also keeps X
    // and Y from dividing by zero.
    if (plot.width() <= 0 || plot.height() <= 0 || !(xSpan > 0) || !(ySpan > 0)) {
        p.restore();
        return;
    }
    auto X = [&](double x) { return plot.left() + (x - c.xMin) / xSpan * plot.width(); };
    // Y counts from plot.bottom() upward, so larger values sit higher on the page.
    auto Y = [&](double y) { return plot.bottom() - (y - c.yMin) / ySpan * plot.height(); };
    auto at = [&](QPointF q) { return QPointF(X(q.x()), Y(q.y())); };

    // The x ticks: whole named ones spaced so their names do not meet, or numbers.
    double xStep = c.xStep;
    if (!c.xNames.isEmpty()) {
        double nameW = 0;
        for (const auto& n : c.xNames) nameW = std::max(nameW, tickFm.horizontalAdvance(n));
        // The widest name plus a gap, in pixels, is divided by pixels per x unit to get the units
        // one name needs. Example: 44 px at 40 px per unit needs 1.1, so wholeStep gives 2 and
        // every other span is named.
        xStep = wholeStep((nameW + kGap * u) / (plot.width() / xSpan));
    } else if (!(xStep > 0)) {
        // The fixed c.xStep wins when positive; otherwise the target is about one tick per 60 pt.
        xStep = niceStep(xSpan, std::max(2.0, plot.width() / (60 * u)));
    }
    const std::vector<double> xTicks = ticksOf(c.xMin, c.xMax, xStep);
    // A named tick shows xNames[i-1] for whole x = i (1-based). A tick off a whole number by more
    // than 1e-6, or outside the list, shows nothing.
    auto xText = [&](double t) -> QString {
        if (c.xNames.isEmpty()) return tickText(t, xStep);
        const long i = std::lround(t);
        return std::abs(t - double(i)) < 1e-6 && i >= 1 && i <= c.xNames.size() ? c.xNames[qsizetype(i - 1)]
                                                                                : QString();
    };

    // Grid, frame and ticks.
    p.setPen(QPen(QColor(0xdd, 0xdd, 0xdd), 0.5 * u));
    for (double t : xTicks) p.drawLine(QPointF(X(t), plot.top()), QPointF(X(t), plot.bottom()));
    for (double t : yTicks) p.drawLine(QPointF(plot.left(), Y(t)), QPointF(plot.right(), Y(t)));
    p.setPen(QPen(Qt::black, 0.7 * u));
    p.setBrush(Qt::NoBrush);
    p.drawRect(plot);
    p.setFont(tickFont);
    for (double t : xTicks) {
        const double x = X(t);
        p.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + kTickLength * u));
        const QString s = xText(t);
        const double w = tickFm.horizontalAdvance(s);
        // The text is centred under its tick, with its top 1 pt below the tick's end.
        p.drawText(QPointF(x - w / 2, plot.bottom() + (kTickLength + 1) * u + tickFm.ascent()), s);
    }
    for (double t : yTicks) {
        const double y = Y(t);
        const QString s = tickText(t, yStepGuess);
        const double w = tickFm.horizontalAdvance(s);
        // Putting the baseline at y + (ascent − descent)/2 centres the text's ink on the tick
        // line.
        const double base = y + (tickFm.ascent() - tickFm.descent()) / 2;
        p.drawLine(QPointF(plot.left() - kTickLength * u, y), QPointF(plot.left(), y));
        // The text is right-aligned so it ends 1 pt before the tick.
        p.drawText(QPointF(plot.left() - (kTickLength + 1) * u - w, base), s);
        if (c.rightAxis) {
            p.drawLine(QPointF(plot.right(), y), QPointF(plot.right() + kTickLength * u, y));
            p.drawText(QPointF(plot.right() + (kTickLength + 1) * u, base), s);
        }
    }
    p.setFont(axisFont);
    if (!c.xLabel.isEmpty())
        p.drawText(QRectF(plot.left(), box.bottom() - axisFm.height(), plot.width(), axisFm.height()),
                   Qt::AlignHCenter | Qt::AlignBottom, c.xLabel);
    if (!c.yLabel.isEmpty()) {
        p.save();
        // After rotate(-90) local x runs up the page and local y to the right. The rectangle is
        // centred on the plot's middle and starts at box.left(), inside the margin reserved for
        // it.
        p.translate(box.left(), plot.center().y());
        p.rotate(-90);
        p.drawText(QRectF(-plot.height() / 2, 0, plot.height(), axisFm.height()), Qt::AlignHCenter | Qt::AlignTop,
                   c.yLabel);
        p.restore();
    }
    if (!c.title.isEmpty()) {
        p.setFont(titleFont);
        p.drawText(titleBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, c.title);
    }

    // The series, inside the plot.
    p.save();
    // The clip keeps lines that pass beyond the ranges out of the margins. The inner restore drops
    // it before the value labels and the legend.
    p.setClipRect(plot);
    for (const Series& s : c.series) {
        if (s.points.empty()) continue;
        QPen pen(s.colour, s.width * u, s.style);
        // Flat caps end each stroke exactly at its end points.
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        switch (s.kind) {
            case Series::Kind::Line: {
                QPolygonF line;
                for (const auto& q : s.points) line << at(q);
                p.drawPolyline(line);
                break;
            }
            case Series::Kind::Steps: {
                QPolygonF line;
                // Each point becomes a level from x − 0.5 to x + 0.5, so neighbours join with a
                // vertical step halfway. Example: (1,200) and (2,300) give (0.5,200), (1.5,200),
                // (1.5,300), (2.5,300).
                for (const auto& q : s.points) line << at({q.x() - 0.5, q.y()}) << at({q.x() + 0.5, q.y()});
                p.drawPolyline(line);
                break;
            }
            case Series::Kind::Arrow: {
                // Only the first two points make the shaft and heads; the markers below still go
                // at every point.
                if (s.points.size() < 2) break;
                const QPointF a = at(s.points[0]), b = at(s.points[1]);
                p.drawLine(a, b);
                p.setBrush(s.colour);
                // The heads get a thin outline in the same colour over their solid fill;
                // arrowHead(a, b) puts the head at a, pointing away from b.
                p.setPen(QPen(s.colour, 0.3 * u));
                p.drawPolygon(arrowHead(a, b, kArrowHead * u, kArrowHead * 0.8 * u));
                p.drawPolygon(arrowHead(b, a, kArrowHead * u, kArrowHead * 0.8 * u));
                break;
            }
            case Series::Kind::Points:
                break;
        }
        // Markers use a fixed 0.8 pt pen, not the series width. A Disc uses the smaller kDisc
        // size.
        if (s.marker != Series::Marker::None) {
            p.setPen(QPen(s.colour, 0.8 * u));
            const double size = (s.marker == Series::Marker::Disc ? kDisc : kMarker) * u;
            for (const auto& q : s.points) drawMarker(p, s.marker, at(q), size, s.colour);
        }
    }
    p.restore();

    // Value labels: moved apart as the span view on screen moves them (in the chart's units),
    // then kept whole inside the plot.
    if (!c.labels.empty()) {
        // perX and perY are chart units per pixel. The label boxes are sized in pixels and handed
        // over in chart units, then turned back after separating. Example: 100 m over 500 px gives
        // 0.2 m/px, so a 66 px wide box is 13.2 m.
        const double perX = xSpan / plot.width(), perY = ySpan / plot.height();
        const double padX = 3 * u, padY = 1 * u;
        std::vector<engine::LabelBox> boxes;
        for (const auto& l : c.labels)
            boxes.push_back({{l.at.x(), l.at.y()},
                             (labelFm.horizontalAdvance(l.text) + 2 * padX) * perX,
                             (labelFm.height() + 2 * padY) * perY});
        // Afterwards the loop pairs boxes[i] with c.labels[i] by index.
        engine::separateLabels(boxes);
        p.setFont(labelFont);
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const QSizeF size(boxes[i].width / perX, boxes[i].height / perY);
            QRectF r(at({boxes[i].centre.x, boxes[i].centre.y}) - QPointF(size.width() / 2, size.height() / 2), size);
            // The max() keeps the clamp bounds ordered when a label is wider than the plot; such a
            // label is pinned to the left edge (or, vertically, to the top). The labels are no
            // longer clipped, so this clamp is what keeps them inside.
            r.moveLeft(std::clamp(r.left(), plot.left(), std::max(plot.left(), plot.right() - r.width())));
            r.moveTop(std::clamp(r.top(), plot.top(), std::max(plot.top(), plot.bottom() - r.height())));
            p.setPen(QPen(Qt::gray, 0.5 * u));
            p.setBrush(Qt::white);
            p.drawRect(r);
            p.setPen(Qt::black);
            p.drawText(r, Qt::AlignCenter, c.labels[i].text);
        }
    }

    // The legend in its corner.
    std::vector<const Series*> named;
    for (const Series& s : c.series)
        if (!s.name.isEmpty()) named.push_back(&s);
    // c.legend is a set of alignment flags; no flags means no legend.
    if (c.legend && !named.empty()) {
        const double sample = 16 * u, rowH = legendFm.height() + 1 * u;
        double textW = 0;
        for (const Series* s : named) textW = std::max(textW, legendFm.horizontalAdvance(s->name));
        // The width is a 16 pt line sample, the widest name and four gaps (one at the left, two
        // between sample and text, one at the right). The height is one row per name plus a gap
        // above and below.
        const QSizeF size(sample + textW + 4 * kGap * u, rowH * double(named.size()) + 2 * kGap * u);
        // A legend without AlignLeft goes to the right, and one without AlignTop to the bottom.
        const double x = c.legend & Qt::AlignLeft ? plot.left() + kGap * u : plot.right() - kGap * u - size.width();
        const double y = c.legend & Qt::AlignTop ? plot.top() + kGap * u : plot.bottom() - kGap * u - size.height();
        const QRectF r(QPointF(x, y), size);
        p.setPen(QPen(Qt::gray, 0.5 * u));
        p.setBrush(QColor(255, 255, 255, 230));
        p.drawRect(r);
        p.setFont(legendFont);
        for (std::size_t i = 0; i < named.size(); ++i) {
            const Series& s = *named[i];
            const double rowY = r.top() + kGap * u + rowH * double(i) + rowH / 2;
            const QPointF a(r.left() + kGap * u, rowY), b = a + QPointF(sample, 0);
            // A Points series shows only its marker, with no line sample.
            if (s.kind != Series::Kind::Points) {
                p.setPen(QPen(s.colour, s.width * u, s.style));
                p.drawLine(a, b);
            }
            if (s.marker != Series::Marker::None) {
                p.setPen(QPen(s.colour, 0.8 * u));
                drawMarker(p, s.marker, (a + b) / 2, (s.marker == Series::Marker::Disc ? kDisc : kMarker) * u,
                           s.colour);
            }
            p.setPen(Qt::black);
            // The name starts two gaps after the sample, centred on the row the same way as the y
            // ticks.
            p.drawText(QPointF(b.x() + 2 * kGap * u, rowY + (legendFm.ascent() - legendFm.descent()) / 2), s.name);
        }
    }
    p.restore();
}

namespace {

std::vector<QPointF> qpoints(const std::vector<engine::Point>& pts) {
    std::vector<QPointF> out;
    out.reserve(pts.size());
    for (const auto& q : pts) out.emplace_back(q.x, q.y);
    return out;
}

// The result is a Line with no marker and no name, so it never appears in a legend.
Series line(const std::vector<engine::Point>& pts, QColor colour, double width, Qt::PenStyle style = Qt::SolidLine) {
    Series s;
    s.points = qpoints(pts);
    s.colour = colour;
    s.width = width;
    s.style = style;
    return s;
}

// The smallest box holding every point, widened about its centre.
void fitTo(Chart& c, double growX, double growY) {
    // The sentinels stay crossed when there is no point at all, and then the ranges keep their
    // defaults.
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    for (const auto& s : c.series)
        for (const auto& q : s.points) {
            x0 = std::min(x0, q.x());
            x1 = std::max(x1, q.x());
            y0 = std::min(y0, q.y());
            y1 = std::max(y1, q.y());
        }
    if (x0 > x1) return;
    // A flat extent is widened to one unit so neither span is zero. Example: x from 0 to 100 with
    // grow 1.06 gives centre 50, half 53, and a range of −3 to 103.
    if (x1 - x0 < 1e-9) x1 = x0 + 1;
    if (y1 - y0 < 1e-9) y1 = y0 + 1;
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hx = (x1 - x0) / 2 * growX, hy = (y1 - y0) / 2 * growY;
    c.xMin = cx - hx;
    c.xMax = cx + hx;
    c.yMin = cy - hy;
    c.yMax = cy + hy;
}

// Currents from 0, with room above the largest.
void currentsFromZero(Chart& c) {
    // Starting at 0 means no points, or only negative ones, still gives a range of 0 to 1.
    // Example: a top of 850 gives a yMax of 935.
    double top = 0;
    for (const auto& s : c.series)
        for (const auto& q : s.points) top = std::max(top, q.y());
    c.yMin = 0;
    c.yMax = std::max(1.0, top * 1.1);
}

}  // namespace

Chart spanViewChart(const engine::SpanView& v, const QString& title) {
    Chart c;
    c.title = title;
    c.xLabel = QString::fromUtf8(kDistanceAxis);
    c.yLabel = QString::fromUtf8(kHeightAxis);
    c.rightAxis = true;
    // With no conductor the chart keeps its titles but has no series.
    if (v.conductor.empty()) return c;
    // The series are painted in this order, each over the ones before; the arrows are added last.
    c.series.push_back(line(v.conductor, Qt::black, 1.2));
    c.series.push_back(line(v.ground, kGroundGreen, 1.2));
    c.series.push_back(line(v.tower1, Qt::blue, 2.2));
    c.series.push_back(line(v.tower2, Qt::blue, 2.2));
    c.series.push_back(line(v.obstacleBox, kMaroon, 1.2));
    c.series.push_back(line(v.chord, Qt::black, 0.7, Qt::DashLine));
    // Each arrow is a two-point Arrow series. Its label sits at labelPos with the metre unit
    // appended. A label that is blank after trimming adds no value label, but the arrow is still
    // drawn.
    auto arrow = [&](const engine::Arrow& a) {
        Series s = line({a.from, a.to}, kArrowRed, 0.9);
        s.kind = Series::Kind::Arrow;
        c.series.push_back(s);
        const QString text = QString::fromStdString(a.label).trimmed();
        if (!text.isEmpty()) c.labels.push_back({{a.labelPos.x, a.labelPos.y}, text + QString::fromUtf8(kMetres)});
    };
    // In the order the labels give way to one another on screen.
    arrow(v.minClearance);
    arrow(v.sag);
    arrow(v.midClearance);
    if (v.obstacle) arrow(*v.obstacle);
    // The ranges cover every series point, arrow ends included, but not the label positions.
    fitTo(c, 1.06, 1.15);
    return c;
}

// The x range and a tick step of 5 are fixed, and the legend sits at the bottom left.
Chart currentsChart(const std::vector<app::CurvePoint>& points, double designCurrent, const QString& title) {
    Chart c;
    c.title = title;
    c.xLabel = QString::fromUtf8(kAirTempAxis);
    c.yLabel = QString::fromUtf8(kCurrentAxis);
    c.xMin = kTempFrom;
    c.xMax = kTempTo;
    c.xStep = 5;
    c.legend = Qt::AlignBottom | Qt::AlignLeft;
    Series idd, imd, igab, design;
    idd.colour = kLongTermColour;
    idd.width = 1.4;
    idd.marker = Series::Marker::Circle;
    idd.name = QString::fromUtf8(kLongTermName);
    // imd and igab copy idd and override only colour, marker and name, so all three share width
    // 1.4 and the Line kind.
    imd = idd;
    imd.colour = kMaximumColour;
    imd.marker = Series::Marker::Square;
    imd.name = QString::fromUtf8(kMaximumName);
    igab = idd;
    igab.colour = kClearanceColour;
    igab.marker = Series::Marker::Triangle;
    igab.name = QString::fromUtf8(kClearanceName);
    design.colour = kDesignColour;
    design.style = Qt::DashLine;
    design.name = QString::fromUtf8(kDesignName);
    for (const auto& q : points) {
        idd.points.emplace_back(q.airTemp, q.longTermCurrent);
        imd.points.emplace_back(q.airTemp, q.maxCurrent);
        // A current that nothing limits is not a point of the curve.
        if (q.clearanceCurrent < kNoLimit) igab.points.emplace_back(q.airTemp, q.clearanceCurrent);
    }
    // The design current is a flat two-point line across the whole temperature range, added only
    // when there is a curve.
    if (!points.empty()) design.points = {{kTempFrom, designCurrent}, {kTempTo, designCurrent}};
    // This order sets both the drawing order and the order of the legend rows.
    c.series = {idd, imd, igab, design};
    currentsFromZero(c);
    return c;
}

// Names are appended in span order, so the name under whole x = i is that of the i-th span, while
// each point is placed at s.span.
Chart spansChart(const std::vector<app::SpanLimit>& spans, const QString& title) {
    Chart c;
    c.title = title;
    c.xLabel = QString::fromUtf8(kSpanAxis);
    c.yLabel = QString::fromUtf8(kCurrentAxis);
    c.legend = Qt::AlignBottom | Qt::AlignRight;
    Series within, broken, design;
    within.kind = broken.kind = Series::Kind::Points;
    within.marker = broken.marker = Series::Marker::Disc;
    within.colour = kLongTermColour;
    within.name = QString::fromUtf8(kSpanLimitName);
    broken.colour = kViolationColour;
    broken.name = QString::fromUtf8(kSpanViolationName);
    design.kind = Series::Kind::Steps;
    design.colour = kDesignColour;
    design.style = Qt::DashLine;
    design.name = QString::fromUtf8(kDesignName);
    for (const auto& s : spans) {
        c.xNames << QString::fromStdString(s.supports);
        // The design Steps series gets a level for every span, including spans whose current is
        // unlimited.
        design.points.emplace_back(s.span, s.designCurrent);
        // A current that nothing limits is no point; a span in breach is red whatever its current.
        if (s.current >= kNoLimit) continue;
        (s.violates ? broken : within).points.emplace_back(s.span, s.current);
    }
    c.series = {within, broken, design};
    c.xMin = 0.5;
    // The half-unit margins let each span's ±0.5 design step fill its own slot. Example: 3 spans
    // give 0.5 to 3.5. With no spans the range is still 0.5 to 1.5.
    c.xMax = double(std::max<std::size_t>(1, spans.size())) + 0.5;
    currentsFromZero(c);
    return c;
}

}  // namespace print
