#pragma once
// The three permissible currents of a span in a weather, A, for the whole phase.
#include "engine/context.h"
#include "engine/geometry.h"
#include "engine/weather.h"
#include "model/records.h"

namespace engine {

inline constexpr float kSearchLimit = 5000;      // A per conductor
inline constexpr double kSearchTempLimit = 250;  // °C
inline constexpr double kSearchTempFloor = -50;  // °C

// Current that heats the conductor to its maximum temperature.
double getAmperMD(const model::TySpan& s, const Weather& w);
// Current that heats it to the configured long-term temperature.
double getAmperDD(const model::TySpan& s, const Weather& w, const CalcContext& ctx);

// What the clearance search found besides the current.
struct ClearanceSearch {
    float current = 0;         // per conductor, A
    double conductorTemp = 0;  // conductor temperature where the search stopped, °C
    SpanState state;           // the last span state computed
};

// The ground part of the clearance search: the largest current per conductor that keeps
// the ground clearance; at zero current, the conductor temperature that would keep it.
ClearanceSearch searchGroundCurrent(const model::TyLine& line, const model::TySpan& s, const Weather& w,
                                    const CalcContext& ctx);
// How an obstacle's clearance is judged. The permissible current itself and the
// temperature report take the signed value, so an object above the conductor allows no
// current; the span and line reports let a crossed overhead line, which may pass above the
// conductor, count by its distance from it.
enum class ObstacleRule { Signed, ReportDistance };
// The clearance above obstacle p as the rule judges it, m.
double judgedObstacleClearance(const model::TyPrep& p, double clearance, ObstacleRule rule);

// The same for obstacle k.
ClearanceSearch searchObstacleCurrent(const model::TyLine& line, const model::TySpan& s, int k, const Weather& w,
                                      const CalcContext& ctx, ObstacleRule rule);

// Largest current of the phase that keeps every permissible clearance.
double getAmperDDPrp(const model::TyLine& line, const model::TySpan& s, const Weather& w, const CalcContext& ctx);

}  // namespace engine
