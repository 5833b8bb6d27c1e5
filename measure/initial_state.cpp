#include "measure/initial_state.h"

#include <algorithm>

#include "engine/geometry.h"
#include "engine/ground_profile.h"
#include "engine/measurements.h"
#include "engine/state_equation.h"
#include "engine/tables.h"
#include "engine/transient.h"

namespace measure {

void restoreTvF1(model::TySpan& s) { s.Zam[1].Sag = static_cast<float>(engine::measuredSagAt(s, 1)); }

void measurementTemperature(model::TySpan& s, int k) { engine::measurementConductorTemp(s, k == 0 ? 1 : k); }

namespace {

void setReference(model::TySpan& s, double sigma, double t0) {
    s.Si = static_cast<float>(sigma);
    s.Tv = static_cast<float>(t0);
    s.V = 0;
    s.Bg = 0;
}

// The conductor temperature of measurement k: computed, or taken from a fit of the same
// span under another design wind, which does not enter it.
void conductorTempOf(model::TySpan& s, int k, const model::TySpan* fitted) {
    if (fitted)
        s.Zam[k].Tpr = fitted->Zam[k].Tpr;
    else
        engine::measurementConductorTemp(s, k);
}

// The latest measurement as it stands: its sag from the current geometry and ground
// profile, and its conductor temperature. A sag kept from an earlier geometry, or never
// computed for a slot other than the first, would fit a stress to stale data.
int refreshLatestMeasurement(model::TySpan& s, const model::TySpan* fitted) {
    const int m = engine::latestMeasurement(s);
    s.Zam[m].Sag = static_cast<float>(engine::measuredSagAt(s, m));
    conductorTempOf(s, m, fitted);
    return m;
}

// Stress at 25 °C without wind, ice and current from the latest measurement, refreshed
// first; nullopt when its sag is 0.
std::optional<double> stressFromLatestMeasurement(model::TySpan& s, const engine::CalcContext& ctx,
                                                  const model::TySpan* fitted = nullptr,
                                                  engine::SagFitMemo* memo = nullptr) {
    const int m = refreshLatestMeasurement(s, fitted);
    const model::TyZam& z = s.Zam[m];
    if (z.Sag == 0) return std::nullopt;
    const double L = s.Lpr;
    double sigma = L * L * engine::fitStartLoad(s, ctx.tables()) / (8 * double(z.Sag));
    sigma = engine::fitStressToSag(s, sigma, z.Sag, z.Vw, kQuickFitSteps, true, memo);
    // A clearance above the chord (negative sag): no positive stress reproduces it.
    if (!(sigma > 0)) return 0.0;
    const double gamma = engine::specificLoad(s.Pr, 0, 0, z.Vw, L);
    const double gamma1 = engine::specificLoad(s.Pr, 0, 0, 0, L);
    const double tm = (z.Tpr > 0 && z.Tpr > z.Ta) ? double(z.Tpr) : double(z.Ta);
    return engine::changeState(s.Pr, sigma, gamma, tm, gamma1, kReferenceTemp, L, engine::suspensionDh(s));
}

bool quickInitialState(model::TySpan& s, const engine::CalcContext& ctx, const model::TySpan* fitted,
                       engine::SagFitMemo* memo) {
    if (ctx.twoPointMethod) {
        setReference(s, engine::stressFromTwoPoints(s, s.UseSea != 0), kReferenceTemp);
        return true;
    }
    auto sigma = stressFromLatestMeasurement(s, ctx, fitted, memo);
    if (!sigma) return false;
    setReference(s, std::max(0.0, *sigma), kReferenceTemp);
    return true;
}

bool recompute(model::TySpan& span, const engine::CalcContext& ctx, const model::TySpan* fitted,
               engine::SagFitMemo* memo) {
    restoreTvF1(span);
    // The quick initial state computes the latest measurement's conductor temperature
    // itself: when that is the first one, once is enough.
    if (ctx.twoPointMethod || engine::latestMeasurement(span) != 1) conductorTempOf(span, 1, fitted);
    return quickInitialState(span, ctx, fitted, memo);
}

}  // namespace

bool BitBtnRsNuClick2(model::TySpan& s, const engine::CalcContext& ctx) {
    return quickInitialState(s, ctx, nullptr, nullptr);
}

bool fullCalculation(model::TySpan& s, const engine::CalcContext& ctx) {
    if (ctx.twoPointMethod) {
        setReference(s, engine::stressFromTwoPoints(s, s.UseSea != 0), kReferenceTemp);
        return true;
    }
    s.RU = 1;
    auto sigma = stressFromLatestMeasurement(s, ctx);
    if (!sigma) return false;
    setReference(s, *sigma, kReferenceTemp);
    return true;
}

std::vector<int> fullCalculation(model::TyLine& line, const engine::CalcContext& ctx) {
    std::vector<int> skipped;
    for (int k = 1; k <= line.SpanCount; ++k)
        if (!fullCalculation(line.Spans[std::size_t(k)], ctx)) skipped.push_back(k);
    return skipped;
}

std::optional<std::string> calculateInitialState(model::TySpan& s, const engine::CalcContext& ctx) {
    engine::GroundProfileScope profile(s, ctx.twoPointMethod);
    const double sigma = engine::stressFromMeasurements(false, s, ctx);
    if (!ctx.twoPointMethod) setReference(s, sigma, s.Zam[engine::latestMeasurement(s)].Ta);
    return profile.refused();
}

}  // namespace measure

#include "engine/error.h"
#include "engine/input_ranges.h"

namespace measure {

int refreshLineStresses(model::TyLine& line, const catalogs::ClearanceTables& tables, float TDop) {
    int changed = 0;
    for (int k = 1; k <= line.SpanCount; ++k) {
        model::TySpan& s = line.Spans[std::size_t(k)];
        if (s.Lpr == 0 || s.Hpr1 == 0 || s.Hpr2 == 0 || s.Zam[1].DateTime == kNoRefreshDate) continue;
        const model::TySpan original = s;
        if (s.RegV < 1 || s.RegV > 7) s.RegV = 1;
        if (s.RegG < 1 || s.RegG > 7) s.RegG = 1;
        // Values no calculation can use leave the span as it is, as an error would.
        if (engine::spanInputProblems(s, engine::kRecomputingInputs).empty()) {
            engine::CalcContext ctx{&tables, TDop, model::suggestsTwoPointMethod(s)};
            const model::TySpan before = s;
            try {
                restoreTvF1(s);
                measurementTemperature(s, 1);
                BitBtnRsNuClick2(s, ctx);
            } catch (const engine::EngineError&) {
                s = before;
            }
        }
        if (!(s == original)) ++changed;
    }
    return changed;
}

bool recomputeInitialState(model::TySpan& span, const engine::CalcContext& ctx) {
    return recompute(span, ctx, nullptr, nullptr);
}

bool recomputeInitialState(model::TySpan& span, const engine::CalcContext& ctx, const model::TySpan* fitted,
                           engine::SagFitMemo& memo) {
    return recompute(span, ctx, fitted, &memo);
}

}  // namespace measure
