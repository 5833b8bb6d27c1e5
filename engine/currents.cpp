#include "engine/currents.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <string>

#include "engine/error.h"
#include "engine/input_ranges.h"

namespace engine {

double getAmperMD(const model::TySpan& s, const Weather& w) { return currentForConductorTemp(s, s.Pr.TMax, w); }

double getAmperDD(const model::TySpan& s, const Weather& w, const CalcContext& ctx) {
    return currentForConductorTemp(s, ctx.TDop, w);
}

double judgedObstacleClearance(const model::TyPrep& p, double clearance, ObstacleRule rule) {
    return rule == ObstacleRule::ReportDistance && model::isCrossedLine(p.TPrp) ? std::fabs(clearance) : clearance;
}

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// The obstacle searches need no scan of the ground clearance.
constexpr StateOptions kObstacleOnly{.minClearance = false, .minClearancePos = true};

bool sameWeather(const Weather& a, const Weather& b) {
    return sameWindAndIce(a, b) && sameValue(a.airTemp, b.airTemp) && sameValue(a.windAngle, b.windAngle) &&
           a.sky == b.sky && sameValue(a.current, b.current);
}

// Which search of the span: the ground, or obstacle k under a rule. Its clearance is judged
// against limit: kept while above it.
struct SearchOf {
    int k = 1;
    bool ground = true;
    ObstacleRule rule = ObstacleRule::Signed;
    double limit = 0;
    bool is(int k2, bool ground2, ObstacleRule rule2) const {
        return ground == ground2 && (ground || (k == k2 && rule == rule2));
    }
};

}  // namespace

// What one search of the span finds in every wind.
struct ClearanceShapes::Shape : SearchOf {
    bool prepared = false;
    bool fast = false;
    // As catenary parameters σ/γ, m: from keep up the clearance is surely above the limit,
    // from fail down (to safe, the lowest whose state was computed) surely below it and, for
    // a distance judged by its size, not below zero.
    double keep = kInf, fail = -kInf, safe = kInf;
    // How far the computed clearance may stray from growing with the parameter, m.
    double noise = 0;
};

ClearanceShapes::ClearanceShapes() = default;
ClearanceShapes::~ClearanceShapes() = default;

// One search of the span in this wind: its shape's parameters as stresses, found by prepare.
struct SpanClearances::Target : SearchOf {
    ClearanceShapes::Shape* shape = nullptr;
    bool prepared = false;
    bool fast = false;
    // The shape's parameters as stresses in this wind; under keepTemp the stress is surely
    // at least keepStress.
    double keepStress = kInf, failStress = -kInf, safeStress = kInf, keepTemp = -kInf;
    double noise = 0;
    std::unordered_map<std::uint64_t, double> clearances;  // the clearance (as computed, unjudged) by stress
    std::optional<ClearanceBand> band;
};

SpanClearances::SpanClearances(const model::TyLine& line, const model::TySpan& s, const Weather& w,
                               const CalcContext& ctx, std::shared_ptr<ClearanceShapes> shapes)
    : line_(line),
      s_(s),
      ctx_(ctx),
      shapes_(shapes ? std::move(shapes) : std::make_shared<ClearanceShapes>()),
      mechanical_(w),
      calc_(s, w) {}

SpanClearances::~SpanClearances() = default;

SpanClearances::Target& SpanClearances::target(int k, bool ground, ObstacleRule rule) {
    for (auto& t : targets_)
        if (t->is(k, ground, rule)) return *t;
    ClearanceShapes::Shape* shape = nullptr;
    for (auto& x : shapes_->shapes_)
        if (x->is(k, ground, rule)) shape = x.get();
    if (!shape) {
        auto x = std::make_unique<ClearanceShapes::Shape>();
        x->k = ground ? 1 : k;
        x->ground = ground;
        x->rule = rule;
        x->limit =
            ground ? permissibleGroundClearance(line_, s_, ctx_) : permissibleObstacleClearance(line_, s_, k, ctx_);
        shapes_->shapes_.push_back(std::move(x));
        shape = shapes_->shapes_.back().get();
    }
    auto t = std::make_unique<Target>();
    static_cast<SearchOf&>(*t) = *shape;
    t->shape = shape;
    targets_.push_back(std::move(t));
    return *targets_.back();
}

