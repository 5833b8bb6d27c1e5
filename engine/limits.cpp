/*
 * Turns a span's breaking force into a permissible stress and tension, and compares results with
 * them and with the ground clearance. Each flag is set only when a limit is strictly exceeded, so
 * a value equal to its limit passes.
 */
#include "engine/limits.h"

namespace engine {

double permissibleStress(const model::TySpan& s) {
    // Newtons are converted to kilograms-force, divided by the load section and then by the safety
    // factor. With a load section of 100 and Frz equal to 20000 kgf in newtons, the result is 100
    // kG/mm². Frz = 0 flags any positive stress.
    return s.Frz / loadSection(s.Pr) / kNewtonsPerKgf / kBreakingSafetyFactor;
}

double permissibleTension(const model::TySpan& s) { return double(s.Frz) / kNewtonsPerKgf / kBreakingSafetyFactor; }

CurrentBreaks currentBreaks(const CurrentCheck& c) {
    CurrentBreaks b;
    b.ground = c.groundCurrent <= 0;
    b.obstacle = c.hasObstacle && c.obstacleCurrent <= 0;
    b.heating = c.conductorTemp > c.maxTemp;
    return b;
}

bool currentViolated(const CurrentCheck& c) { return currentBreaks(c).any(); }

MechanicalCheck mechanicalViolations(const model::TySpan& s, const SpanState& st, double G) {
    MechanicalCheck m;
    m.stress = permissibleStress(s) < st.stress;
    m.tension = permissibleTension(s) < st.maxTension;
    m.midClearance = st.midClearance < G;
    m.minClearance = st.minClearance < G;
    return m;
}

}  // namespace engine
