#pragma once
// What the rules allow a span, and when a result breaks them: the one home of the rules
// by which the span report and the line table colour a row red.
#include "engine/geometry.h"
#include "engine/units.h"
#include "model/records.h"

namespace engine {

// The conductor may carry half its breaking force.
inline constexpr double kBreakingSafetyFactor = 2;

// Permissible stress, kG/mm², and tension, kG, of the span's conductor.
double permissibleStress(const model::TySpan& s);
double permissibleTension(const model::TySpan& s);

// The currents a regime is judged by, per conductor, A; temperatures °C.
struct CurrentCheck {
    double groundCurrent = 0;  // largest current keeping the ground clearance
    bool hasObstacle = false;
    double obstacleCurrent = 0;  // the same for the obstacle
    double conductorTemp = 0;    // at the design current
    double maxTemp = 0;          // of the conductor
};
// Which of the current checks fail: no current keeps the ground clearance, none keeps the
// obstacle clearance, the design current heats the conductor beyond its maximum temperature.
struct CurrentBreaks {
    bool ground = false, obstacle = false, heating = false;
    bool any() const { return ground || obstacle || heating; }
};
CurrentBreaks currentBreaks(const CurrentCheck& c);
// Any of them.
bool currentViolated(const CurrentCheck& c);

// The mechanical results against their limits.
struct MechanicalCheck {
    bool stress = false, tension = false, midClearance = false, minClearance = false;
};
MechanicalCheck mechanicalViolations(const model::TySpan& s, const SpanState& st, double groundClearance);

}  // namespace engine