ClearanceSearch SpanClearances::ground(const Weather& w) { return search(target(1, true, ObstacleRule::Signed), w); }

ClearanceSearch SpanClearances::obstacle(int k, ObstacleRule rule, const Weather& w) {
    return search(target(k, false, rule), w);
}

float SpanClearances::current(const Weather& w) {
    float C = std::min(kSearchLimit, ground(w).current);
    if (s_.Prep[1].Lprep > 0.1f && s_.PrepCount >= 1)
        for (int k = 1; k <= s_.PrepCount; ++k) C = std::min(C, obstacle(k, ObstacleRule::Signed, w).current);
    return C;
}

const HeatBalance& SpanClearances::heat(const Weather& w) {
    if (!sameWindAndIce(w, mechanical_))
        throw std::logic_error("a clearance search asked for another wind or ice than its span states");
    if (!weather_ || !sameWeather(*weather_, w)) {
        heat_.emplace(s_, w);
        weather_ = w;
        firstPassKnown_.fill(false);
    }
    return *heat_;
}

double SpanClearances::conductorTemp(float I) {
    // The first pass steps through whole hundreds of amperes, exact in single precision.
    const int n = int(I / 100);
    if (I >= 0 && I <= kSearchLimit && float(n) * 100 == I) {
        if (!firstPassKnown_[std::size_t(n)]) {
            firstPass_[std::size_t(n)] = heat_->conductorTemp(I);
            firstPassKnown_[std::size_t(n)] = true;
        }
        return firstPass_[std::size_t(n)];
    }
    return heat_->conductorTemp(I);
}

double SpanClearances::judged(const Target& t, double raw) const {
    return t.ground ? raw : judgedObstacleClearance(s_.Prep[t.k], raw, t.rule);
}

double SpanClearances::rawClearance(Target& t, double sigma) {
    const auto key = std::bit_cast<std::uint64_t>(sigma);
    if (auto it = t.clearances.find(key); it != t.clearances.end()) return it->second;
    SpanState st;
    calc_.computeAt(t.k, sigma, st, t.ground ? StateOptions{} : kObstacleOnly);
    const double raw = t.ground ? st.minClearance : st.obstacleClearance;
    t.clearances.emplace(key, raw);
    return raw;
}

ClearanceSearch SpanClearances::search(Target& t, const Weather& w) {
    heat(w);
    switch (ctx_.searches) {
        case SearchMode::Literal:
            if (!literalCalc_) literalCalc_ = std::make_unique<SpanCalc>(s_, mechanical_, true);
            return literal(t, w, *literalCalc_);
        case SearchMode::Checked: {
            if (!literalCalc_) literalCalc_ = std::make_unique<SpanCalc>(s_, mechanical_, true);
            const ClearanceSearch expected = literal(t, w, *literalCalc_);
            const auto got = fast(t, w);
            const ClearanceSearch found = got ? *got : literal(t, w, calc_);
            if (std::bit_cast<std::uint32_t>(found.current) != std::bit_cast<std::uint32_t>(expected.current) ||
                std::bit_cast<std::uint64_t>(found.conductorTemp) !=
                    std::bit_cast<std::uint64_t>(expected.conductorTemp))
                throw SearchMismatch("span " + s_.Nop1 + " - " + s_.Nop2 + (t.ground ? ", ground" : ", obstacle ") +
                                     (t.ground ? "" : std::to_string(t.k)) + " at " + std::to_string(w.airTemp) +
                                     " °C: " + std::to_string(found.current) + " A, " +
                                     std::to_string(found.conductorTemp) + " °C instead of " +
                                     std::to_string(expected.current) + " A, " +
                                     std::to_string(expected.conductorTemp) + " °C");
            return found;
        }
        case SearchMode::Fast:
            break;
    }
    if (auto r = fast(t, w)) return *r;
    return literal(t, w, calc_);
}

