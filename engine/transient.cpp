#include "engine/transient.h"

#include <cmath>

#include "engine/error.h"
#include "engine/heat_balance.h"
#include "engine/tables.h"
#include "engine/units.h"

namespace engine {

double heatCapacity(const model::TyConductor& c, double T) {
    // Specific heats of aluminium and steel, J/(kg·K), rising with temperature; masses per km.
    return (886 * (1 + 0.000534 * T) * double(c.MAl) + 437 * (1 + 0.001076 * T) * double(c.MSt)) / kMetresPerKm;
}

HeatingResult heatingCurve(const model::TySpan& s, double Ta, double v, double w, double I, double x, double tolerance,
                           const std::function<void(double)>& perStep, int skyState) {
    const double Psun = solarGain(s, x, skyState);
    HeatingResult r;
    double T = Ta, Tprev = Ta - 2;
    float t = 0;
    const double dtSeconds = double(kTimeStep) * 60;
    while (std::fabs(T - Tprev) > tolerance && t < kTimeLimit) {
        Tprev = T;
        const double P = I * I * resistanceAt(s, Tprev) + Psun - heatLossCoef(s, Tprev, Ta, v, w) * (Tprev - Ta);
        T = T + P * dtSeconds / heatCapacity(s.Pr, T);
        if (!std::isfinite(T)) throw EngineError("the conductor heating cannot be followed (no conductor mass?)");
        // A step so large that it overshoots past absolute zero follows no conductor: the
        // current is far beyond what the conductor can carry.
        if (T < -kZeroKelvin) throw EngineError("the conductor heating cannot be followed (the current is too large)");
        t += kTimeStep;
        ++r.steps;
        if (perStep) perStep(Tprev);
    }
    r.T = T;
    r.Tprev = Tprev;
    return r;
}

HeatingResult heatingCurve(const model::TySpan& s, double Ta, double v, double w, double I, double x, double tolerance,
                           const std::function<void(double)>& perStep) {
    return heatingCurve(s, Ta, v, w, I, x, tolerance, perStep, s.Tzv);
}

void measurementConductorTemp(model::TySpan& s, int k) {
    model::TyZam& z = s.Zam[k];
    const HeatingResult r = heatingCurve(s, z.Ta, z.Vw, z.Alfw, z.I, solarMonthFactor(z.DateTime), 0.01, {}, z.Tzv);
    z.Tpr = static_cast<float>(r.Tprev);
}

}  // namespace engine
