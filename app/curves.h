#pragma once
// What the plots of a line show: the line's permissible currents against air temperature
// (−20..+45 °C by 5 °C, the same quantities as the line rows of the Excel export) and the
// limiting current of every span, which says at a glance which spans hold the line back.
// The window plots them and the batch tool prints them; both call this.
#include <string>
#include <vector>

#include "app/flows.h"
#include "engine/context.h"
#include "engine/line_report.h"
#include "engine/progress.h"
#include "model/records.h"

namespace app {

// The line at one air temperature, every span's design air temperature set to it; A, line
// currents, each the smallest over the line's spans (100000 when nothing limits it).
struct CurvePoint {
    double airTemp = 0;           // °C
    double longTermCurrent = 0;   // Iдд
    double maxCurrent = 0;        // Iмд
    double clearanceCurrent = 0;  // Iгаб
};

// One span at its own design conditions: the smallest current it may carry for long, that
// is the smaller of its long-term permissible current and its current by clearance over
// its obstacles (A, line current), and whether a row of the line report breaks a limit.
struct SpanLimit {
    int span = 0;
    std::string supports;  // "Nop1 - Nop2"
    double current = 0;
    bool clearanceLimited = false;  // the clearance, not the heating, sets the current
    bool violates = false;
    double designCurrent = 0;  // Iv, A
};

struct LineCurves {
    std::vector<CurvePoint> temperatures;  // 14 points; none for a line without spans
    std::vector<SpanLimit> spans;
    double designCurrent = 0;  // the largest design current of the spans, A
    // What the line calculation said: a message that stopped it, or its notices.
    std::vector<Message> messages;
    bool stopped = false;
    bool cancelled = false;
};

// The span limits of a line from its line results report.
std::vector<SpanLimit> spanLimits(const model::TyLine& line, const engine::LineReport& report);
double lineDesignCurrent(const model::TyLine& line);

// The line calculation at each of the 14 air temperatures and, withSpans, at its design
// conditions for the span limits; each spread over jobs threads (0: all cores), on copies:
// line is not changed. No checks or questions here: the caller makes them first
// (lineChecks). Progress counts spans over all the calculations.
LineCurves lineCurves(const model::TyLine& line, const engine::CalcContext& ctx, int jobs = 0,
                      engine::Progress* progress = nullptr, bool withSpans = true);

}  // namespace app
