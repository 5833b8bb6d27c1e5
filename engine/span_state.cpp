#include "engine/span_state.h"

#include <algorithm>
#include <cmath>

#include "engine/error.h"
#include "engine/tables.h"

namespace engine {

namespace {

// The two vertices of the ground line that x lies between (or beyond), and how many
// vertices were taken to reach them: the foot of the first support, the profile points in
// stored order, the foot of the second support.
struct GroundSegment {
    Point prev, last;
    int taken = 1;
};

GroundSegment groundSegment(const model::TySpan& span, const Catenary& c, double x) {
    const double x0 = -c.s / 2;
    const double base = c.A + c.f1 - span.Hpr1;  // foot of the first tower
    GroundSegment g{{x0, base}, {x0, base}, 1};
    bool exhausted = true;
    for (int i = 1; i <= 10; ++i) {
        const auto& p = span.Zem[i];
        if (!(p.X > 0.001f)) break;
        if (!(g.last.x < x + 0.001)) {
            exhausted = false;
            break;
        }
        g.prev = g.last;
        g.last = {x0 + p.X, base - span.H1 + p.H};
        ++g.taken;
    }
    if (exhausted && x > g.last.x) {
        g.prev = g.last;
        g.last = {c.L - c.s / 2, c.A + c.f2 - span.Hpr2};
        ++g.taken;
    }
    return g;
}

double groundOn(const GroundSegment& g, double x) {
    if (g.taken == 1) return g.prev.y;
    return interpolate(g.prev.x, g.prev.y, g.last.x, g.last.y, x);
}

}  // namespace

double groundY(const model::TySpan& span, const Catenary& c, double x) {
    return groundOn(groundSegment(span, c, x), x);
}

double clearanceAt(const model::TySpan& span, const Catenary& c, double x) {
    return conductorY(c.sigma, c.gamma, x) - groundY(span, c, x);
}

double groundElevationMid(const model::TySpan& span) {
    const double L = span.Lpr, H1 = span.H1, H2 = span.H2;
    if (span.Zem[1].X < 0.01f) return (H1 + H2) / 2;
    double px = 0, py = H1;
    for (int i = 1; i <= 10; ++i) {
        const auto& p = span.Zem[i];
        if (p.X <= 0.01f) break;
        if (p.X >= L / 2) return interpolate(px, py, p.X, p.H, L / 2);
        px = p.X;
        py = p.H;
    }
    return interpolate(px, py, L, H2, L / 2);
}

namespace {
int voltageRow(const model::TyLine& line) { return model::shownUIndex(line.UIndex); }
}  // namespace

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
    if (span.TM < 0 || span.TM > 3) throw EngineError("terrain type " + std::to_string(span.TM) + " is unknown");
    return ctx.tables().GabGround[std::size_t(voltageRow(line))][std::size_t(span.TM)];
}

MinClearance minClearanceOf(const model::TySpan& span, const Catenary& c, bool literal) {
    MinClearance r{span.Hpr1, 0};
    auto sampleX = [&](int j) { return -c.s / 2 + j * c.L / 100; };
    auto take = [&](int j) {
        const double x = sampleX(j);
        const double cl = conductorY(c.sigma, c.gamma, x) - groundY(span, c, x);
        if (cl < r.value) {
            r.value = cl;
            r.pos = x + c.s / 2;
        }
    };
    // Between two vertices of the ground line the clearance is the catenary less a straight
    // line: convex, so its smallest sample is one of the two beside the tangent point, or an
    // end of the stretch. Where the catenary is so flat that neighbouring samples differ by
    // no more than rounding, or its numbers leave the range where that holds, every sample
    // is taken.
    double largest = std::fabs(c.A) + std::fabs(c.f1) + std::fabs(c.f2) + std::fabs(c.s) + std::fabs(span.H1) +
                     std::fabs(span.Hpr1) + std::fabs(span.Hpr2) + 1;
    for (int i = 1; i <= 10; ++i) largest += std::fabs(span.Zem[i].H) + std::fabs(span.Zem[i].X);
    const double h = c.L / 100;
    const bool sampled = !literal && std::isfinite(largest) && std::isfinite(c.L) && c.L > 0 && c.A > c.L / 500 &&
                         h * h / c.A > 1e-8 * largest;
    if (!sampled) {
        for (int j = 0; j <= 100; ++j) take(j);
        return r;
    }
    int first = 0;
    GroundSegment g = groundSegment(span, c, sampleX(0));
    for (int j = 1; j <= 101; ++j) {
        GroundSegment next;
        if (j <= 100) {
            next = groundSegment(span, c, sampleX(j));
            if (next.taken == g.taken) continue;
        }
        // Samples first .. j - 1 lie on one straight piece of ground.
        const int last = j - 1;
        double slope = 0;
        if (g.taken > 1 && g.last.x - g.prev.x > 0.001) slope = (g.last.y - g.prev.y) / (g.last.x - g.prev.x);
        const double u = (c.A * std::asinh(slope) + c.s / 2) * 100 / c.L;  // the tangent point, in samples
        int candidates[6] = {first, first, first, first, first, last};
        if (std::isfinite(u) && u > first - 2 && u < last + 2) {
            const int f = int(std::floor(u));
            for (int i = 0; i < 4; ++i) candidates[1 + i] = std::clamp(f - 1 + i, first, last);
        } else if (std::isfinite(u) && u >= last + 2) {
            for (int i = 1; i < 5; ++i) candidates[i] = last;
        } else if (!std::isfinite(u)) {
            for (int k = first; k <= last; ++k) take(k);
            first = j;
            g = next;
            continue;
        }
        // In increasing order, each once, as the full scan meets them.
        for (int i = 0, prev = -1; i < 6; ++i)
            if (candidates[i] > prev) take(prev = candidates[i]);
        first = j;
        g = next;
    }
    return r;
}

