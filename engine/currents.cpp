#include "engine/currents.h"

#include <algorithm>
#include <cmath>

#include "engine/error.h"
#include "engine/heat_balance.h"

namespace engine {

double getAmperMD(const model::TySpan& s, double Ta) { return currentForConductorTemp(s, s.Pr.TMax, Ta, s.Vv, s.Alfv); }

double getAmperDD(const model::TySpan& s, double Ta, const CalcContext& ctx) {
    return currentForConductorTemp(s, ctx.TDop, Ta, s.Vv, s.Alfv);
}

namespace {

bool bareDesign(const model::TySpan& s) { return s.Bgv < 0.001f && s.Gamma < 0.001f; }

// The design air temperature is the one asked for; the caller's span stays as it is.
model::TySpan atAirTemperature(const model::TySpan& s, double Ta) {
    model::TySpan copy = s;
    copy.Tvv = static_cast<float>(Ta);
    return copy;
}

// The obstacle searches need no scan of the ground clearance.
constexpr StateOptions kObstacleOnly{.minClearance = false, .minClearancePos = true};

// Raises the current in steps of 100, 10, 1 and 0.1 A while `keeps` holds for the state at
// the current's conductor temperature, each pass ending one step back.
template <class Keeps>
ClearanceSearch stepSearch(const model::TySpan& s, const SpanCalc& calc, int k, double Ta, StateOptions options,
                           bool withTempFloor, Keeps keeps) {
    ClearanceSearch r;
    float I = 0, step = 100;
    double T = 0;
    auto stateAt = [&](float current) {
        T = conductorTempForCurrent(s, Ta, s.Vv, s.Alfv, current);
        calc.compute(k, T, r.state, options);
    };
    if (bareDesign(s)) {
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

ClearanceSearch searchGroundCurrent(const model::TyLine& line, const model::TySpan& span, double Ta,
                                    const CalcContext& ctx) {
    const model::TySpan s = atAirTemperature(span, Ta);
    const SpanCalc calc(s);
    const double G = permissibleGroundClearance(line, s, ctx);
    ClearanceSearch r =
        stepSearch(s, calc, 1, Ta, StateOptions{}, false, [&](const SpanState& st) { return st.minClearance > G; });
    if (bareDesign(s) && double(r.current) < 0.0001) {
        double T = Ta;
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

ClearanceSearch searchObstacleCurrent(const model::TyLine& line, const model::TySpan& span, int k, double Ta,
                                      const CalcContext& ctx, ObstacleRule rule) {
    const model::TySpan s = atAirTemperature(span, Ta);
    const SpanCalc calc(s);
    const double P = permissibleObstacleClearance(line, s, k, ctx);
    auto clearance = [&](const SpanState& st) {
        return judgedObstacleClearance(s.Prep[k], st.obstacleClearance, rule);
    };
    ClearanceSearch r =
        stepSearch(s, calc, k, Ta, kObstacleOnly, true, [&](const SpanState& st) { return P < clearance(st); });
    if (bareDesign(s) && double(r.current) < 0.0001) {
        double T = Ta;
        while (P > clearance(r.state) && clearance(r.state) > 0 && T < kSearchTempLimit && T > kSearchTempFloor) {
            T -= 1;
            calc.compute(k, T, r.state, kObstacleOnly);
        }
        r.conductorTemp = T;
    }
    return r;
}

double getAmperDDPrp(const model::TyLine& line, const model::TySpan& s, double Ta, const CalcContext& ctx,
                     SpanState* lastState) {
    ClearanceSearch ground = searchGroundCurrent(line, s, Ta, ctx);
    float C = std::min(kSearchLimit, ground.current);
    SpanState last = ground.state;
    if (s.Prep[1].Lprep > 0.1f && s.PrepCount >= 1) {
        for (int k = 1; k <= s.PrepCount; ++k) {
            ClearanceSearch ob = searchObstacleCurrent(line, s, k, Ta, ctx, ObstacleRule::Signed);
            C = std::min(C, ob.current);
            last = ob.state;
        }
    }
    if (lastState) *lastState = last;
    return finiteOr(double(C) * s.Mpr, "permissible current by clearance");
}

}  // namespace engine
