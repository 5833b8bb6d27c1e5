#include "engine/span_state.h"

#include <algorithm>
#include <cmath>

#include "engine/error.h"
#include "engine/tables.h"

namespace engine {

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

SpanCalc::SpanCalc(const model::TySpan& span, const Weather& w) : span_(span) {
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

std::optional<Catenary> SpanCalc::catenaryAt(double t) const {
    // With ice the conductor is at the design air temperature whatever the current.
    const double temp = iced_ ? iceAirTemp_ : t;
    const double sigma = change_->solve(gamma_, temp);
    // Far past any real temperature the state equation may give no positive stress: there
    // is no catenary to compute.
    if (!(sigma > 0)) return std::nullopt;
    return Catenary::of(sigma, gamma_, L_, dh_);
}

void SpanCalc::compute(int k, double t, SpanState& out, StateOptions options) const {
    out.determined = false;
    if (!ready_) return;
    const auto cat = catenaryAt(t);
    if (!cat) return;
    out.determined = true;
    const Catenary& c = *cat;
    const double F = loadSection(span_.Pr);
    out.stress = c.sigma;
    out.supportHeight1 = c.f1;
    out.supportHeight2 = c.f2;
    out.maxTension = F * std::max(c.sigma + c.gamma * c.f1, c.sigma + c.gamma * c.f2);
    out.sagMid = sagAt(c.sigma, c.gamma, c.f2, c.f1, c.s, c.L, (c.L - c.s) / 2);
    if (options.minClearance) {
        double minC = span_.Hpr1, minPos = 0;
        for (int j = 0; j <= 100; ++j) {
            const double x = -c.s / 2 + j * c.L / 100;
            const double cl = conductorY(c.sigma, c.gamma, x) - groundY(span_, c, x);
            if (cl < minC) {
                minC = cl;
                minPos = x + c.s / 2;
            }
        }
        out.minClearance = finiteOr(minC, "minimum clearance");
        if (options.minClearancePos) out.minClearancePos = minPos;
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
