/*
 * Turns a span state into a drawing and keeps labels apart. computeAndDrawSpan computes the state,
 * then builds a SpanView whose x runs from the first support and whose y is zero at the foot of
 * the support on lower ground. The view holds conductor samples, the ground line, towers, the
 * chord and labelled arrows for the clearances, the sag and the obstacle. separateLabels moves
 * overlapping label boxes upward, in order.
 */
#include "engine/span_view.h"

#include <cmath>

#include "model/format.h"

namespace engine {

// The span's profile is cleaned first, which changes span. out is untouched when the initial
// stress is not determined. The view is replaced only when drawing is asked for, a view is given
// and a positive stress exists.
void computeAndDrawSpan(model::TySpan& span, int k, bool draw, double t, SpanState& out, SpanView* view) {
    cleanProfile(span);
    SpanCalc calc(span, designWeather(span));
    if (!calc.ready()) return;
    calc.compute(k, t, out);
    if (!draw || !view) return;
    const auto cat = calc.catenaryAt(t);
    if (!cat) return;
    const Catenary& c = *cat;
    const double L = c.L, half = c.s / 2;
    out.midClearance = clearanceAt(span, c, (L - c.s) / 2);
    const bool secondLower = span.H1 > span.H2;
    // With H1 = 105 and H2 = 100 the second support stands on lower ground, and its foot becomes y
    // = 0.
    const double yref = secondLower ? c.A + c.f2 - span.Hpr2 : c.A + c.f1 - span.Hpr1;
    const double lowerBase = secondLower ? span.H2 : span.H1;
    auto cy = [&](double x) { return conductorY(c.sigma, c.gamma, x) - yref; };
    auto gy = [&](double x) { return groundY(span, c, x) - yref; };
    SpanView v;
    for (int j = 0; j <= 100; ++j) {
        const double x = -half + j * L / 100;
        v.conductor.push_back({x + half, cy(x)});
    }
    const double foot1 = c.A + c.f1 - span.Hpr1 - yref, foot2 = c.A + c.f2 - span.Hpr2 - yref;
    v.ground.push_back({0, foot1});
    for (int i = 1; i <= 10 && span.Zem[i].X > 0.001f; ++i)
        v.ground.push_back({span.Zem[i].X, span.Zem[i].H - lowerBase});
    v.ground.push_back({L, foot2});
    v.tower1 = {{0, foot1}, {0, foot1 + span.Hpr1}};
    v.tower2 = {{L, foot2}, {L, foot2 + span.Hpr2}};
    v.chord = {{0, foot1 + span.Hpr1}, {L, foot2 + span.Hpr2}};
    auto arrow = [](Point from, Point to, double value) {
        Arrow a{from, to, model::fmt("%6.2f", value), {from.x, (from.y + to.y) / 2}};
        return a;
    };
    // minClearancePos counts from the first support; subtracting half puts it back in the catenary
    // frame.
    const double mx = out.minClearancePos - half;
    v.minClearance = arrow({out.minClearancePos, gy(mx)}, {out.minClearancePos, cy(mx)}, out.minClearance);
    const double xm = (L - c.s) / 2;
    v.sag = arrow({L / 2, cy(xm) + out.sagMid}, {L / 2, cy(xm)}, out.sagMid);
    v.midClearance = arrow({L / 2, gy(xm)}, {L / 2, cy(xm)}, out.midClearance);
    const auto& p = span.Prep[k];
    v.obstacleLabel = k;
    if (p.Lprep > 1e-4f) {
        // The box is L/50 wide, centred on the obstacle, and runs from the ground up by Hprep; it
        // is closed by repeating its first corner. L = 300 m gives 6 m.
        const double xo = p.Lprep - half, g = gy(xo), w = L / 50;
        v.obstacleBox = {{p.Lprep - w / 2, g},
                         {p.Lprep - w / 2, g + p.Hprep},
                         {p.Lprep + w / 2, g + p.Hprep},
                         {p.Lprep + w / 2, g},
                         {p.Lprep - w / 2, g}};
        v.obstacle = arrow({p.Lprep, g + p.Hprep}, {p.Lprep, cy(xo)}, out.obstacleClearance);
    }
    *view = std::move(v);
}

namespace {
// A label without a finite size and place takes no room and is not moved.
bool sized(const LabelBox& l) {
    return l.width > 0 && l.height > 0 && std::isfinite(l.width) && std::isfinite(l.height) &&
           std::isfinite(l.centre.x) && std::isfinite(l.centre.y);
}
// The boxes must overlap strictly on both axes; boxes that only touch do not count.
bool overlap(const LabelBox& a, const LabelBox& b) {
    return std::abs(a.centre.x - b.centre.x) < (a.width + b.width) / 2 &&
           std::abs(a.centre.y - b.centre.y) < (a.height + b.height) / 2;
}
// A label far smaller than the one it overlaps would climb for long; past this many lifts
// it stays where it got to.
constexpr int kMaxLabelLifts = 1000;
}  // namespace

// Each label is tested only against the labels before it, so the first never moves. Each overlap
// lifts it by its own height, and passes repeat until one lifts nothing. Two labels 10 high with
// one centre end 10 apart and touching, so the second stops there.
void separateLabels(std::vector<LabelBox>& labels) {
    for (std::size_t i = 1; i < labels.size(); ++i) {
        LabelBox& l = labels[i];
        if (!sized(l)) continue;
        for (int lifts = 0; lifts < kMaxLabelLifts;) {
            const int before = lifts;
            for (std::size_t j = 0; j < i && lifts < kMaxLabelLifts; ++j)
                if (sized(labels[j]) && overlap(l, labels[j])) {
                    l.centre.y += l.height;
                    ++lifts;
                }
            if (lifts == before) break;
        }
    }
}

}  // namespace engine
