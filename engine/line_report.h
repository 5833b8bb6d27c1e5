#pragma once
// The reports of a whole line: the results table of every span and obstacle with the
// line's limiting currents, and the permissible conductor temperatures.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/context.h"
#include "engine/progress.h"
#include "engine/report.h"
#include "engine/weather.h"
#include "model/records.h"

namespace engine {

// Recomputes a span's initial state from its measurements before its rows.
using SpanHook = std::function<void(model::TySpan&)>;

// The line report works on each span as a copy made on the thread that computes it, so the
// line itself is only read: prepare readies the copy of span k before its rows, finish
// receives it after them (the caller keeps what it wants of it).
struct SpanWork {
    std::function<void(model::TySpan&, int k)> prepare;
    std::function<void(model::TySpan&&, int k)> finish;
};

struct LineRow {
    int span = 0, obstacle = 0;
    bool hasObstacle = false;
    double Ig = 0, Tg = 0, Io = 0, To = 0;  // per conductor
    double Imd = 0, Idd = 0, Ip = 0;        // per conductor
    double Tc = 0, Th = 0;
    double stress = 0, maxTension = 0, sagMid = 0, minClearance = 0;
    double obstacleClearance = 0;  // clearance at the end of the heating curve, as the reports judge it
    bool stressDetermined = true;  // false: the span's geometry could not be computed
    // False where the state equation gives no positive stress: at the conductor temperature
    // (stress, tension, sag, smallest clearance), at the end of the heating curve (obstacle clearance).
    bool stateDetermined = true, heatedDetermined = true;
    bool red = false;
    // Why the row is red (with an undetermined stress it is red for that alone): the ground
    // clearance (no current keeps it, or the smallest clearance is below the permissible
    // one), the obstacle (no current keeps its clearance, or its permissible temperature is
    // 0), the heating at the design current, the stress, the tension.
    struct Breaks {
        bool ground = false, obstacle = false, heating = false, stress = false, tension = false;
    } breaks;
};

struct LineTotals {
    double minMaxCurrent = 100000;  // smallest Mpr·Imd, A
    int minMaxCurrentSpan = 0;
    double minLongTermCurrent = 100000;
    double minClearanceCurrent = 100000;
    int minClearanceCurrentSpan = 0;
    double maxConductorTemp = -1000;
    int maxConductorTempSpan = 0;
};

struct LineReport {
    Report report;
    std::vector<LineRow> rows;
    LineTotals totals;
    std::vector<int> undeterminedSpans;  // spans whose initial stress is not determined
    bool cancelled = false;
};

// "Некорректные пролёты, напряжение отрицательное: " with the tower numbers of the spans
// ("8 - 9, 12 - 13"); empty when there is none.
std::string undeterminedSpansMessage(const model::TyLine& line, const std::vector<int>& spans);

// jobs: threads to spread the spans over (0: all cores); the text does not depend on it.
LineReport lineResultsReport(const model::TyLine& line, const CalcContext& ctx, const SpanWork& work = {}, int jobs = 0,
                             Progress* progress = nullptr);

// What the line calculation gives at each of several weathers, each span's design weather
// changed as given: the totals of its report in each, and the rows of weather rowsOf (-1:
// none). Each span is prepared once (its initial state recomputed, like the report's
// prepare) and its searches serve every weather of its wind and ice. A weather where the
// report would stop with an error (a calculation error, a number its table cannot show)
// ends the list: failedAt is its index (-1: none), the totals are those of the weathers
// before it. The spans are left as prepare leaves them; their profiles are not cleaned.
struct LineAtWeathers {
    std::vector<LineTotals> totals;
    std::vector<LineRow> rows;
    int failedAt = -1;
    std::vector<int> undeterminedSpans;
    bool cancelled = false;
};
LineAtWeathers lineAtWeathers(model::TyLine& line, const CalcContext& ctx, const SpanHook& prepare,
                              const std::vector<WeatherChange>& weathers, int rowsOf = -1, int jobs = 0,
                              Progress* progress = nullptr);

struct TempRow {
    int span = 0;
    bool hasObstacle = false;
    bool stressDetermined = true;
    bool heatedDetermined = true;  // false: no positive stress at the heated temperature Th
    double Th = 0, minClearance = 0, obstacleClearance = 0, Tg = 0, To = 0;
};
// The block of one line in "ksrras.txt".
Report permissibleTempReport(const model::TyLine& line, const CalcContext& ctx, std::vector<TempRow>* rows = nullptr,
                             int jobs = 0);

}  // namespace engine