ClearanceSearch SpanClearances::literal(Target& t, const Weather& w, const SpanCalc& calc) {
    const HeatBalance& hb = *heat_;
    const StateOptions options = t.ground ? StateOptions{} : kObstacleOnly;
    SpanState state;
    auto clearance = [&] { return judged(t, t.ground ? state.minClearance : state.obstacleClearance); };
    ClearanceSearch r;
    float I = 0, step = 100;
    double T = 0;
    auto stateAt = [&](float current) {
        T = hb.conductorTemp(current);
        calc.compute(t.k, T, state, options);
    };
    if (withoutIce(w)) {
        while (double(step) > 0.1 && T < kSearchTempLimit && (t.ground || T > kSearchTempFloor)) {
            stateAt(I);
            while (clearance() > t.limit && I < kSearchLimit) {
                I += step;
                stateAt(I);
            }
            if (double(I) > 0.0001) I -= step;
            step /= 10;
        }
    }
    r.current = I;
    r.conductorTemp = T;
    if (withoutIce(w) && double(r.current) < 0.0001) {
        T = w.airTemp;
        while (clearance() < t.limit && clearance() > 0 && T < kSearchTempLimit && T > kSearchTempFloor) {
            T -= 1;
            calc.compute(t.k, T, state, options);
        }
        r.conductorTemp = T;
    }
    return r;
}

std::optional<ClearanceSearch> SpanClearances::fast(Target& t, const Weather& w) {
    if (!withoutIce(w)) return ClearanceSearch{};
    if (!t.prepared) prepare(t);
    if (!t.fast) return std::nullopt;
    // The literal steps, each state judged from its stress where that settles it.
    float I = 0, step = 100;
    double T = 0, lastStress = 0;
    enum class Keeps { Yes, No, Unknown };
    auto keeps = [&](float current) {
        T = conductorTemp(current);
        if (T < t.keepTemp) return Keeps::Yes;
        const double sigma = calc_.stressAt(T);
        // A state the literal steps could not compute leaves their previous one standing.
        if (!(sigma > 0)) return Keeps::Unknown;
        lastStress = sigma;
        if (sigma >= t.keepStress) return Keeps::Yes;
        if (sigma <= t.failStress && sigma >= t.safeStress) return Keeps::No;
        return judged(t, rawClearance(t, sigma)) > t.limit ? Keeps::Yes : Keeps::No;
    };
    while (double(step) > 0.1 && T < kSearchTempLimit && (t.ground || T > kSearchTempFloor)) {
        Keeps k = keeps(I);
        while (k == Keeps::Yes && I < kSearchLimit) {
            I += step;
            k = keeps(I);
        }
        if (k == Keeps::Unknown) return std::nullopt;
        if (double(I) > 0.0001) I -= step;
        step /= 10;
    }
    ClearanceSearch r{I, T};
    if (double(I) >= 0.0001) return r;
    // No current keeps it: the last state, at zero current, was solved and not kept.
    double J = judged(t, rawClearance(t, lastStress));
    // From a stress whose clearance is above the noise, every larger one's is above zero.
    const double positiveFrom = J > t.noise ? lastStress : kInf;
    enum class Walk { On, Off, Unknown };
    auto walkOn = [&](double c) { return c < t.limit && c > 0 ? Walk::On : Walk::Off; };
    Walk on = walkOn(J);
    T = w.airTemp;
    while (on == Walk::On && T < kSearchTempLimit && T > kSearchTempFloor) {
        T -= 1;
        const double sigma = calc_.stressAt(T);
        if (!(sigma > 0)) return std::nullopt;
        if (sigma >= t.keepStress)
            on = Walk::Off;
        else if (sigma <= t.failStress && sigma >= t.safeStress && sigma >= positiveFrom)
            on = Walk::On;
        else
            on = walkOn(judged(t, rawClearance(t, sigma)));
    }
    r.conductorTemp = T;
    return r;
}

