#include "engine/currents.h"

#include <algorithm>
#include <cmath>

#include "engine/error.h"
#include "engine/heat_balance.h"

namespace engine {

double getAmperMD(const model::TySpan& s, const Weather& w) { return currentForConductorTemp(s, s.Pr.TMax, w); }

double getAmperDD(const model::TySpan& s, const Weather& w, const CalcContext& ctx) {
    return currentForConductorTemp(s, ctx.TDop, w);
}

namespace {

// The obstacle searches need no scan of the ground clearance.
constexpr StateOptions kObstacleOnly{.minClearance = false, .minClearancePos = true};

// Raises the current in steps of 100, 10, 1 and 0.1 A while `keeps` holds for the state at
// the current's conductor temperature, each pass ending one step back.
template <class Keeps>
ClearanceSearch stepSearch(const Weather& w, const HeatBalance& heat, const SpanCalc& calc, int k, StateOptions options,
                           bool withTempFloor, Keeps keeps) {
    ClearanceSearch r;
    float I = 0, step = 100;
    double T = 0;
    auto stateAt = [&](float current) {
        T = heat.conductorTemp(current);
        calc.compute(k, T, r.state, options);
    };
    if (withoutIce(w)) {
        while (double(step) > 0.1 && T < kSearchTempLimit && (!withTempFloor || T > kSearchTempFloor)) {
            stateAt(I);
            while (keeps(r.state) && I < kSearchLimit) {
                I += step;
                stateAt(I);
            }
            if (double(I) > 0.0001) I -= step;
            step /= 10;
        }
    }
    r.current = I;
    r.conductorTemp = T;
    return r;
}

}  // namespace

ClearanceSearch searchGroundCurrent(const model::TyLine& line, const model::TySpan& s, const Weather& w,
                                    const CalcContext& ctx) {
    const HeatBalance heat(s, w);
    const SpanCalc calc(s, w);
    const double G = permissibleGroundClearance(line, s, ctx);
    ClearanceSearch r =
        stepSearch(w, heat, calc, 1, StateOptions{}, false, [&](const SpanState& st) { return st.minClearance > G; });
    if (withoutIce(w) && double(r.current) < 0.0001) {
        double T = w.airTemp;
        while (r.state.minClearance < G && r.state.minClearance > 0 && T < kSearchTempLimit && T > kSearchTempFloor) {
            T -= 1;
            calc.compute(1, T, r.state);
        }
        r.conductorTemp = T;
    }
    return r;
}

double judgedObstacleClearance(const model::TyPrep& p, double clearance, ObstacleRule rule) {
    return rule == ObstacleRule::ReportDistance && model::isCrossedLine(p.TPrp) ? std::fabs(clearance) : clearance;
}

ClearanceSearch searchObstacleCurrent(const model::TyLine& line, const model::TySpan& s, int k, const Weather& w,
                                      const CalcContext& ctx, ObstacleRule rule) {
    const HeatBalance heat(s, w);
    const SpanCalc calc(s, w);
    const double P = permissibleObstacleClearance(line, s, k, ctx);
    auto clearance = [&](const SpanState& st) {
        return judgedObstacleClearance(s.Prep[k], st.obstacleClearance, rule);
    };
    ClearanceSearch r =
        stepSearch(w, heat, calc, k, kObstacleOnly, true, [&](const SpanState& st) { return P < clearance(st); });
    if (withoutIce(w) && double(r.current) < 0.0001) {
        double T = w.airTemp;
        while (P > clearance(r.state) && clearance(r.state) > 0 && T < kSearchTempLimit && T > kSearchTempFloor) {
            T -= 1;
            calc.compute(k, T, r.state, kObstacleOnly);
        }
        r.conductorTemp = T;
    }
    return r;
}

double getAmperDDPrp(const model::TyLine& line, const model::TySpan& s, const Weather& w, const CalcContext& ctx) {
    ClearanceSearch ground = searchGroundCurrent(line, s, w, ctx);
    float C = std::min(kSearchLimit, ground.current);
    if (s.Prep[1].Lprep > 0.1f && s.PrepCount >= 1) {
        for (int k = 1; k <= s.PrepCount; ++k) {
            ClearanceSearch ob = searchObstacleCurrent(line, s, k, w, ctx, ObstacleRule::Signed);
            C = std::min(C, ob.current);
        }
    }
    return finiteOr(double(C) * s.Mpr, "permissible current by clearance");
}

}  // namespace engine
