#pragma once
// Every calculation of the program on the first line of a line file image, as the fuzz
// target and the test of its corpus run them: the span report (from the measurements and
// from the stored state), the line report, the permissible-temperature report, the series
// and the sweep, each by one and by two measurements. The values are not checked first:
// the engine must end on its own. A calculation may fail only with the engine's error, and
// the engine's own reports never show "inf", "nan" or a number wider than its column. The
// clearance searches run checked against their literal steps: a difference throws; the line
// at several weathers at once, and its rating over a weather series, must be its separate
// calculations.
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/flows.h"
#include "app/rating.h"
#include "catalogs/clearance_catalog.h"
#include "engine/error.h"
#include "engine/input_ranges.h"
#include "engine/line_report.h"
#include "engine/report.h"
#include "engine/span_report.h"
#include "engine/studies.h"
#include "model/bytes.h"
#include "model/line_file.h"

namespace fuzzcalc {

// Clearances of a 110 kV line as the rules give them, the same for every voltage here.
inline catalogs::ClearanceTables tables() {
    catalogs::ClearanceTables t;
    for (auto& row : t.GabGround) row = {7, 6, 5, 3};
    for (auto& row : t.GabLines) row[0] = 3;
    for (auto& row : t.GabObjects) row = {4, 8, 8, 8, 8, 0, 0};
    catalogs::setDefaultRegions(t);
    return t;
}

struct Outcome {
    int ended = 0;                // calculations that came back
    int reports = 0;              // reports made
    int engineErrors = 0;         // calculations that ended with the engine's error
    bool unsoundReport = false;   // a report of the engine shows a number it must not
    bool weathersDiffer = false;  // the line at several weathers is not its separate calculations
};

// The line calculation at the design weather and three air temperatures at once, against a
// calculation of its own for each: the same totals, and the same weather where one stops.
inline bool sameAtWeathers(const model::TyLine& line, const engine::CalcContext& ctx) {
    std::vector<engine::WeatherChange> weathers(1);
    for (double T : {-20.0, 25.0, 45.0}) weathers.emplace_back().airTemp = T;
    const auto all = app::lineCalculationAt(line, ctx, weathers, -1, 1);
    for (std::size_t k = 0; k < weathers.size(); ++k) {
        model::TyLine copy = line;
        if (weathers[k].airTemp)
            for (int i = 1; i <= copy.SpanCount; ++i) copy.Spans[std::size_t(i)].Tvv = float(*weathers[k].airTemp);
        const auto one = app::lineCalculationCore(copy, ctx, 1);
        auto texts = [](const std::vector<app::Message>& ms) {
            std::vector<std::string> out;
            for (const auto& m : ms) out.push_back(m.text);
            return out;
        };
        // Stopped by the checks: before any weather, the same messages.
        if (all.stopped) return !one.report && texts(one.messages) == texts(all.messages);
        if (!one.report) {
            auto expected = texts(all.messages);
            expected.push_back(engine::kCalcErrorMessage);
            return all.at.failedAt == int(k) && texts(one.messages) == expected;
        }
        if (k >= all.at.totals.size()) return false;
        const auto &a = all.at.totals[k], &b = one.report->totals;
        auto same = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
        if (!same(a.minClearanceCurrent, b.minClearanceCurrent) || !same(a.minMaxCurrent, b.minMaxCurrent) ||
            !same(a.minLongTermCurrent, b.minLongTermCurrent) || !same(a.maxConductorTemp, b.maxConductorTemp) ||
            a.minClearanceCurrentSpan != b.minClearanceCurrentSpan || a.minMaxCurrentSpan != b.minMaxCurrentSpan ||
            a.maxConductorTempSpan != b.maxConductorTempSpan)
            return false;
    }
    return all.at.failedAt < 0;
}

// The rating over a few steps of weather against the line calculated by hand with each
// step's weather written into its spans: the same totals. Only for a line the commands
// accept (values within their ranges); a rating stopped by an error has nothing to compare.
inline bool sameAsRating(const model::TyLine& line, const engine::CalcContext& ctx) {
    if (!engine::lineInputProblems(line, 1, engine::kRecomputingInputs).empty()) return true;
    app::WeatherSeries series;
    series.hasCurrent = true;
    const float air[] = {-20, 25, 25, 40}, wind[] = {0, 1.5f, 1.5f, 6}, from[] = {0, 45, 45, 200};
    const float current[] = {100, 400, 800, 400};
    for (int i = 0; i < 4; ++i) {
        app::WeatherStep s;
        s.time = 46218 + i / 24.0;
        s.airTemp = air[i];
        s.windSpeed = wind[i];
        s.windDirection = from[i];
        s.current = current[i];
        if (i == 3) s.sky = 2;
        series.steps.push_back(s);
    }
    const auto rated = app::rateLines({{1, &line, ctx}}, series, 1);
    if (rated.stopped || rated.lines.empty()) return true;
    for (std::size_t i = 0; i < series.steps.size(); ++i) {
        model::TyLine copy = line;
        for (int k = 1; k <= copy.SpanCount; ++k) {
            model::TySpan& s = copy.Spans[std::size_t(k)];
            const engine::WeatherChange c = app::stepChange(s, series.steps[i]);
            s.Tvv = float(*c.airTemp);
            s.Vv = float(*c.windSpeed);
            s.Alfv = float(*c.windAngle);
            s.Tzv = *c.sky;
            s.Iv = float(*c.current);
        }
        const auto one = app::lineCalculationCore(copy, ctx, 1);
        if (!one.report) return false;
        const auto& a = rated.lines[0].steps[i].totals;
        const auto& b = one.report->totals;
        auto same = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
        if (!same(a.clearanceCurrent, b.minClearanceCurrent) || !same(a.maxCurrent, b.minMaxCurrent) ||
            !same(a.longTermCurrent, b.minLongTermCurrent) || a.clearanceCurrentSpan != b.minClearanceCurrentSpan ||
            a.maxCurrentSpan != b.minMaxCurrentSpan)
            return false;
        // The hottest conductor at the load: the first of the rows' hottest.
        const engine::LineRow* hottest = nullptr;
        for (const auto& row : one.report->rows)
            if (!hottest || row.Tc > hottest->Tc) hottest = &row;
        if (hottest && (!same(a.hottestTemp, hottest->Tc) || a.hottestSpan != hottest->span)) return false;
    }
    return true;
}

// Runs them all; false when the image is no line file (nothing to calculate).
inline bool runAll(std::span<const std::uint8_t> image, Outcome& out) {
    std::vector<model::TyLine> lines;
    try {
        lines = model::parseLineFile(image, "fuzz.ksr");
    } catch (const model::FormatError&) {
        return false;
    }
    if (lines.size() < 2) return false;
    static const catalogs::ClearanceTables kTables = tables();
    model::TyLine line = lines[1];
    // Two spans are enough for every path of the line report, and keep an input quick.
    if (line.SpanCount > 2) {
        line.SpanCount = 2;
        line.Spans.resize(3);
    }
    auto sound = [&](const engine::Report& r) {
        ++out.reports;
        if (engine::reportCellProblem(r)) out.unsoundReport = true;
    };
    // The study tables: cells of fixed width, never "inf" or "nan".
    auto studyRows = [&](const std::string& text) {
        ++out.reports;
        if (text.find("inf") != std::string::npos || text.find("nan") != std::string::npos) out.unsoundReport = true;
    };
    auto calculation = [&](auto&& f) {
        try {
            f();
        } catch (const engine::EngineError&) {
            ++out.engineErrors;
        }
        ++out.ended;
    };
    // The flows say an engine error as their message.
    auto flow = [&](const auto& r) {
        if (r.report) sound(r.report->report);
        for (const auto& m : r.messages)
            if (m.text == engine::kCalcErrorMessage) ++out.engineErrors;
    };
    for (const auto& s : lines[1].Spans) engine::spanInputProblems(s, engine::kAllInputs);
    for (bool twoPoints : {false, true}) {
        const engine::CalcContext ctx{&kTables, 70, twoPoints, engine::SearchMode::Checked};
        calculation([&] {
            model::TySpan s = line.Spans[1];
            flow(app::spanCalculation(line, s, ctx, [](const std::string&) { return true; }));
        });
        calculation([&] {
            model::TySpan s = line.Spans[1];
            flow(app::spanReportFromStoredState(line, s, ctx));
        });
        calculation([&] {
            model::TyLine copy = line;
            flow(app::lineCalculationCore(copy, ctx, 1));
        });
        calculation([&] { sound(engine::permissibleTempReport(line, ctx, nullptr, 1)); });
        calculation([&] {
            if (!sameAtWeathers(line, ctx)) out.weathersDiffer = true;
        });
        calculation([&] {
            if (!sameAsRating(line, ctx)) out.weathersDiffer = true;
        });
    }
    calculation([&] {
        engine::SeriesSettings k;
        k.NT = k.NV = k.NI = 3;
        k.dT = 10;
        k.dV = 1;
        k.dI = 100;
        std::string text;
        engine::appendSeriesRows(text, line.Spans[1], 70, k, "\n", 1);
        studyRows(text);
    });
    calculation([&] {
        std::string text;
        engine::appendSweepRows(text, line.Spans[1], 70, "\n", 1);
        studyRows(text);
    });
    return true;
}

}  // namespace fuzzcalc
