#pragma once
// The span view as data for the window to draw: the conductor, the ground line, the towers,
// the obstacle and the arrows of the sag and the clearances, with their labels.
#include <optional>
#include <string>
#include <vector>

#include "engine/span_state.h"
#include "model/records.h"

namespace engine {

// Heights are above the foot of the tower whose base is lower; distances from the first
// tower, m.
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
