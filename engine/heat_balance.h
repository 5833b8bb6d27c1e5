#pragma once
// Steady heat balance of one bare conductor: Joule and solar heat against convection and
// radiation.
//   Tc conductor temperature, Ta air temperature, °C; v wind speed, m/s;
//   w angle between wind and span axis, degrees; I current of one conductor, A.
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
// Heat given off per metre and per kelvin of overtemperature, W/(m·K).
double heatLossCoef(const model::TySpan& s, double Tc, double Ta, double v, double w);
// Resistance at temperature T, Ohm/m.
double resistanceAt(const model::TySpan& s, double T);
// Solar heat per metre, W/m; x = 1 under design conditions, the month factor for a measurement.
double solarGain(const model::TySpan& s, double x);
// Same, with the sky state given instead of the span's own.
double solarGain(const model::TySpan& s, double x, int skyState);
// Steady conductor temperature for the current of one conductor, °C; the last value once it
// passes kTempCeiling. Throws EngineError when it does not settle within kTempIterations.
double conductorTempForCurrent(const model::TySpan& s, double Ta, double v, double w, double I);
// Current of the whole phase (Mpr conductors) that holds the conductor at T, A; 0 when the
// conductor would be colder than the air or the sun alone heats it beyond T.
double currentForConductorTemp(const model::TySpan& s, double T, double Ta, double v, double w);
// The same for one conductor.
double currentPerConductor(const model::TySpan& s, double T, double Ta, double v, double w);

}  // namespace engine
