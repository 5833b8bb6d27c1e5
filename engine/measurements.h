#pragma once
// The conductor stress that reproduces measured clearances, reduced to the span's
// reference state.
#include <limits>
#include <string>

#include "engine/context.h"
#include "model/records.h"

namespace engine {

inline constexpr int kStressSearchSteps = 1000000;  // bound of the sag-fitting searches

inline constexpr const char* kCheckFirstPoint =
    "Невозможно рассчитать напряжение в проводе, проверьте данные первого замера в пролёте № ";
inline constexpr const char* kCheckSecondPoint =
    "Невозможно рассчитать напряжение в проводе, проверьте данные второго замера в пролёте № ";
inline constexpr const char* kCheckMidSpan =
    "Невозможно рассчитать напряжение в проводе, проверьте данные замера в середине пролёта № ";

// The measurement with the latest date (the lower slot wins ties).
int latestMeasurement(const model::TySpan& s);

// Empty when the measurements can be used, else the message of the last failed check.
// May switch the span's sea-level flag.
std::string checkMeasurements(bool twoPointMethod, model::TySpan& s);
// Sag at mid-span from the clearance measured in slot k, m.
double measuredSagAt(const model::TySpan& s, int k);
// Stress from the measurements. One measurement: the latest one throughout, reduced to its
// air temperature without wind, ice and current. Two points: stressFromTwoPoints, and the
// initial state becomes (σ, 25 °C, 0, 0). With restore the latest slot is put back.
double stressFromMeasurements(bool restore, model::TySpan& s, const CalcContext& ctx);
// Mean stress over the usable measurement points (0 when there is none). useSea: the
// heights above sea level are taken into account.
double stressFromTwoPoints(const model::TySpan& s, bool useSea);

// The fit of a stress to a measured sag, shared by the routines that start from a first
// guess: returns the stress one step past the one whose sag is within 0.01 m.
// maxSteps bounds the search; withFallback keeps the last stress there (zero or below when
// no positive stress fits) instead of failing.
// What the fits of one measured sag of a span (its geometry, that sag, that wind) found,
// for further fits of it from other first guesses: the sag falls as the stress grows, so
// the stresses past those whose sag was clearly above (or below) the measured one need no
// catenary to tell which way the fit goes on.
struct SagFitMemo {
    double above = -std::numeric_limits<double>::infinity();  // the highest stress whose sag is clearly above
    double below = std::numeric_limits<double>::infinity();   // the lowest stress whose sag is clearly below
};
double fitStressToSag(const model::TySpan& s, double sigma, double measuredSag, double windSpeed, int maxSteps,
                      bool withFallback, SagFitMemo* memo = nullptr);

}  // namespace engine