namespace {

// solve's stress lies within 0.001 of the parabolic root wherever its bisection brackets the
// root and it is not refined on the catenary; levels are taken this far inside.
constexpr double kBisectionRoom = 0.002;

// The temperature below which solve's stress at γ is surely at least sigma, without solving:
// where the parabolic root is a little above sigma, when no stress from sigma up is refined
// and the bisection brackets the root below that temperature (the root and the residual at
// the interval's lower end fall with the temperature when αE > 0). -∞ where not sure.
double coolerThanStress(const StateChange& change, double gamma, double sigma) {
    const double level = sigma + kBisectionRoom;
    if (!(level + kBisectionRoom < change.bisectionCeiling() && change.bisectionCeiling() < 1e8) ||
        !change.parabolicFrom(gamma, sigma))
        return -kInf;
    const double T = change.parabolicTemp(gamma, level);
    if (!std::isfinite(T) || !(change.lowerEndResidual(gamma, T) > 0)) return -kInf;
    return T;
}

}  // namespace

void SpanClearances::prepare(Target& t) {
    t.prepared = true;
    if (!calc_.ready() || calc_.withIce()) return;
    // The shortcuts rest on the clearance growing with the stress and the stress falling
    // with the temperature, which the state equation and the catenary give only for values
    // a line can have; far outside them (where the commands refuse to start) their rounding
    // rules, and only the literal steps give the literal answer.
    if (!plausible_) plausible_ = spanInputProblems(s_, kStoredStateReportInputs).empty();
    if (!*plausible_) return;
    const StateChange& change = calc_.change();
    if (!(change.alphaE() > 0)) return;
    ClearanceShapes::Shape& shape = *t.shape;
    if (!shape.prepared) prepareShape(t);
    if (!shape.fast) return;
    const double gamma = calc_.gamma();
    t.keepStress = shape.keep * gamma;
    t.failStress = shape.fail * gamma;
    t.safeStress = shape.safe * gamma;
    t.noise = shape.noise;
    t.fast = true;
    if (t.keepStress < kInf) t.keepTemp = coolerThanStress(change, gamma, t.keepStress);
}

void SpanClearances::prepareShape(Target& t) {
    ClearanceShapes::Shape& shape = *t.shape;
    shape.prepared = true;
    const double gamma = calc_.gamma();
    const double lim = t.limit;
    if (!std::isfinite(lim)) return;
    // The sag at a point of the span shrinks as the stress grows; beyond the supports the
    // conductor's curve, carried on, need not come nearer or go further.
    // A span shorter than a metre is none a line has: its catenary is all rounding.
    const double L = s_.Lpr;
    if (!(std::isfinite(L) && L >= 1)) return;
    if (!t.ground && !(s_.Prep[t.k].Lprep >= 0 && s_.Prep[t.k].Lprep <= L)) return;
    // A distance judged by its size grows with the stress only while the conductor is
    // above the obstacle.
    const bool bySize = !t.ground && judgedObstacleClearance(s_.Prep[t.k], -1, t.rule) > 0;
    if (bySize && !(lim >= 0)) return;
    double lowest = kInf;
    // The stresses tried, with their clearance less the limit.
    std::vector<std::pair<double, double>> tried;
    auto excess = [&](double sigma) {
        const double raw = rawClearance(t, sigma);
        if (!std::isfinite(raw)) throw EngineError("clearance is not finite");
        lowest = std::min(lowest, sigma);
        tried.emplace_back(sigma, raw - lim);
        return raw - lim;
    };
    try {
        // The stress where the clearance meets its limit: nearly a straight line in 1/σ
        // (the sag is about γL²/8σ), so a few secant steps find it.
        const double s1 = calc_.stressAt(25), s2 = calc_.stressAt(100);
        if (!(s1 > 0) || !(s2 > 0)) return;
        const double top = 20 * s_.Si, bottom = 0.1;
        double x1 = 1 / s1, x2 = 1 / s2;
        double f1 = excess(s1), f2 = s2 == s1 ? f1 : excess(s2);
        bool found = std::fabs(f2) < 0.001;
        for (int i = 0; i < 12 && !found && f2 != f1; ++i) {
            double x3 = x2 - f2 * (x2 - x1) / (f2 - f1);
            if (!std::isfinite(x3)) break;
            x3 = std::clamp(x3, 1 / top, 1 / bottom);
            const double f3 = excess(1 / x3);
            x1 = x2;
            f1 = f2;
            x2 = x3;
            f2 = f3;
            found = std::fabs(f3) < 0.001;
        }
        const double sigmaG = 1 / x2;
        const double noise = 0.01 + 5e-6 * std::max(sigmaG, std::max(s1, s2)) / gamma;
        // Stresses a little either side of the limit's, from the slope of the last step.
        const double slope = std::fabs((1 / x2 - 1 / x1) / (f2 - f1));
        if (found && std::isfinite(slope) && slope > 0) {
            for (double d = 2 * noise * slope; d < top && sigmaG + d <= top; d *= 2)
                if (excess(sigmaG + d) > noise) break;
            for (double d = 2 * noise * slope; !bySize && d < sigmaG; d *= 2)
                if (excess(sigmaG - d) < -noise) break;
        }
        // The lowest stress tried whose clearance is above the limit by more than the noise,
        // and the highest below it by more than the noise. A distance judged by its size grows
        // again below the obstacle: no stress settles a failure there.
        double keep = kInf, fail = -kInf;
        for (const auto& [sigma, f] : tried)
            if (f > noise) keep = std::min(keep, sigma);
        if (!bySize)
            for (const auto& [sigma, f] : tried)
                if (f < -noise && sigma < keep) fail = std::max(fail, sigma);
        if (keep == kInf && fail == -kInf) return;
        // Far down, at half the stress of a conductor as hot as a search goes: where that
        // fails too, so does every stress between (the clearance grows with the stress), in
        // any wind that leaves the stress of so hot a conductor above it.
        // Should it not fail, the clearance does not grow with the stress here: only the
        // literal steps are sure.
        if (fail > -kInf) {
            const double hot = calc_.stressAt(kSearchTempLimit);
            if (hot > 0 && hot / 2 < lowest && hot / 2 > bottom && !(excess(hot / 2) < -noise)) return;
        }
        shape.keep = keep / gamma;
        shape.fail = fail / gamma;
        shape.safe = lowest / gamma;
        shape.noise = noise;
        shape.fast = true;
    } catch (const EngineError&) {
        shape.fast = false;
    }
}

