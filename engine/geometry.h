#pragma once
// Where the conductor hangs in a span: catenary frame with x from the lowest point towards
// the second support, y(x) = A·cosh(x/A), A = σ/γ; the first support at x = −s/2, the
// second at L − s/2. f1, f2 heights of the suspension points above the lowest point, m.
#include <optional>
#include <string>
#include <vector>

#include "engine/context.h"
#include "engine/state_equation.h"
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
};

// The catenary of one solved state.
struct Catenary {
    double sigma = 0, gamma = 0, A = 0;
    double s = 0, s2 = 0;  // equivalent spans (lowestPoint)
    double f1 = 0, f2 = 0;
    double L = 0;
    static Catenary of(double sigma, double gamma, double L, double dh);
};

double conductorY(double sigma, double gamma, double x);
double sagAt(double sigma, double gamma, double f2, double f1, double s, double L, double x);
double groundY(const model::TySpan& span, const Catenary& c, double x);
double clearanceAt(const model::TySpan& span, const Catenary& c, double x);
double groundElevationMid(const model::TySpan& span);
// Permissible clearance above obstacle k (1..10) and to the ground, m.
double permissibleObstacleClearance(const model::TyLine& line, const model::TySpan& span, int k,
                                    const CalcContext& ctx);
double permissibleGroundClearance(const model::TyLine& line, const model::TySpan& span, const CalcContext& ctx);

// Height difference of the suspension points, m.
double suspensionDh(const model::TySpan& span);

// Below this initial stress (kG/mm²) a span's state is not determined: its measurements
// gave no usable stress, and nothing of its geometry can be computed.
inline constexpr float kMinInitialStress = 0.01f;
inline bool initialStressDetermined(const model::TySpan& span) { return span.Si >= kMinInitialStress; }

// The span under its design conditions with the conductor at a temperature: the loads,
// the reference state and the material constants are worked out once.
class SpanCalc {
public:
    // False when the initial stress is not determined (below 0.01): nothing is computed.
    explicit SpanCalc(const model::TySpan& span);
    bool ready() const { return ready_; }
    // State at conductor temperature t for obstacle k. Without withMinClearance the
    // 101-point scan is skipped (minClearance keeps its value). Where the state equation
    // gives no positive stress, out is left as it was.
    void compute(int k, double t, SpanState& out, bool withMinClearance = true, bool withMinPos = true) const;
    // The catenary at conductor temperature t; none without a positive stress.
    std::optional<Catenary> catenaryAt(double t) const;

private:
    const model::TySpan& span_;
    bool ready_ = false;
    double L_ = 0, dh_ = 0, gamma_ = 0, gamma0_ = 0;
    bool iced_ = false;
    std::optional<StateChange> change_;
};

// Zeroes profile distances of points 2..9 below 0.01 m.
void cleanProfile(model::TySpan& span);
void computeSpanState(model::TySpan& span, int k, double t, SpanState& out);
void computeSpanStateFirstObstacle(const model::TySpan& span, double t, SpanState& out);

// The span view as data for the window to draw. Heights are above the foot of the tower
// whose base is lower; distances from the first tower, m.
struct Point {
    double x = 0, y = 0;
};
struct Arrow {
    Point from, to;
    std::string label;  // "%6.2f" of the arrow's length, or empty
    Point labelPos;
};
struct SpanView {
    std::vector<Point> conductor;       // series 0, 101 points
    std::vector<Point> ground;          // series 1
    std::vector<Point> tower1, tower2;  // series 2, 3
    std::vector<Point> obstacleBox;     // series 4 (empty when hidden)
    Arrow minClearance;                 // series 5
    std::optional<Arrow> obstacle;      // series 6 with its label (hidden when absent)
    std::vector<Point> chord;           // series 7
    Arrow sag;                          // series 8
    Arrow midClearance;                 // series 9
    int obstacleLabel = 0;              // which of the five obstacle labels shows (1..5)
};
// computeSpanState for obstacle k (1..5), and with draw the view of the span.
void computeAndDrawSpan(model::TySpan& span, int k, bool draw, double t, SpanState& out, SpanView* view);

// A value label of the span view: its centre and size in the chart's units (m), which
// the window knows from its font and scale.
struct LabelBox {
    Point centre;
    double width = 0, height = 0;
};
// Labels that would overlap an earlier one are moved up by their own height until they
// are clear of every earlier label; the first label never moves.
void separateLabels(std::vector<LabelBox>& labels);

}  // namespace engine
