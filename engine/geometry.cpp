/*
 * Works out where a conductor hangs in one span and how far it clears the ground and obstacles,
 * and turns that into data the window draws. SpanCalc sets up the loads and a StateChange from the
 * span's reference state once; catenaryAt then solves a stress for a temperature and builds a
 * Catenary from it. compute reads the state, sag and clearances from that catenary, using groundY
 * to place the profile in the catenary frame. computeAndDrawSpan repeats the catenary to build a
 * SpanView. SpanCalc keeps a reference to the span, so the span must outlive it.
 */
#include "engine/geometry.h"

#include <algorithm>
#include <cmath>

#include "engine/error.h"
#include "engine/tables.h"
#include "model/format.h"

namespace engine {

// A = σ/γ is the catenary parameter and lowestPoint places the lowest point. Each support's height
// above it is then A(cosh(d/A) − 1), with d = s/2 or s2/2 as the horizontal distance. Overflowing
// cosh, as with a very small A, raises EngineError.
Catenary Catenary::of(double sigma, double gamma, double L, double dh) {
    Catenary c;
    c.sigma = sigma;
    c.gamma = gamma;
    c.L = L;
    c.A = sigma / gamma;
    const LowestPoint lp = lowestPoint(gamma, sigma, L, dh);
    c.s = lp.s;
    c.s2 = lp.s2;
    c.f1 = finiteOr(c.A * (std::cosh(c.s / (2 * c.A)) - 1), "suspension height above the lowest point");
    c.f2 = finiteOr(c.A * (std::cosh(c.s2 / (2 * c.A)) - 1), "suspension height above the lowest point");
    return c;
}

double conductorY(double sigma, double gamma, double x) { return (sigma / gamma) * std::cosh(x * gamma / sigma); }

// The chord term is linear in x. At x = −s/2 it gives f1 + A, the first suspension point, and at x
// = L − s/2 it gives f2 + A. The result is the vertical distance of the conductor below the
// straight line between the supports.
double sagAt(double sigma, double gamma, double f2, double f1, double s, double L, double x) {
    const double A = sigma / gamma;
    return f1 + A + ((2 * x + s) / (2 * L)) * (f2 - f1) - A * std::cosh(x / A);
}

// Profile heights are taken relative to the first tower's ground H1 and hung from the first
// tower's foot. The walk stops at a distance not above 0.001 m, or once the last point taken lies
// past x. Only when no point reaches x does the second tower's foot join. With no profile point
// and x not past the first foot, that foot's height is returned.
double groundY(const model::TySpan& span, const Catenary& c, double x) {
    const double x0 = -c.s / 2;
    const double base = c.A + c.f1 - span.Hpr1;  // foot of the first tower
    Point prev{x0, base}, last{x0, base};
    int taken = 1;
    bool exhausted = true;
    for (int i = 1; i <= 10; ++i) {
        const auto& p = span.Zem[i];
        if (!(p.X > 0.001f)) break;
        if (!(last.x < x + 0.001)) {
            exhausted = false;
            break;
        }
        prev = last;
        last = {x0 + p.X, base - span.H1 + p.H};
        ++taken;
    }
    if (exhausted && x > last.x) {
        prev = last;
        last = {c.L - c.s / 2, c.A + c.f2 - span.Hpr2};
        ++taken;
    }
    if (taken == 1) return base;
    return interpolate(prev.x, prev.y, last.x, last.y, x);
}

double clearanceAt(const model::TySpan& span, const Catenary& c, double x) {
    return conductorY(c.sigma, c.gamma, x) - groundY(span, c, x);
}

// Uses the profile's own frame: distances from the first support and absolute heights. For
// example, with L = 300 and points (100, 104), (200, 108), the second point is the first at or
// past 150, so the value comes from that segment.
double groundElevationMid(const model::TySpan& span) {
    const double L = span.Lpr, H1 = span.H1, H2 = span.H2;
    // An empty profile, where the first distance is below 0.01, gives the mean of the two support
    // elevations.
    if (span.Zem[1].X < 0.01f) return (H1 + H2) / 2;
    double px = 0, py = H1;
    for (int i = 1; i <= 10; ++i) {
        const auto& p = span.Zem[i];
        if (p.X <= 0.01f) break;
        if (p.X >= L / 2) return interpolate(px, py, p.X, p.H, L / 2);
        px = p.X;
        py = p.H;
    }
    // No point reaches mid-span, so the last point is joined to the second support.
    return interpolate(px, py, L, H2, L / 2);
}

namespace {
int voltageRow(const model::TyLine& line) { return model::shownUIndex(line.UIndex); }
}  // namespace

// Types 0..7 share column 0 of GabLines; types 8..14 take columns 0..6 of GabObjects, so type 10
// reads column 2. Any other type raises.
double permissibleObstacleClearance(const model::TyLine& line, const model::TySpan& span, int k,
                                    const CalcContext& ctx) {
    const auto& t = ctx.tables();
    const int T = span.Prep[k].TPrp;
    const auto v = std::size_t(voltageRow(line));
    if (T >= 0 && T <= 7) return t.GabLines[v][0];
    if (T >= 8 && T <= 14) return t.GabObjects[v][std::size_t(T - 8)];
    throw EngineError("obstacle " + std::to_string(k) + " has the unknown type " + std::to_string(T));
}

double permissibleGroundClearance(const model::TyLine& line, const model::TySpan& span, const CalcContext& ctx) {
    // The range check comes before the index, so an unknown terrain type never reads outside the
    // row.
    if (span.TM < 0 || span.TM > 3) throw EngineError("terrain type " + std::to_string(span.TM) + " is unknown");
    return ctx.tables().GabGround[std::size_t(voltageRow(line))][std::size_t(span.TM)];
}

double suspensionDh(const model::TySpan& span) {
    return (double(span.H1) + double(span.Hpr1)) - (double(span.H2) + double(span.Hpr2));
}

// When the stress is undetermined, this returns before anything is set: ready_ stays false and
// change_ stays empty.
SpanCalc::SpanCalc(const model::TySpan& span) : span_(span) {
    if (!initialStressDetermined(span)) return;
    L_ = span.Lpr;
    dh_ = suspensionDh(span);
    // gamma_ is the design load (ice Bgv of density Gamma, wind Vv). gamma0_, together with Si and
    // Tv, fixes the reference state of the state equation.
    gamma_ = specificLoad(span.Pr, span.Bgv, span.Gamma, span.Vv, L_);
    gamma0_ = specificLoad(span.Pr, span.Bg, kIceDensityOfReference, span.V, L_);
    iced_ = span.Bgv > 0.001f && span.Gamma > 0.001f;
    change_.emplace(span.Pr, span.Si, gamma0_, span.Tv, L_, dh_);
    ready_ = true;
}

std::optional<Catenary> SpanCalc::catenaryAt(double t) const {
    // With ice the conductor is at the design air temperature whatever the current.
    const double temp = iced_ ? double(span_.Tvv) : t;
    // catenaryAt does not check ready_ itself; compute and computeAndDrawSpan check it first. The
    // test below also rejects a NaN stress.
    const double sigma = change_->solve(gamma_, temp);
    // Far past any real temperature the state equation may give no positive stress: there
    // is no catenary to compute.
    if (!(sigma > 0)) return std::nullopt;
    return Catenary::of(sigma, gamma_, L_, dh_);
}

void SpanCalc::compute(int k, double t, SpanState& out, bool withMinClearance, bool withMinPos) const {
    if (!ready_) return;
    const auto cat = catenaryAt(t);
    if (!cat) return;
    const Catenary& c = *cat;
    const double F = loadSection(span_.Pr);
    out.stress = c.sigma;
    out.supportHeight1 = c.f1;
    out.supportHeight2 = c.f2;
    // At height f above the lowest point the stress is σ + γ·f, so the higher support carries the
    // larger tension.
    out.maxTension = F * std::max(c.sigma + c.gamma * c.f1, c.sigma + c.gamma * c.f2);
    // Halfway between −s/2 and L − s/2 is (L − s)/2.
    out.sagMid = sagAt(c.sigma, c.gamma, c.f2, c.f1, c.s, c.L, (c.L - c.s) / 2);
    if (withMinClearance) {
        // A clearance is recorded only if it is below Hpr1. If none is, the results are Hpr1 at
        // position 0.
        double minC = span_.Hpr1, minPos = 0;
        for (int j = 0; j <= 100; ++j) {
            // The scan takes 101 points from support to support; with L = 300, j = 50 lies 150 m
            // from the first support.
            const double x = -c.s / 2 + j * c.L / 100;
            const double cl = conductorY(c.sigma, c.gamma, x) - groundY(span_, c, x);
            if (cl < minC) {
                minC = cl;
                minPos = x + c.s / 2;
            }
        }
        out.minClearance = finiteOr(minC, "minimum clearance");
        if (withMinPos) out.minClearancePos = minPos;
    }
    const auto& p = span_.Prep[k];
    // The obstacle's distance is shifted by s/2 into catenary x. Its height is subtracted from the
    // ground clearance there, and k is not range-checked.
    out.obstacleClearance = finiteOr(clearanceAt(span_, c, p.Lprep - c.s / 2) - p.Hprep, "obstacle clearance");
}

void cleanProfile(model::TySpan& span) {
    // Slots 1 and 10 are untouched. Zeroing makes groundY's 0.001 cut-off end the profile where
    // groundElevationMid's 0.01 cut-off does.
    for (int i = 2; i <= 9; ++i)
        if (span.Zem[i].X < 0.01f) span.Zem[i].X = 0;
}

void computeSpanState(model::TySpan& span, int k, double t, SpanState& out) {
    cleanProfile(span);
    SpanCalc(span).compute(k, t, out);
}

// The profile is not cleaned here, and minClearancePos keeps its earlier value.
void computeSpanStateFirstObstacle(const model::TySpan& span, double t, SpanState& out) {
    SpanCalc(span).compute(1, t, out, true, false);
}

// An early return leaves *view untouched, and midClearance is filled only on this path. catenaryAt
// with the same t gives the catenary compute used.
void computeAndDrawSpan(model::TySpan& span, int k, bool draw, double t, SpanState& out, SpanView* view) {
    cleanProfile(span);
    SpanCalc calc(span);
    if (!calc.ready()) return;
    calc.compute(k, t, out);
    if (!draw || !view) return;
    const auto cat = calc.catenaryAt(t);
    if (!cat) return;
    const Catenary& c = *cat;
    const double L = c.L, half = c.s / 2;
    out.midClearance = clearanceAt(span, c, (L - c.s) / 2);
    const bool secondLower = span.H1 > span.H2;
    // yref is the lower-ground tower's suspension point minus its height, so that tower's foot is
    // drawn at 0.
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
    // minClearancePos runs from the first support; subtracting half gives catenary x.
    const double mx = out.minClearancePos - half;
    v.minClearance = arrow({out.minClearancePos, gy(mx)}, {out.minClearancePos, cy(mx)}, out.minClearance);
    const double xm = (L - c.s) / 2;
    // The sag arrow runs from the chord, sagMid above the conductor at mid-span, down to the
    // conductor.
    v.sag = arrow({L / 2, cy(xm) + out.sagMid}, {L / 2, cy(xm)}, out.sagMid);
    v.midClearance = arrow({L / 2, gy(xm)}, {L / 2, cy(xm)}, out.midClearance);
    const auto& p = span.Prep[k];
    v.obstacleLabel = k;
    if (p.Lprep > 1e-4f) {
        // The box is L/50 wide, 6 m for L = 300, and is closed by repeating its first corner.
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
// Strict inequalities mean that labels whose edges only touch do not overlap.
bool overlap(const LabelBox& a, const LabelBox& b) {
    return std::abs(a.centre.x - b.centre.x) < (a.width + b.width) / 2 &&
           std::abs(a.centre.y - b.centre.y) < (a.height + b.height) / 2;
}
// A label far smaller than the one it overlaps would climb for long; past this many lifts
// it stays where it got to.
constexpr int kMaxLabelLifts = 1000;
}  // namespace

// Labels settle in order, so each earlier label is already final when label i moves. Each lift is
// checked at the new position, and passes repeat until one lifts nothing. A 1 m label centred on a
// 10 m one clears after 6 lifts.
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
