#pragma once
// Loads on a conductor.
//   p load per metre of conductor, kG/m; F = S_al + S_st nominal cross-section, mm²;
//   γ = p/F specific load, kG/(m·mm²); D conductor diameter, cm; b ice wall, cm;
//   ρ ice density, g/cm³; v wind speed, m/s; L span length, m.
#include "catalogs/clearance_catalog.h"
#include "engine/units.h"
#include "model/records.h"

namespace engine {

// Wind pressure q = v²/16 kG/m² at v m/s; with the diameter in mm this gives the load in
// kG/m through the factor 1/16/1000.
inline constexpr double kWindPressureFactor = 6.25e-5;
// Drag coefficient of iced and of thin (D < 2 cm) conductors; bare thick ones have 1.1.
inline constexpr double kDragThinOrIced = 1.2;
inline constexpr double kDragThick = 1.1;

// Load divisor of a conductor: nominal aluminium plus steel section, mm².
double loadSection(const model::TyConductor& c);
// Own weight of the conductor, kG/m.
double ownWeightPerMetre(const model::TyConductor& c);
// Wind load on a conductor (or iced conductor) of outer diameter D cm, kG/m, with the
// wind-unevenness coefficient a, drag coefficient Cx and span-length coefficient K.
double windLoadPerMetre(double a, double Cx, double K, double D, double v);

// Specific load of the conductor with ice wall b of density ρ in wind v on a span of
// length L.
double specificLoad(const model::TyConductor& c, double b, double rho, double v, double L);

// The specific load that starts the fit of a stress to a measured sag: own weight and the
// span's design wind, with the wind unevenness of its wind region's speed.
double fitStartLoad(const model::TySpan& s, const catalogs::ClearanceTables& t);

}  // namespace engine
