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

HeatingResult heatingCurve(const model::TySpan& s, const Weather& w, double I, double x, double tolerance,
                           const std::function<void(double)>& perStep) {
    const double Psun = solarGain(s, x, w.sky);
    const double Ta = w.airTemp;
    const HeatLoss loss(s.Pr, Ta, w.windSpeed, w.windAngle);
    HeatingResult r;
    double T = Ta, Tprev = Ta - 2;
    float t = 0;
    const double dtSeconds = double(kTimeStep) * 60;
    while (std::fabs(T - Tprev) > tolerance && t < kTimeLimit) {
        Tprev = T;
        const double P = I * I * resistanceAt(s, Tprev) + Psun - loss.at(Tprev) * (Tprev - Ta);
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

Weather measurementWeather(const model::TyZam& z) {
    return {.airTemp = z.Ta, .windSpeed = z.Vw, .windAngle = z.Alfw, .sky = z.Tzv};
}

void measurementConductorTemp(model::TySpan& s, int k) {
    model::TyZam& z = s.Zam[k];
    const HeatingResult r = heatingCurve(s, measurementWeather(z), z.I, solarMonthFactor(z.DateTime), 0.01);
    z.Tpr = static_cast<float>(r.Tprev);
}

}  // namespace engine
