/*
 * Computes the loads on a conductor: its own weight, the wind on it bare or iced, and the specific
 * load, which is the combined load divided by the nominal cross-section. specificLoad adds the ice
 * weight to the own weight and combines that with the horizontal wind as a vector sum.
 * fitStartLoad gives the starting load for the sag fit from own weight plus the span's design
 * wind, using the wind unevenness of its region's speed.
 */
#include "engine/loads.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/error.h"
#include "engine/tables.h"

namespace engine {

double loadSection(const model::TyConductor& c) {
    double F = double(c.SAlNom) + double(c.SStNom);
    // The negated comparison also rejects NaN, so every specific load divides by a positive
    // section.
    if (!(F > 0)) throw EngineError("the conductor has no cross-section");
    return F;
}

double ownWeightPerMetre(const model::TyConductor& c) { return (double(c.MAl) + double(c.MSt)) / kMetresPerKm; }

double windLoadPerMetre(double a, double Cx, double K, double D, double v) {
    return kWindPressureFactor * a * Cx * K * D * kMmPerCm * v * v;
}

double specificLoad(const model::TyConductor& c, double b, double rho, double v, double L) {
    const double D = c.D;
    const double p1 = ownWeightPerMetre(c);
    // Ice: a hollow cylinder of wall b around the conductor, in g/cm per ρ → kG/m.
    const double pi = std::numbers::pi * rho * b * (D + b) * 100 * 0.001;
    const double pv = p1 + pi;
    // Any ice gives 1.2, and so does a bare conductor under 2 cm; only a bare thick one gets 1.1.
    // For example, b=0 with D=1.5 gives 1.2, and b=0 with D=2.5 gives 1.1.
    const double Cx = b > 0 ? kDragThinOrIced : (D < 2 ? kDragThinOrIced : kDragThick);
    const double K = kSpanLengthCoef(L);
    const double a = kWindUnevenness(v);
    const double pw0 = windLoadPerMetre(a, Cx, K, D, v);          // on the bare conductor
    const double pwi = windLoadPerMetre(a, Cx, K, 2 * b + D, v);  // on the iced conductor
    // Ice or wind at or below 0.01 counts as none. Both wind loads are computed anyway, and only
    // the one that matches the case is used.
    const bool iced = b > 0.01, windy = v > 0.01;
    double p;
    if (!iced && !windy)
        p = p1;
    else if (iced && !windy)
        p = pv;
    else if (!iced)
        p = std::sqrt(p1 * p1 + pw0 * pw0);
    else
        p = std::sqrt(pv * pv + pwi * pwi);
    return finiteOr(p / loadSection(c), "specific load");
}

double fitStartLoad(const model::TySpan& s, const catalogs::ClearanceTables& t) {
    // The region is clamped to 1..10 before it indexes the wind table.
    const double regionWind = t.WindByRegion[std::clamp(s.RegV, 1, 10)];
    const double F = loadSection(s.Pr);
    const double gw =
        windLoadPerMetre(kWindUnevenness(regionWind), kDragThinOrIced, kSpanLengthCoef(s.Lpr), s.Pr.D, s.Vv) / F;
    return gw + ownWeightPerMetre(s.Pr) / F;
}

}  // namespace engine
