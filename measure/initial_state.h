#pragma once
// The initial state of a span from its measurements: the routines that the window, the
// imports and the line calculation run after the measurements of a span may have changed.
#include <optional>
#include <string>
#include <vector>

#include "catalogs/clearance_catalog.h"
#include "engine/context.h"
#include "engine/measurements.h"
#include "model/records.h"

namespace measure {

inline constexpr double kReferenceTemp = 25;  // °C, the air temperature of the initial state
inline constexpr int kQuickFitSteps = 1000000;

// Sag of measurement 1 from its clearance and the ground at mid-span.
void restoreTvF1(model::TySpan& s);
// Conductor temperature of measurement k (1 when 0), written into its Tpr.
void measurementTemperature(model::TySpan& s, int k = 1);
// Quick initial state: Si at 25 °C without wind, ice and current from the latest
// measurement (stressFromTwoPoints in the two-point method). The sag and conductor
// temperature of that measurement are recomputed and stored in its slot first. Returns
// false and leaves the initial state unchanged when its sag is 0.
bool BitBtnRsNuClick2(model::TySpan& s, const engine::CalcContext& ctx);
// "Полный расчёт": the initial state of every span of the line, each from its latest
// measurement recomputed as above; returns the numbers of the spans left unchanged because
// their latest measurement has no sag.
std::vector<int> fullCalculation(model::TyLine& line, const engine::CalcContext& ctx);
// The same for one span; false when it was left unchanged.
bool fullCalculation(model::TySpan& s, const engine::CalcContext& ctx);
// "Расчёт": ground-profile upkeep around stressFromMeasurements; the stress and its
// reference state (the air temperature of the latest measurement, no wind, no ice) are
// stored. Returns the profile limit message when the profile could not be extended.
std::optional<std::string> calculateInitialState(model::TySpan& s, const engine::CalcContext& ctx);

}  // namespace measure

namespace measure {

// The date of a measurement slot that marks a span whose stress is not to be refreshed.
inline constexpr double kNoRefreshDate = 42353.607107;

// The stress refresh of a line chosen in the line list: every span with a length, both
// suspension heights and a usable first measurement gets its initial state recomputed
// (regions outside 1..7 become 1; the method follows the span's measurement points);
// errors, and values no calculation can use (engine/input_ranges.h), leave that span as it is. Returns the number of
// spans that changed: a refresh that stores what the span already held changes nothing.
int refreshLineStresses(model::TyLine& line, const catalogs::ClearanceTables& tables, float TDop);

// The three initial-state routines a line calculation runs for each span; false when the
// latest measurement has no sag (the initial state is then left as it was).
bool recomputeInitialState(model::TySpan& span, const engine::CalcContext& ctx);
// The same for one of several fits of a span that differ only in its design conditions:
// the measurements' conductor temperatures, which these do not enter, are taken from an
// earlier fit (fitted, as recomputeInitialState left it; none for the first), and the sag
// fits share what they found (memo, the same for all of them).
bool recomputeInitialState(model::TySpan& span, const engine::CalcContext& ctx, const model::TySpan* fitted,
                           engine::SagFitMemo& memo);

}  // namespace measure
