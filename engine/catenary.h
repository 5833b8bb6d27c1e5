#pragma once
// Where the conductor hangs: the catenary frame with x from the lowest point towards the
// second support, y(x) = A·cosh(x/A), A = σ/γ; the first support at x = −s/2, the second at
// L − s/2. f1, f2 heights of the suspension points above the lowest point, m.
//   σ horizontal stress, kG/mm²; γ specific load, kG/(m·mm²); L span length, m.
#include "engine/state_equation.h"
#include "model/records.h"

namespace engine {

// A point of the span's vertical plane, m.
struct Point {
    double x = 0, y = 0;
};

// The catenary of one solved state.
struct Catenary {
    double sigma = 0, gamma = 0, A = 0;
    double s = 0, s2 = 0;  // equivalent spans (lowestPoint)
    double f1 = 0, f2 = 0;
    double L = 0;
    static Catenary of(double sigma, double gamma, double L, double dh);
};

// Height of the conductor at x, m.
double conductorY(double sigma, double gamma, double x);
// Sag at x: the chord of the suspension points above the conductor, m.
double sagAt(double sigma, double gamma, double f2, double f1, double s, double L, double x);
// Height difference of the suspension points (H1 + h1) − (H2 + h2), m.
double suspensionDh(const model::TySpan& span);

}  // namespace engine
