/*
 * Sets up a conductor's heat balance: a loss coefficient from convection and radiation, resistance
 * that grows with temperature, and solar gain. HeatLoss works out the air terms for one weather
 * once, so at() only handles the part that depends on conductor temperature. HeatBalance combines
 * loss, resistance and sun, iterating to a temperature for a current or inverting directly to a
 * current for a temperature.
 */
#include "engine/heat_balance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/error.h"
#include "engine/units.h"

namespace engine {

// Between 20 and 80 degrees the factor is interpolated between whole tens, from t[1] at 80 to t[7]
// at 20. For w = 45: k = 4 and f = 0.5, giving 0.78 + 0.5·0.10 = 0.83.
double windAngleFactor(double w) {
    if (std::isnan(w)) throw EngineError("wind direction is not a number");
    if (w >= 80) return 1.0;
    if (w <= 20) return 0.55;
    static constexpr double t[8] = {0, 1.0, 0.98, 0.94, 0.88, 0.78, 0.67, 0.55};
    double tenth = w / 10;
    int k = 8 - static_cast<int>(std::trunc(tenth));
    double f = tenth - std::trunc(tenth);
    return t[k + 1] + f * (t[k] - t[k + 1]);
}

HeatLoss::HeatLoss(const model::TyConductor& c, double Ta, double v, double w)
    : Ta_(Ta), v_(v), d_(c.D / kCmPerM * 1.33), angleKnown_(!std::isnan(w)) {
    const double b = (Ta + kZeroKelvin) / 100;
    b4_ = b * b * b * b;
    lambda_ = 0.0244 * std::sqrt(1 + 0.0069 * Ta);   // air conductivity, W/(m·K)
    const double nu = 1.328e-5 * (1 + 0.0069 * Ta);  // air viscosity, m²/s
    Re_ = v * d_ / nu;
    // A direction that is not a number is an error when the loss is asked for.
    KwRe_ = (angleKnown_ ? windAngleFactor(w) : 0) * Re_;
    KwRe2_ = KwRe_ * KwRe_;
    gd3_ = kGravity * d_ * d_ * d_;
    TaK_ = Ta + kZeroKelvin;
    nu2_ = nu * nu;
}

double HeatLoss::at(double Tc) const {
    // The deferred error for an unknown direction is raised on each use of the loss.
    if (!angleKnown_) windAngleFactor(std::numeric_limits<double>::quiet_NaN());
    const double Ta = Ta_, d = d_;
    double ar = 0;  // radiation, W/(m²·K)
    // Radiation counts only above Ta + 0.1, which also keeps Tc − Ta away from zero.
    if (!(Ta + 0.1 > Tc)) {
        const double a = (Tc + kZeroKelvin) / 100;
        ar = kEmissivity * kRadiationConst * (a * a * a * a - b4_) / (Tc - Ta);
    }
    // A conductor colder than the air has no buoyant flow to speak of.
    const double Gr = std::max(0.0, gd3_ * (Tc - Ta) / TaK_ / nu2_);
    // Below 1 m/s the wind and buoyant terms add directly; otherwise they combine as a root sum of
    // squares.
    const double Reff = v_ < 1 ? KwRe_ + std::sqrt(Gr) : std::sqrt(KwRe2_ + 0.5 * Gr);
    // The laws are chosen by the wind's Reynolds number, not by Reff.
    double Nu;
    if (Re_ >= 200000)
        Nu = 0.0201 * std::pow(Reff, 0.8);
    else if (Re_ >= 1000)
        Nu = 0.218 * std::pow(Reff, 0.6);
    else
        Nu = 0.437 * std::pow(Reff, 0.5);
    const double ac = Nu * lambda_ / d;
    // ar and ac are in W/(m²·K); multiplying by d turns the result into a loss per metre and
    // kelvin.
    return kPerimeterPi * ar * d + kPerimeterPi * ac * d;
}

double heatLossCoef(const model::TySpan& s, double Tc, double Ta, double v, double w) {
    return HeatLoss(s.Pr, Ta, v, w).at(Tc);
}

double resistanceAt(const model::TySpan& s, double T) {
    // The resistance is linear in temperature: T = 70 with AlfaR = 0.004 gives 1.2·R20, taken per
    // metre.
    return ((T - 20) * double(s.Pr.AlfaR) + 1) * double(s.Pr.R20) / kMetresPerKm;
}

double solarGain(const model::TySpan& s, double x, int skyState) {
    const double Hs = s.H1;
    const double KH = Hs > 150 ? 0.116 * std::log10(Hs) + 0.752 : 1;
    const double h = 113.5 - double(s.Fi);  // noon height of the sun at the summer solstice, degrees
    constexpr double rad = std::numbers::pi / 180;
    const double theta = std::acos(std::cos((180 - double(s.AngP)) * rad) * std::cos(h * rad));
    double q = 0;  // direct radiation, W/m²
    switch (skyState) {
        case 0:
            q = 250.874 + 27.637 * h - 0.3394 * h * h + 0.0014435 * h * h * h;
            break;
        case 1:
            q = 134.282 + 26.738 * h - 0.3134 * h * h + 0.0012893 * h * h * h;
            break;
        case 2:
            q = -21.092 + 27.492 * h - 0.318 * h * h + 0.001357 * h * h * h;
            break;
        default:
            q = 0;
    }
    // HeatBalance passes x = 1, giving the gain per metre.
    return std::sin(theta) * kAbsorptivity * KH * double(s.Pr.D) * x * q / kCmPerM;
}

HeatBalance::HeatBalance(const model::TySpan& s, const Weather& w)
    : s_(s), Ta_(w.airTemp), loss_(s.Pr, w.airTemp, w.windSpeed, w.windAngle), Psun_(solarGain(s, 1, w.sky)) {}

// This is the fixed point T = Ta + (I²R(T) + Psun)/K(T). Tprev starts 1 K lower so the loop runs
// at least once. It stops on a step of 0.1 K or less, or at kTempCeiling, and returns the last T.
double HeatBalance::conductorTemp(double I) const {
    const double Ta = Ta_, Psun = Psun_;
    double T = Ta + 5, Tprev = T - 1;
    // A fixed point that is not reached in this many steps is no temperature at all.
    auto settling = [&] { return std::fabs(T - Tprev) > 0.1 && std::fabs(T - Tprev) > 1e-12 * std::fabs(T); };
    for (int i = 0; settling() && T < kTempCeiling; ++i) {
        // kTempIterations updates are allowed; needing another raises an error.
        if (i == kTempIterations) throw EngineError("the conductor temperature does not settle");
        Tprev = T;
        const double K = loss_.at(Tprev);
        if (K <= 0.01)
            T = Ta;
        else
            T = Ta + I * I * resistanceAt(s_, Tprev) / K + Psun / K;
        if (!std::isfinite(T)) throw EngineError("conductor temperature is not a finite number");
    }
    return T;
}

double HeatBalance::currentPerConductor(double T) const {
    const double Ta = Ta_;
    // Below air temperature, or when the sun alone heats past T (a negative radicand), the current
    // is 0.
    if (T < Ta) return 0;
    const double K = loss_.at(T);
    const double R = resistanceAt(s_, T);
    if (!(R > 0)) throw EngineError("conductor resistance is not positive");
    const double radicand = (K * (T - Ta) - Psun_) / R;
    if (std::isnan(radicand)) throw EngineError("permissible current is not a finite number");
    if (radicand < 0) return 0;
    return finiteOr(std::sqrt(radicand), "permissible current");
}

double HeatBalance::phaseCurrent(double T) const { return s_.Mpr * currentPerConductor(T); }

double conductorTempForCurrent(const model::TySpan& s, const Weather& w, double I) {
    return HeatBalance(s, w).conductorTemp(I);
}

double currentPerConductor(const model::TySpan& s, double T, const Weather& w) {
    return HeatBalance(s, w).currentPerConductor(T);
}

double currentForConductorTemp(const model::TySpan& s, double T, const Weather& w) {
    return HeatBalance(s, w).phaseCurrent(T);
}

}  // namespace engine
