/*
 * Builds a solved state's catenary and measures heights and sags on it: Catenary::of places the
 * supports by lowestPoint's equivalent spans, and sagAt drops the support chord to the curve.
 */
#include "engine/catenary.h"

#include <cmath>

#include "engine/error.h"

namespace engine {

Catenary Catenary::of(double sigma, double gamma, double L, double dh) {
    Catenary c;
    c.sigma = sigma;
    c.gamma = gamma;
    c.L = L;
    c.A = sigma / gamma;
    const LowestPoint lp = lowestPoint(gamma, sigma, L, dh);
    c.s = lp.s;
    c.s2 = lp.s2;
    c.f1 = finiteOr(c.A * (std::cosh(c.s / (2 * c.A)) - 1), "suspension height above the lowest point");
    c.f2 = finiteOr(c.A * (std::cosh(c.s2 / (2 * c.A)) - 1), "suspension height above the lowest point");
    return c;
}

double conductorY(double sigma, double gamma, double x) { return (sigma / gamma) * std::cosh(x * gamma / sigma); }

double sagAt(double sigma, double gamma, double f2, double f1, double s, double L, double x) {
    const double A = sigma / gamma;
    // The chord fraction (2x + s)/(2L) is 0 at x = −s/2, where cosh gives f1 + A, so the sag there
    // is 0.
    return f1 + A + ((2 * x + s) / (2 * L)) * (f2 - f1) - A * std::cosh(x / A);
}

double suspensionDh(const model::TySpan& span) {
    return (double(span.H1) + double(span.Hpr1)) - (double(span.H2) + double(span.Hpr2));
}

}  // namespace engine
