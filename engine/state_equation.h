#pragma once
// Mechanical state of the conductor in a span.
//   σ horizontal stress, kG/mm²; γ specific load, kG/(m·mm²); A = σ/γ catenary parameter, m;
//   L span length, m; Δh = (H1 + h1) − (H2 + h2) height difference of the suspension points, m;
//   t temperature, °C; E modulus, kG/mm²; α expansion coefficient, 1/°C.
#include "engine/loads.h"
#include "model/records.h"

namespace engine {

inline constexpr int kLowestPointSteps = 1000000;   // Newton steps of lowestPoint
inline constexpr int kLowestPointNewtonSteps = 30;  // then the closed-form root
inline constexpr int kChangeStateSteps = 10000;     // Newton steps of the catenary state change
inline constexpr int kBisectionSteps = 200;         // halvings of the parabolic bisection
// Where an absolute tolerance can no longer be met (values past about 1e9, whose neighbouring
// doubles are further apart), the iterations stop at this fraction of the values instead.
inline constexpr double kRelativeTolerance = 1e-12;
inline constexpr double kIceDensityOfReference = 0.9;  // g/cm³, ice of the initial state

double elasticModulus(const model::TyConductor& c);
double thermalExpansionCoef(const model::TyConductor& c);
// The parabolic state equation; its root is the stress of the new state (γ, t).
double stateResidual(const model::TyConductor& c, double sigma, double sigma0, double gamma0, double t0, double gamma,
                     double t, double L);

// Twice the horizontal distances from the lowest point of the catenary to the first and
// to the second support (s and 2L − s).
struct LowestPoint {
    double s;
    double s2;
};
LowestPoint lowestPoint(double gamma, double sigma, double L, double dh);

// The state change on the catenary, with the parts that do not depend on the new state
// worked out once: the reference geometry and the material constants.
class StateChange {
public:
    StateChange(const model::TyConductor& c, double sigma0, double gamma0, double t0, double L, double dh);
    // Stress in the state (γ, t).
    double solve(double gamma, double t) const;
    // The residual at the lower end of solve's bisection interval: while it is positive the
    // bisection brackets the parabolic root and ends within its tolerance of it (its sign
    // test takes signs as equal a little past zero, which can only move the interval up).
    double lowerEndResidual(double gamma, double t) const;
    // True when no stress from sigma up can leave the parabolic stress to the catenary
    // refinement: the height equation at the parabolic lowest point is negative for a lower
    // second support, and falls with the stress otherwise.
    bool parabolicFrom(double gamma, double sigma) const;
    double alphaE() const { return alpha_ * E_; }
    // The temperature at which the parabolic equation's root at γ is sigma.
    double parabolicTemp(double gamma, double sigma) const;
    // The upper end of solve's bisection interval.
    double bisectionCeiling() const { return 20 * sigma0_; }

private:
    double bisection(double gamma, double t) const;
    double residual(double sigma, double gamma, double t) const;

    double E_, alpha_;
    double sigma0_, gamma0_, t0_, L_, dh_;
    double S0_;  // conductor length of the reference state, m
};

double changeState(const model::TyConductor& c, double sigma0, double gamma0, double t0, double gamma, double t,
                   double L, double dh);

}  // namespace engine
