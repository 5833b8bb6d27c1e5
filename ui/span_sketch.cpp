/*
 * Paints a fixed drawing of one span: ground that falls from tower 1 to tower 2, two towers, a
 * conductor sagging between their tops, and dimension lines that name the base elevations, the
 * suspension heights and the span length. Every position is a fraction of the widget's rect, so
 * the drawing scales with the widget and shows no data of any span.
 */
#include "ui/span_sketch.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <utility>

namespace ui {

SpanSketch::SpanSketch(QWidget* parent) : QWidget(parent) {
    setObjectName("SpanSketch");
    setMinimumSize(300, 130);
}

namespace {

// A dimension line with arrows at both ends and its name beside it.
void dimension(QPainter& p, QPointF a, QPointF b, const QString& name, bool vertical, bool textLeft = false) {
    p.drawLine(a, b);
    // d is the unit direction from a to b stretched to 6 px, and n is half of d turned a quarter
    // turn, so each arrowhead wing runs 6 px back along the line and 3 px aside; for a=(0,0),
    // b=(0,100), d=(0,6), n=(-3,0) and the wings at a end at (-3,6) and (3,6). The max with 1.0
    // keeps a zero-length line from dividing by zero.
    const QPointF d = (b - a) / std::max(1.0, std::hypot(b.x() - a.x(), b.y() - a.y())) * 6;
    const QPointF n(-d.y() / 2, d.x() / 2);
    // At a the wings point along +d and at b along -d, so both heads open into the line.
    for (auto [tip, dir] : {std::pair{a, d}, std::pair{b, -d}}) {
        p.drawLine(tip, tip + dir + n);
        p.drawLine(tip, tip + dir - n);
    }
    const QPointF mid = (a + b) / 2;
    // A horizontal line's name sits centred in a 44×16 box just above the midpoint; a vertical
    // line's goes 3 px to its right, or 3 px to its left when textLeft, aligned toward the line.
    const QRectF box = !vertical  ? QRectF(mid.x() - 22, mid.y() - 18, 44, 16)
                       : textLeft ? QRectF(mid.x() - 47, mid.y() - 9, 44, 18)
                                  : QRectF(mid.x() + 3, mid.y() - 9, 44, 18);
    p.drawText(box, !vertical ? Qt::AlignCenter : (textLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, name);
}

}  // namespace

void SpanSketch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The margins leave room outside r for the span length line at r.top()-4 and the names beside
    // the towers.
    const QRectF r = QRectF(rect()).adjusted(50, 24, -52, -8);
    const QColor ink = palette().color(QPalette::WindowText);
    // Ground: tower 1 stands higher than tower 2.
    const double base1 = r.bottom() - 0.30 * r.height(), base2 = r.bottom() - 0.12 * r.height();
    const double x1 = r.left() + 0.12 * r.width(), x2 = r.right() - 0.06 * r.width();
    const double top1 = r.top() + 0.12 * r.height(), top2 = r.top() + 0.22 * r.height();
    QPainterPath ground;
    ground.moveTo(r.left() - 40, base1);
    ground.lineTo(x1, base1);
    // The control points pull the ground down toward r.bottom()+6 between the towers.
    ground.cubicTo((x1 + x2) / 2, r.bottom() + 6, (x1 + x2) / 2, base2 - 10, x2, base2);
    ground.lineTo(r.right() + 40, base2);
    p.setPen(QPen(QColor(0x8B, 0x5A, 0x2B), 2));
    p.drawPath(ground);
    // Towers and the sagging conductor.
    p.setPen(QPen(ink, 2));
    p.drawLine(QPointF(x1, base1), QPointF(x1, top1));
    p.drawLine(QPointF(x2, base2), QPointF(x2, top2));
    QPainterPath wire;
    wire.moveTo(x1, top1);
    wire.quadTo((x1 + x2) / 2, r.bottom() - 0.05 * r.height(), x2, top2);
    p.setPen(QPen(QColor(0, 0x50, 0xC0), 2));
    p.drawPath(wire);
    // The quantities of the fields.
    p.setPen(QPen(ink, 1));
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 0.9);
    p.setFont(f);
    dimension(p, {x1 + 8, base1}, {x1 + 8, top1}, QStringLiteral("hпр1"), true);
    dimension(p, {x2 + 8, base2}, {x2 + 8, top2}, QStringLiteral("hпр2"), true);
    dimension(p, {x1, r.top() - 4}, {x2, r.top() - 4}, QStringLiteral("Lпр"), false);
    p.setPen(QPen(ink, 1, Qt::DashLine));
    // The dashed line at r.bottom() is the level that Ноп1 and Ноп2 are measured up from.
    p.drawLine(QPointF(r.left() - 40, r.bottom()), QPointF(r.right() + 40, r.bottom()));
    p.setPen(QPen(ink, 1));
    dimension(p, {x1 - 10, r.bottom()}, {x1 - 10, base1}, QStringLiteral("Ноп1"), true, true);
    dimension(p, {x2 - 10, r.bottom()}, {x2 - 10, base2}, QStringLiteral("Ноп2"), true, true);
}

}  // namespace ui
