#pragma once
// Steady heat balance of one bare conductor: Joule and solar heat against convection and
// radiation.
//   Tc conductor temperature, Ta air temperature, °C; v wind speed, m/s;
//   w angle between wind and span axis, degrees; I current of one conductor, A.
#include "engine/weather.h"
#include "model/records.h"

namespace engine {

inline constexpr double kEmissivity = 0.6;
inline constexpr double kAbsorptivity = 0.6;
inline constexpr double kRadiationConst = 5.67;  // W/(m²·K⁴), absolute temperatures / 100
inline constexpr double kZeroKelvin = 273;
// π as the heat-exchange perimeter π·d is taken (four digits, as the rules write it).
inline constexpr double kPerimeterPi = 3.1415;
inline constexpr int kTempIterations = 100000;  // bound of the steady-temperature iteration; reaching it is an error
inline constexpr double kTempCeiling = 400;     // °C where that iteration stops

double windAngleFactor(double w);
// Resistance at temperature T, Ohm/m.
double resistanceAt(const model::TySpan& s, double T);
// Solar heat per metre under a sky state, W/m; x = 1 under design conditions, the month
// factor for a measurement.
double solarGain(const model::TySpan& s, double x, int skyState);

// The heat given off by a conductor of diameter D cm in air of temperature Ta and wind v, w:
// what does not depend on the conductor temperature is worked out once.
class HeatLoss {
public:
    HeatLoss(const model::TyConductor& c, double Ta, double v, double w);
    // Per metre and per kelvin of overtemperature at conductor temperature Tc, W/(m·K).
    double at(double Tc) const;

private:
    double Ta_, v_, d_, b4_, lambda_, Re_, KwRe_, KwRe2_, gd3_, TaK_, nu2_;
    bool angleKnown_;
};
double heatLossCoef(const model::TySpan& s, double Tc, double Ta, double v, double w);

// The heat balance of a span's conductor in one weather (its current aside), for the many
// temperatures and currents a search tries.
class HeatBalance {
public:
    HeatBalance(const model::TySpan& s, const Weather& w);
    // Steady conductor temperature for the current of one conductor, °C; the last value once
    // it passes kTempCeiling. Throws EngineError when it does not settle within
    // kTempIterations.
    double conductorTemp(double I) const;
    // Current of one conductor that holds it at T, A; 0 when the conductor would be colder
    // than the air or the sun alone heats it beyond T.
    double currentPerConductor(double T) const;
    // The same for the whole phase (Mpr conductors).
    double phaseCurrent(double T) const;

private:
    const model::TySpan& s_;
    double Ta_;
    HeatLoss loss_;
    double Psun_;
};

double conductorTempForCurrent(const model::TySpan& s, const Weather& w, double I);
double currentForConductorTemp(const model::TySpan& s, double T, const Weather& w);
double currentPerConductor(const model::TySpan& s, double T, const Weather& w);

}  // namespace engine
