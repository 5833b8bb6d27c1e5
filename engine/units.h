#pragma once
// Unit conversions of the stored values. The records keep the units of their screens and
// catalogues (diameters in cm, resistances per km, masses per km, forces in N); the
// formulas name each conversion by one of these.
namespace engine {

inline constexpr double kCmPerM = 100;          // a diameter in cm is this many hundredths of a metre
inline constexpr double kMmPerCm = 10;          // the wind formula takes the diameter in mm
inline constexpr double kMetresPerKm = 1000;    // Ohm/km → Ohm/m, kg/km → kG/m
inline constexpr double kNewtonsPerKgf = 9.81;  // breaking forces are stored in N, stresses in kG/mm²
inline constexpr double kGravity = 9.81;        // m/s², the buoyancy of warm air around the conductor

}  // namespace engine