SpanCalc::SpanCalc(const model::TySpan& span, const Weather& w, bool literalScan)
    : span_(span), literalScan_(literalScan) {
    if (!initialStressDetermined(span)) return;
    L_ = span.Lpr;
    dh_ = suspensionDh(span);
    gamma_ = specificLoad(span.Pr, w.iceWall, w.iceDensity, w.windSpeed, L_);
    gamma0_ = specificLoad(span.Pr, span.Bg, kIceDensityOfReference, span.V, L_);
    iced_ = iced(w);
    iceAirTemp_ = w.airTemp;
    change_.emplace(span.Pr, span.Si, gamma0_, span.Tv, L_, dh_);
    ready_ = true;
}

double SpanCalc::stressAt(double t) const {
    // With ice the conductor is at the design air temperature whatever the current.
    return change_->solve(gamma_, iced_ ? iceAirTemp_ : t);
}

std::optional<Catenary> SpanCalc::catenaryAt(double t) const {
    const double sigma = stressAt(t);
    // Far past any real temperature the state equation may give no positive stress: there
    // is no catenary to compute.
    if (!(sigma > 0)) return std::nullopt;
    return Catenary::of(sigma, gamma_, L_, dh_);
}

void SpanCalc::compute(int k, double t, SpanState& out, StateOptions options) const {
    out.determined = false;
    if (!ready_) return;
    const double sigma = stressAt(t);
    if (!(sigma > 0)) return;
    computeAt(k, sigma, out, options);
}

void SpanCalc::computeAt(int k, double sigma, SpanState& out, StateOptions options) const {
    out.determined = true;
    const Catenary c = Catenary::of(sigma, gamma_, L_, dh_);
    const double F = loadSection(span_.Pr);
    out.stress = c.sigma;
    out.supportHeight1 = c.f1;
    out.supportHeight2 = c.f2;
    out.maxTension = F * std::max(c.sigma + c.gamma * c.f1, c.sigma + c.gamma * c.f2);
    out.sagMid = sagAt(c.sigma, c.gamma, c.f2, c.f1, c.s, c.L, (c.L - c.s) / 2);
    if (options.minClearance) {
        const MinClearance m = minClearanceOf(span_, c, literalScan_);
        out.minClearance = finiteOr(m.value, "minimum clearance");
        if (options.minClearancePos) out.minClearancePos = m.pos;
    }
    const auto& p = span_.Prep[k];
    out.obstacleClearance = finiteOr(clearanceAt(span_, c, p.Lprep - c.s / 2) - p.Hprep, "obstacle clearance");
}

void cleanProfile(model::TySpan& span) {
    for (int i = 2; i <= 9; ++i)
        if (span.Zem[i].X < 0.01f) span.Zem[i].X = 0;
}

void computeSpanState(model::TySpan& span, int k, double t, SpanState& out) {
    cleanProfile(span);
    SpanCalc(span, designWeather(span)).compute(k, t, out);
}

void computeSpanStateFirstObstacle(const model::TySpan& span, double t, SpanState& out) {
    SpanCalc(span, designWeather(span)).compute(1, t, out, {.minClearance = true, .minClearancePos = false});
}
}  // namespace engine
