#pragma once
// The state of a span under its design conditions with the conductor at a temperature:
// stress, tension, sag and the clearances to the ground and to an obstacle.
#include <optional>

#include "engine/catenary.h"
#include "engine/context.h"
#include "engine/weather.h"
#include "model/records.h"

namespace engine {

struct SpanState {
    double stress = 0;             // σ, kG/mm²
    double supportHeight1 = 0;     // f1, m
    double supportHeight2 = 0;     // f2, m
    double maxTension = 0;         // kG
    double sagMid = 0;             // m
    double minClearance = 0;       // m
    double minClearancePos = 0;    // from the first support, m
    double midClearance = 0;       // m (drawing only)
    double obstacleClearance = 0;  // m
    // False when the state equation gave no positive stress at the last temperature asked:
    // the values above are then those of an earlier call, or zero.
    bool determined = false;
};

// What a state calculation works out besides the catenary: the 101-point scan for the
// minimum ground clearance, and the position of that minimum.
struct StateOptions {
    bool minClearance = true;     // without it minClearance keeps its value
    bool minClearancePos = true;  // without it minClearancePos keeps its value
};

// The ground under the span at x of the catenary frame, and the conductor's clearance above it, m.
double groundY(const model::TySpan& span, const Catenary& c, double x);
double clearanceAt(const model::TySpan& span, const Catenary& c, double x);
// The smallest clearance to the ground of the 101 samples x = −s/2 + j·L/100 (j = 0..100)
// and its distance from the first support; it starts at the suspension height h1, and a
// sample counts only when it is smaller (the first of equal ones). literal: every sample is
// computed; otherwise only those that can hold the minimum, with the same result.
struct MinClearance {
    double value = 0, pos = 0;
};
MinClearance minClearanceOf(const model::TySpan& span, const Catenary& c, bool literal = false);
double groundElevationMid(const model::TySpan& span);
// Permissible clearance above obstacle k (1..10) and to the ground, m.
double permissibleObstacleClearance(const model::TyLine& line, const model::TySpan& span, int k,
                                    const CalcContext& ctx);
double permissibleGroundClearance(const model::TyLine& line, const model::TySpan& span, const CalcContext& ctx);

// Below this initial stress (kG/mm²) a span's state is not determined: its measurements
// gave no usable stress, and nothing of its geometry can be computed.
inline constexpr float kMinInitialStress = 0.01f;
inline bool initialStressDetermined(const model::TySpan& span) { return span.Si >= kMinInitialStress; }

// The span in a weather (its wind and ice; with ice, its air temperature) with the
// conductor at a temperature: the loads, the reference state and the material constants are
// worked out once.
class SpanCalc {
public:
    // False when the initial stress is not determined (below 0.01): nothing is computed.
    // literalScan: the minimum clearance from every one of its samples (minClearanceOf).
    SpanCalc(const model::TySpan& span, const Weather& w, bool literalScan = false);
    bool ready() const { return ready_; }
    // State at conductor temperature t for obstacle k. Where the state equation gives no
    // positive stress, out is left as it was.
    void compute(int k, double t, SpanState& out, StateOptions options = {}) const;
    // The two halves of compute: the stress at t (with ice, at the weather's air temperature),
    // and the state for a positive stress. A state depends on t through its stress alone.
    double stressAt(double t) const;
    void computeAt(int k, double sigma, SpanState& out, StateOptions options = {}) const;
    const StateChange& change() const { return *change_; }
    double gamma() const { return gamma_; }
    bool withIce() const { return iced_; }
    // The catenary at conductor temperature t; none without a positive stress.
    std::optional<Catenary> catenaryAt(double t) const;

private:
    const model::TySpan& span_;
    bool ready_ = false;
    bool literalScan_ = false;
    double L_ = 0, dh_ = 0, gamma_ = 0, gamma0_ = 0;
    bool iced_ = false;
    double iceAirTemp_ = 0;
    std::optional<StateChange> change_;
};

// Zeroes profile distances of points 2..9 below 0.01 m (changes the span).
void cleanProfile(model::TySpan& span);
// The state under the design weather for obstacle k at conductor temperature t; cleans the
// span's profile first.
void computeSpanState(model::TySpan& span, int k, double t, SpanState& out);
// The same for obstacle 1 without the clean-up and without the position of the minimum.
void computeSpanStateFirstObstacle(const model::TySpan& span, double t, SpanState& out);

}  // namespace engine