ClearanceBand SpanClearances::groundBand() { return band(target(1, true, ObstacleRule::Signed)); }

ClearanceBand SpanClearances::obstacleBand(int k, ObstacleRule rule) { return band(target(k, false, rule)); }

ClearanceBand SpanClearances::band(Target& t) {
    if (t.band) return *t.band;
    ClearanceBand b;
    b.ground = t.ground;
    if (!withoutIce(mechanical_)) {
        b.failFrom = -kInf;
        b.failTo = kInf;
    } else {
        if (!t.prepared) prepare(t);
        // The stress falls with the temperature; a state is judged by its stress. Where the
        // parabolic equation alone gives the stresses its root tells the temperatures;
        // elsewhere they are found on the stresses solved, at levels a little inside the
        // settled ones, well past the state equation's tolerance.
        try {
            if (t.fast) {
                const StateChange& change = calc_.change();
                const double gamma = calc_.gamma();
                if (t.keepStress < kInf) {
                    b.keepBelow = t.keepTemp;
                    if (b.keepBelow == -kInf) b.keepBelow = lastTempWith(t.keepStress + kBisectionRoom, true);
                }
                if (t.failStress > -kInf) {
                    // From failStress down to safeStress; the stress and the residual at the
                    // bisection's lower end fall with the temperature.
                    const double level = t.failStress - kBisectionRoom;
                    const double to = coolerThanStress(change, gamma, t.safeStress);
                    if (to > -kInf && level > t.safeStress) {
                        b.failFrom = change.parabolicTemp(gamma, level);
                        b.failTo = to;
                    } else {
                        b.failFrom = lastTempWith(level, false);
                        b.failTo = lastTempWith(t.safeStress + kBisectionRoom, true);
                    }
                    if (!std::isfinite(b.failFrom)) b.failTo = -kInf;
                }
            }
        } catch (const EngineError&) {
            b = ClearanceBand{};
            b.ground = t.ground;
        }
    }
    t.band = b;
    return b;
}

