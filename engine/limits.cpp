#include "engine/limits.h"

namespace engine {

double permissibleStress(const model::TySpan& s) {
    return s.Frz / loadSection(s.Pr) / kNewtonsPerKgf / kBreakingSafetyFactor;
}

double permissibleTension(const model::TySpan& s) { return double(s.Frz) / kNewtonsPerKgf / kBreakingSafetyFactor; }

bool currentViolated(const CurrentCheck& c) {
    return c.groundCurrent <= 0 || (c.hasObstacle && c.obstacleCurrent <= 0) || c.conductorTemp > c.maxTemp;
}

MechanicalCheck mechanicalViolations(const model::TySpan& s, const SpanState& st, double G) {
    MechanicalCheck m;
    m.stress = permissibleStress(s) < st.stress;
    m.tension = permissibleTension(s) < st.maxTension;
    m.midClearance = st.midClearance < G;
    m.minClearance = st.minClearance < G;
    return m;
}

}  // namespace engine
