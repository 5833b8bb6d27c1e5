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

}  // namespace

// One search of the span: the ground, or an obstacle under a rule. Its clearance is judged
// against limit: kept while above it. The stresses below are found by prepare.
struct SpanClearances::Target {
    int k = 1;
    bool ground = true;
    ObstacleRule rule = ObstacleRule::Signed;
    double limit = 0;
    bool prepared = false;
    bool fast = false;
    // From keepStress up the clearance is surely above the limit, from failStress down (to
    // safeStress, the lowest stress whose state was computed) surely below it and, for a
    // distance judged by its size, not below zero; under keepTemp the stress is surely at
    // least keepStress.
    double keepStress = kInf, failStress = -kInf, safeStress = kInf, keepTemp = -kInf;
    // How far the computed clearance may stray from growing with the stress, m.
    double noise = 0;
    std::unordered_map<std::uint64_t, double> clearances;  // the clearance (as computed, unjudged) by stress
};

SpanClearances::SpanClearances(const model::TyLine& line, const model::TySpan& s, const Weather& w,
                               const CalcContext& ctx)
    : line_(line), s_(s), ctx_(ctx), mechanical_(w), calc_(s, w) {}

SpanClearances::~SpanClearances() = default;

SpanClearances::Target& SpanClearances::target(int k, bool ground, ObstacleRule rule) {
    for (auto& t : targets_)
        if (t->ground == ground && (ground || (t->k == k && t->rule == rule))) return *t;
    auto t = std::make_unique<Target>();
    t->k = ground ? 1 : k;
    t->ground = ground;
    t->rule = rule;
    t->limit = ground ? permissibleGroundClearance(line_, s_, ctx_) : permissibleObstacleClearance(line_, s_, k, ctx_);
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
    const double gamma = calc_.gamma();
    const double lim = t.limit;
    if (!(change.alphaE() > 0) || !std::isfinite(lim)) return;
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
        t.noise = 0.01 + 5e-6 * std::max(sigmaG, std::max(s1, s2)) / gamma;
        // Stresses a little either side of the limit's, from the slope of the last step.
        const double slope = std::fabs((1 / x2 - 1 / x1) / (f2 - f1));
        if (found && std::isfinite(slope) && slope > 0) {
            for (double d = 2 * t.noise * slope; d < top && sigmaG + d <= top; d *= 2)
                if (excess(sigmaG + d) > t.noise) break;
            for (double d = 2 * t.noise * slope; !bySize && d < sigmaG; d *= 2)
                if (excess(sigmaG - d) < -t.noise) break;
        }
        // The lowest stress tried whose clearance is above the limit by more than the noise,
        // and the highest below it by more than the noise. A distance judged by its size grows
        // again below the obstacle: no stress settles a failure there.
        double keep = kInf, fail = -kInf;
        for (const auto& [sigma, f] : tried)
            if (f > t.noise) keep = std::min(keep, sigma);
        if (!bySize)
            for (const auto& [sigma, f] : tried)
                if (f < -t.noise && sigma < keep) fail = std::max(fail, sigma);
        if (keep == kInf && fail == -kInf) return;
        t.keepStress = keep;
        t.failStress = fail;
        t.safeStress = lowest;
        t.fast = true;
        // The conductor temperature below which the parabolic stress is surely at least
        // keepStress, and is not refined: the floor of the stress falls with the temperature.
        if (keep == kInf || !change.parabolicFrom(gamma, keep)) return;
        double ta = 25, tb = 100;
        double ga = change.stressFloor(gamma, ta) - keep, gb = change.stressFloor(gamma, tb) - keep;
        double below = -kInf;  // the highest temperature found with the floor at keepStress or above
        if (ga >= 0) below = ta;
        if (gb >= 0) below = std::max(below, tb);
        for (int i = 0; i < 6 && gb != ga; ++i) {
            double tc = tb - gb * (tb - ta) / (gb - ga);
            if (!std::isfinite(tc)) break;
            tc = std::clamp(tc, kSearchTempFloor - 100, kSearchTempLimit + 500) - 0.5;
            const double gc = change.stressFloor(gamma, tc) - keep;
            if (gc >= 0) below = std::max(below, tc);
            ta = tb;
            ga = gb;
            tb = tc;
            gb = gc;
        }
        if (below > -kInf && change.lowerEndResidual(gamma, below) > 0) t.keepTemp = below;
    } catch (const EngineError&) {
        t.fast = false;
    }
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