double SpanClearances::lastTempWith(double sigma, bool above) {
    // Where the stress meets sigma: a bracket [a, b] with the stress at a at least sigma and
    // at b below it, narrowed by false position (Illinois) to 0.05 °C. above: a, the highest
    // temperature found whose stress is at least sigma (every lower one's is too); otherwise
    // b, the lowest whose stress is below it (every higher one's is too).
    constexpr double kLow = -150, kHigh = 450;
    auto f = [&](double T) {
        const double s = calc_.stressAt(T);
        return s > 0 ? s - sigma : -sigma;
    };
    double a = 25, b = 100, fa = f(a), fb = f(b);
    if (fa < 0) {
        b = a;
        fb = fa;
        a = kLow;
        fa = f(a);
        if (fa < 0) return above ? -kInf : a;
    }
    if (fb >= 0) {
        a = b;
        fa = fb;
        b = kHigh;
        fb = f(b);
        if (fb >= 0) return above ? b : kInf;
    }
    int side = 0;
    for (int i = 0; i < 40 && b - a > 0.05; ++i) {
        double c = i < 12 ? b - fb * (b - a) / (fb - fa) : (a + b) / 2;
        const double edge = 0.01 * (b - a);
        if (!std::isfinite(c)) c = (a + b) / 2;
        c = std::clamp(c, a + edge, b - edge);
        const double fc = f(c);
        if (fc >= 0) {
            a = c;
            fa = fc;
            if (side == 1) fb /= 2;
            side = 1;
        } else {
            b = c;
            fb = fc;
            if (side == -1) fa /= 2;
            side = -1;
        }
    }
    return above ? a : b;
}

CurrentBounds currentBounds(const HeatBalance& heat, std::span<const ClearanceBand> bands) {
    // The steady-temperature iteration stops within 0.15 °C of the fixed point of the heat
    // balance at any current a search tries; half a degree keeps well clear of that.
    constexpr double kMargin = 0.5;
    CurrentBounds r;
    // Below the band every state keeps: each pass of the search steps past the current whose
    // temperature reaches it, and ends within a step under it once the passes run to the
    // end (a pass that ends above kSearchTempLimit stops them, past a hundred amperes).
    double keep = kInf;
    bool floorSure = true;
    for (const ClearanceBand& b : bands) {
        keep = std::min(keep, b.keepBelow);
        // An obstacle's search also stops its passes at a state below kSearchTempFloor.
        if (!b.ground && !(b.keepBelow > kSearchTempFloor)) floorSure = false;
    }
    if (floorSure && keep > -kInf) {
        const double kept = heat.currentPerConductor(keep - kMargin);
        const double hot = heat.currentPerConductor(kSearchTempLimit - kMargin);
        r.lower = std::max(0.0, std::min({kept - 0.15, hot - 100.5, double(kSearchLimit) - 100.5}));
    }
    // In the band every state fails: a search stops at the first step of each pass that
    // reaches it, while the states it stops at stay inside it.
    for (const ClearanceBand& b : bands) {
        if (!(b.failFrom < b.failTo) || (!b.ground && !(b.failFrom > kSearchTempFloor))) continue;
        const double from = heat.currentPerConductor(b.failFrom + kMargin);
        if (!(from + 0.15 < r.upper)) continue;
        const double hundreds = std::ceil((from + 0.05) / 100) * 100;
        if (hundreds > kSearchLimit) continue;
        if (hundreds <= heat.currentPerConductor(std::min(b.failTo, kSearchTempLimit) - kMargin)) r.upper = from + 0.15;
    }
    return r;
}

ClearanceSearch searchGroundCurrent(const model::TyLine& line, const model::TySpan& s, const Weather& w,
                                    const CalcContext& ctx) {
    return SpanClearances(line, s, w, ctx).ground(w);
}

ClearanceSearch searchObstacleCurrent(const model::TyLine& line, const model::TySpan& s, int k, const Weather& w,
                                      const CalcContext& ctx, ObstacleRule rule) {
    return SpanClearances(line, s, w, ctx).obstacle(k, rule, w);
}

double getAmperDDPrp(const model::TyLine& line, const model::TySpan& s, const Weather& w, const CalcContext& ctx) {
    return finiteOr(double(SpanClearances(line, s, w, ctx).current(w)) * s.Mpr, "permissible current by clearance");
}

}  // namespace engine
