// Permissible current over a weather series: every step is the line calculation the user
// could run by hand with that step's weather written into the spans.
#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <random>

#include "app/flows.h"
#include "app/rating.h"
#include "app/session.h"
#include "built_files.h"
#include "engine/input_ranges.h"
#include "excel/workbook_reader.h"
#include "fixtures.h"
#include "model/line_file.h"
#include "model/text.h"
#include "scripted_asker.h"
#include "test_util.h"

namespace {

// ---- Generated networks: spans of every kind the line report tells apart

// tricky: a profile point at 0.005 m, which the report's first state cleans away, with an
// obstacle beyond the next point, where it changes the ground.
model::TySpan randomSpan(std::mt19937& rng, int k, bool twoPoint, bool tricky = false) {
    // Both helpers draw from the one rng, so the network depends on the seed and on the order of
    // draws; adding or moving a draw changes every value after it.
    auto uni = [&](double a, double b) { return float(std::uniform_real_distribution<double>(a, b)(rng)); };
    auto pick = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    // Starts from the span300 fixture and overwrites only the fields varied here; every other
    // field keeps the fixture's value.
    model::TySpan s = fixtures::span300();
    // Span k runs from support 10+k to 11+k, so neighbouring spans share a support number (k = 1
    // gives "11" - "12").
    s.Nop1 = std::to_string(10 + k);
    s.Nop2 = std::to_string(11 + k);
    s.Lpr = uni(150, 420);
    s.H1 = uni(100, 130);
    // The second support stands within 6 m of the first.
    s.H2 = s.H1 + uni(-6, 6);
    s.Hpr1 = uni(16, 26);
    s.Hpr2 = uni(16, 26);
    // HseaMid is the mean of H1 and H2.
    s.HseaMid = (s.H1 + s.H2) / 2;
    s.AngP = uni(0, 180);
    s.Fi = uni(45, 65);
    // Two conductors one time in four (pick(1, 4) == 4), otherwise one.
    s.Mpr = pick(1, 4) == 4 ? 2 : 1;
    s.TM = pick(0, 3);
    s.Tvv = uni(-10, 35);
    // Wind speeds are halves from 0 to 4 m/s.
    s.Vv = float(pick(0, 8)) / 2;
    s.Alfv = uni(0, 90);
    s.Tzv = pick(0, 3);
    s.Iv = uni(100, 700);
    // Heights above sea level are used one time in three.
    s.UseSea = pick(0, 2) == 0;
    // Ice in the design conditions: no clearance search runs.
    if (pick(0, 9) == 0) {
        s.Bgv = 1;
        s.Gamma = 0.9f;
    }
    s.PrepCount = pick(0, 3);
    // The obstacle array is cleared so that none of the fixture's obstacles remain beyond
    // PrepCount.
    s.Prep = {};
    for (int j = 1; j <= s.PrepCount; ++j) {
        model::TyPrep& p = s.Prep[j];
        // Now and then an obstacle at the first support, which the report does not search.
        p.Lprep = pick(0, 7) == 0 ? 0.05f : uni(20, s.Lpr - 20);
        p.Hprep = uni(0, 9);
        p.TPrp = pick(0, 12);
        // Linear between the two supports: an obstacle at mid-span gets (H1 + H2) / 2.
        p.HseaPrep = s.H1 + (s.H2 - s.H1) * p.Lprep / s.Lpr;
    }
    s.Zem = {};
    // The first ground point sits at 40% of the span, 1.5 m above H1; a tricky span always has it.
    if (tricky || pick(0, 3) == 0) s.Zem[1] = {s.H1 + 1.5f, s.Lpr * 0.4f};
    // In an ordinary span the 0.005 m point comes only after a first point (X > 0, which relies on
    // Zem being cleared above), and then one time in four.
    if (tricky || (s.Zem[1].X > 0 && pick(0, 3) == 0)) s.Zem[2] = {s.H1 + 4, 0.005f};
    if (tricky) {
        s.UseSea = 0;  // heights above sea level would sort the point first, where it stays
        s.Bgv = s.Gamma = 0;
        s.PrepCount = 2;
        // Two fixed obstacles, at 20% and 75% of the span; the first rating test asserts that the
        // second one sets the clearance.
        s.Prep[1] = {s.Lpr * 0.2f, 1, 0, s.H1, 0, 9};
        s.Prep[2] = {s.Lpr * 0.75f, 9, 0, s.H1, 0, 10};
    }
    s.Zam = {};
    // One measurement per span, with its DateTime one day earlier for each later span.
    s.Zam[1].DateTime = 46218.5 - k;
    // The measured height lies 3 to 9 m below the mean suspension height.
    s.Zam[1].Hmid = (s.Hpr1 + s.Hpr2) / 2 - uni(3, 9);
    s.Zam[1].Ta = uni(0, 30);
    s.Zam[1].I = uni(50, 400);
    s.Zam[1].Vw = uni(0, 4);
    s.Zam[1].Alfw = uni(0, 90);
    s.Zam[1].Tzv = pick(0, 3);
    // Two-point spans also get clearances at 30% and 70% of the span, 3 to 6 m below the nearer
    // suspension point.
    if (twoPoint) {
        s.ZamL[1] = s.Lpr * 0.3f;
        s.ZamGab[1] = s.Hpr1 - uni(3, 6);
        s.ZamHsea[1] = s.H1;
        s.ZamL[2] = s.Lpr * 0.7f;
        s.ZamGab[2] = s.Hpr2 - uni(3, 6);
        s.ZamHsea[2] = s.H2;
    }
    return s;
}

model::TyLine randomLine(std::mt19937& rng, int spans, bool twoPoint, bool tricky = false) {
    model::TyLine l = fixtures::line110();
    l.UIndex = std::uint8_t(std::uniform_int_distribution<int>(2, 6)(rng));
    l.SpanCount = spans;
    // Spans are numbered from 1, so the vector holds spans + 1 entries and entry 0 keeps its
    // default.
    l.Spans.resize(std::size_t(spans) + 1);
    for (int k = 1; k <= spans; ++k) l.Spans[std::size_t(k)] = randomSpan(rng, k, twoPoint, tricky);
    return l;
}

// Hourly steps over two days and nights: some with a sky of their own, some by the sun,
// the last ones repeating earlier weather under another load.
app::WeatherSeries randomSeries(std::mt19937& rng, int steps) {
    auto uni = [&](double a, double b) { return float(std::uniform_real_distribution<double>(a, b)(rng)); };
    app::WeatherSeries w;
    w.hasSky = true;
    w.hasCurrent = true;
    for (int i = 0; i < steps; ++i) {
        app::WeatherStep s;
        // Times are in days, so each step is 1/24 day (one hour) after the one before it; row i +
        // 2 is the step's row with the header on row 1.
        s.time = 46217.0 + i / 24.0;
        s.row = i + 2;
        // The last ten steps copy steps 0 to 9 and only get a new time, so the times keep rising;
        // this needs steps ≥ 10, since the copy reads an earlier step by index.
        if (i >= steps - 10) {
            s = w.steps[std::size_t(i - (steps - 10))];
            s.time = 46217.0 + i / 24.0;
        } else {
            // Air temperature to a tenth of a degree, wind to whole m/s, direction to whole
            // degrees.
            s.airTemp = std::round(uni(-25, 40) * 10) / 10;
            s.windSpeed = std::round(uni(0, 12));
            s.windDirection = std::round(uni(0, 359));
            // Only every third fresh step has a sky of its own; the others leave it unset, so
            // stepSky takes it from the sun.
            if (i % 3 == 0) s.sky = int(uni(0, 3.99f));
        }
        // The current is drawn for every step, copies included, so repeated weather comes with
        // another load.
        s.current = std::round(uni(0, 900));
        w.steps.push_back(s);
    }
    return w;
}

// The line as the user would calculate it by hand at the step: its weather written into
// every span's design conditions, then "Расчет ВЛ".
app::LineFlowResult byHand(const model::TyLine& line, const engine::CalcContext& ctx, const app::WeatherStep* step) {
    // Works on a copy, so the caller's line and the stored spans stay as they were.
    model::TyLine copy = line;
    if (step)
        for (int k = 1; k <= copy.SpanCount; ++k) {
            model::TySpan& s = copy.Spans[std::size_t(k)];
            // airTemp, windSpeed, windAngle and sky are dereferenced without a check, while
            // current is written only when the step carries one.
            const engine::WeatherChange c = app::stepChange(s, *step);
            s.Tvv = float(*c.airTemp);
            s.Vv = float(*c.windSpeed);
            s.Alfv = float(*c.windAngle);
            s.Tzv = *c.sky;
            if (c.current) s.Iv = float(*c.current);
        }
    return app::lineCalculationCore(copy, ctx, 1);
}

// The step's totals against the report's, the same numbers down to the last bit.
void expectSameAsReport(const app::LineTotals& t, const model::TyLine& line, const engine::LineReport& rep,
                        const std::string& where) {
    SCOPED_TRACE(where);
    // The rating's totals must equal the report's minimums exactly, with no tolerance.
    EXPECT_EQ(t.maxCurrent, rep.totals.minMaxCurrent);
    EXPECT_EQ(t.maxCurrentSpan, rep.totals.minMaxCurrentSpan);
    EXPECT_EQ(t.longTermCurrent, rep.totals.minLongTermCurrent);
    EXPECT_EQ(t.clearanceCurrent, rep.totals.minClearanceCurrent);
    EXPECT_EQ(t.clearanceCurrentSpan, rep.totals.minClearanceCurrentSpan);
    // What the report's rows say limits the clearance current, and the hottest conductor.
    const engine::LineRow* limiting = nullptr;
    const engine::LineRow* hottest = nullptr;
    // Rows whose Mpr × Ip is 100000 or more can never be taken as limiting; the strict < keeps the
    // first of equal rows, as the > test does for the hottest.
    double smallest = 100000;
    for (const auto& r : rep.rows) {
        const double m = line.Spans[std::size_t(r.span)].Mpr;
        if (m * r.Ip < smallest) {
            smallest = m * r.Ip;
            limiting = &r;
        }
        if (!hottest || r.Tc > hottest->Tc) hottest = &r;
    }
    if (limiting) {
        EXPECT_EQ(t.clearanceUndetermined, !limiting->stressDetermined);
        // An obstacle is expected only when the row has one and its Io is below Ig, and only when
        // the stress was determined; otherwise 0.
        const int obstacle = limiting->hasObstacle && limiting->Io < limiting->Ig ? limiting->obstacle : 0;
        EXPECT_EQ(t.clearanceObstacle, limiting->stressDetermined ? obstacle : 0);
    }
    // A report with no rows leaves hottest null and fails here.
    ASSERT_TRUE(hottest);
    EXPECT_EQ(t.hottestTemp, hottest->Tc);
    EXPECT_EQ(t.hottestSpan, hottest->span);
}

}  // namespace

TEST(Rating, EveryStepIsTheLineCalculationWithItsWeatherWrittenIntoTheSpans) {
    // A fixed seed gives the same network and weather on every run.
    std::mt19937 rng(20260715);
    const auto tables = fixtures::tables();
    const app::WeatherSeries series = randomSeries(rng, 50);
    // Lines by one measurement and a short one by two points (its fit is the slow part of
    // the line calculation, and the design wind enters it).
    std::vector<model::TyLine> lines;
    for (int i = 0; i < 4; ++i) lines.push_back(randomLine(rng, i == 3 ? 3 : 6, i == 3));
    lines.push_back(randomLine(rng, 1, false, true));
    std::vector<app::RatedLine> rated;
    for (std::size_t i = 0; i < lines.size(); ++i)
        rated.push_back({int(i) + 1, &lines[i], engine::CalcContext{&tables, 70, i == 3}});
    // The tricky span's clearance is set by its second obstacle.
    ASSERT_EQ(app::rateLines({rated.back()}, series).lines.at(0).design.totals.clearanceObstacle, 2);
    // Copied before rating, so the check below can show that rateLines left the spans alone.
    const std::vector<model::TyLine> before = lines;

    // Rated with 2 here and with 1 at the end, where the two results are compared.
    const auto r = app::rateLines(rated, series, 2);
    ASSERT_FALSE(r.stopped) << (r.messages.empty() ? "" : r.messages.front().text);
    ASSERT_EQ(r.lines.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_TRUE(lines[i] == before[i]) << "the stored spans changed";
        const app::LineRating& lr = r.lines[i];
        // A null step keeps the spans' stored design conditions.
        const auto design = byHand(lines[i], rated[i].ctx, nullptr);
        ASSERT_TRUE(design.report);
        expectSameAsReport(lr.design.totals, lines[i], *design.report, "line " + std::to_string(i + 1) + ", design");
        ASSERT_EQ(lr.steps.size(), series.steps.size());
        for (std::size_t k = 0; k < series.steps.size(); ++k) {
            const auto hand = byHand(lines[i], rated[i].ctx, &series.steps[k]);
            ASSERT_TRUE(hand.report) << (hand.messages.empty() ? "" : hand.messages.front().text);
            expectSameAsReport(lr.steps[k].totals, lines[i], *hand.report,
                               "line " + std::to_string(i + 1) + ", step " + std::to_string(k));
        }
    }

    // The self-check: each search against its literal steps, and every span (not only those
    // that can set a total) against the bounds that leave the others unsearched.
    std::vector<app::RatedLine> checked = rated;
    // Checked mode runs each search against its literal steps; its clearance currents must match
    // the default mode's.
    for (auto& l : checked) l.ctx.searches = engine::SearchMode::Checked;
    const auto self = app::rateLines(checked, series, 2);
    ASSERT_FALSE(self.stopped);
    for (std::size_t i = 0; i < lines.size(); ++i)
        for (std::size_t k = 0; k < series.steps.size(); ++k)
            EXPECT_EQ(self.lines[i].steps[k].totals.clearanceCurrent, r.lines[i].steps[k].totals.clearanceCurrent);

    // However the work is spread, the same numbers.
    const auto one = app::rateLines(rated, series, 1);
    ASSERT_EQ(one.lines.size(), r.lines.size());
    for (std::size_t i = 0; i < r.lines.size(); ++i)
        for (std::size_t k = 0; k < series.steps.size(); ++k) {
            EXPECT_EQ(one.lines[i].steps[k].totals.clearanceCurrent, r.lines[i].steps[k].totals.clearanceCurrent);
            EXPECT_EQ(one.lines[i].steps[k].limitedBy, r.lines[i].steps[k].limitedBy);
        }
}

TEST(Rating, ProgressRunsOnceToItsEndAndACancelStopsIt) {
    struct Recorder : engine::Progress {
        std::vector<std::pair<int, int>> steps;
        int cancelAt = -1;
        void setProgress(int done, int total) override { steps.emplace_back(done, total); }
        // Cancels once the last reported done value reaches cancelAt; the default -1 never
        // cancels.
        bool cancelled() override { return cancelAt >= 0 && !steps.empty() && steps.back().first >= cancelAt; }
    };
    std::mt19937 rng(17);
    const auto tables = fixtures::tables();
    const model::TyLine line = randomLine(rng, 40, false);
    const app::WeatherSeries series = randomSeries(rng, 30);
    const std::vector<app::RatedLine> rated = {{1, &line, engine::CalcContext{&tables, 70, false}}};
    Recorder whole;
    ASSERT_FALSE(app::rateLines(rated, series, 2, &whole).stopped);
    // More than three reports, starting at 0, never going back, and ending with done equal to
    // total.
    ASSERT_GT(whole.steps.size(), 3u);
    EXPECT_EQ(whole.steps.front().first, 0);
    EXPECT_EQ(whole.steps.back().first, whole.steps.back().second);
    for (std::size_t i = 1; i < whole.steps.size(); ++i) EXPECT_LE(whole.steps[i - 1].first, whole.steps[i].first);

    Recorder halfway;
    // Cancels halfway through the total seen in the full run.
    halfway.cancelAt = whole.steps.back().second / 2;
    const auto r = app::rateLines(rated, series, 2, &halfway);
    EXPECT_TRUE(r.cancelled);
    // A cancelled run returns no lines, not a partial table.
    EXPECT_TRUE(r.lines.empty());
}

TEST(Rating, AStepsWeatherAtASpan) {
    // The angle to the span axis, whichever way the wind blows along or across it.
    const struct {
        double direction, orientation, angle;
    } angles[] = {{35, 35, 0}, {125, 35, 90}, {215, 35, 0}, {0, 35, 35}, {300, 35, 85}, {200, 35, 15}, {360, 0, 0}};
    for (const auto& c : angles)
        EXPECT_DOUBLE_EQ(app::windAngleToSpan(c.direction, c.orientation), c.angle) << c.direction;

    // Night is the sun below the horizon at the span's latitude (local solar time).
    const double july15 = *app::parseWeatherTime("2026-07-15 00:00"),
                 dec15 = *app::parseWeatherTime("2026-12-15 00:00");
    const struct {
        double latitude, time;
        bool night;
    } suns[] = {
        {55.8, july15 + 14 / 24.0, false},
        {55.8, july15 + 1 / 24.0, true},
        {55.8, dec15 + 12 / 24.0, false},
        {55.8, dec15 + 17 / 24.0, true},
        {70, july15, false},            // the midnight sun
        {70, dec15 + 12 / 24.0, true},  // the polar night
    };
    for (const auto& c : suns)
        EXPECT_EQ(app::sunBelowHorizon(c.latitude, c.time), c.night) << c.latitude << " " << c.time;

    // A sky of its own wins; the wind and the current as the spans store them.
    model::TySpan s = fixtures::span300();
    app::WeatherStep step;
    step.time = july15 + 1 / 24.0;
    step.airTemp = 21.3f;
    step.windSpeed = 2.5f;
    step.windDirection = 75;
    // Without a sky of its own, stepSky works it out from the span and the time; a sky given in
    // the step replaces that.
    EXPECT_EQ(app::stepSky(s, step), 3);
    step.sky = 1;
    EXPECT_EQ(app::stepSky(s, step), 1);
    const auto c = app::stepChange(s, step);
    EXPECT_EQ(*c.airTemp, double(21.3f));
    EXPECT_EQ(*c.windAngle, 45);
    // The step carries no current, so the change leaves it unset and c.of(s) fills it from the
    // span's Iv.
    EXPECT_FALSE(c.current);
    EXPECT_EQ(c.of(s).current, double(s.Iv));

    // The equipment's column: the nearest temperature at or above the air's.
    const struct {
        double airTemp;
        int column;
    } cols[] = {{25, 10}, {25.1, 11}, {24.9, 10}, {-20, 1}, {-19.9, 2}, {-40, 1}, {40, 13}, {45, 13}};
    for (const auto& x : cols) EXPECT_EQ(app::equipmentColumn(x.airTemp), x.column) << x.airTemp;
}

namespace {

// The demo network with the shipped catalogues.
struct Demo {
    testutil::TempDir data;
    app::Session s{data.path, data.path};
    // Only the shipped catalogues are copied and loaded; the demo file is opened where it lies,
    // and no configuration is loaded.
    Demo() {
        testutil::copyCatalogues(data.path);
        s.loadCatalogues();
        s.open(testutil::demoFile());
    }
};

// Three hourly steps with the wind from 125°: hot and calm, cold and windy, then mild; each
// carries 500 A when withCurrent is set.
app::WeatherSeries hotAndCold(bool withCurrent) {
    app::WeatherSeries w;
    w.hasCurrent = withCurrent;
    const double t0 = *app::parseWeatherTime("2026-07-15 14:00");
    const float temps[] = {35, -15, 20};
    const float winds[] = {0.5f, 6, 2};
    for (int i = 0; i < 3; ++i) {
        app::WeatherStep s;
        s.time = t0 + i / 24.0;
        s.airTemp = temps[i];
        s.windSpeed = winds[i];
        s.windDirection = 125;
        if (withCurrent) s.current = 500;
        w.steps.push_back(s);
    }
    return w;
}

}  // namespace

TEST(Rating, WhatLimitsTheLineAndTheLoadAgainstIt) {
    Demo d;
    const auto before = model::serializeLineFile(d.s.set);
    testutil::ScriptedAsker asker;
    app::InPlaceWorker worker;
    auto rate = [&] { return app::rateLinesCommand(d.s, asker, worker, hotAndCold(true), {1}); };
    auto r = rate();
    ASSERT_FALSE(r.stopped) << (r.messages.empty() ? "" : r.messages.front().text);
    ASSERT_EQ(r.lines.size(), 1u);
    const auto& lr = r.lines[0];
    // Rating leaves the stored network byte for byte as it was.
    EXPECT_EQ(model::serializeLineFile(d.s.set), before);
    ASSERT_EQ(lr.steps.size(), 3u);
    // Hot calm air: the conductor's long-term temperature in some span; the cold windy step
    // carries more, and the equipment then limits the line.
    const auto &hot = lr.steps[0], &cold = lr.steps[1];
    EXPECT_EQ(hot.limitedBy.kind, app::LimitKind::LongTermTemp);
    EXPECT_EQ(app::limitText(lr.spans, hot.limitedBy).rfind("длительно допустимая температура, пролёт ", 0), 0u);
    EXPECT_EQ(hot.permissible, hot.totals.longTermCurrent);
    EXPECT_GT(cold.permissible, hot.permissible);
    EXPECT_LE(cold.permissible, cold.totals.longTermCurrent);
    EXPECT_LE(cold.emergency, cold.totals.maxCurrent);
    EXPECT_GE(cold.emergency, cold.permissible);
    // The load: the hottest conductor, the margin and the steps over the limit.
    for (const auto& row : lr.steps) {
        ASSERT_TRUE(row.load && row.margin && row.conductorTemp);
        // The margin is permissible minus the step's 500 A; the step is over the limit only when
        // that margin is negative.
        EXPECT_EQ(*row.margin, row.permissible - 500);
        EXPECT_EQ(row.overLimit, row.permissible < 500);
        ASSERT_TRUE(row.gain);
        // The gain is measured against the permissible current under the design conditions.
        EXPECT_DOUBLE_EQ(*row.gain, row.permissible / lr.design.permissible - 1);
    }
    EXPECT_GT(*hot.conductorTemp, *cold.conductorTemp);
    // The hot step, index 0, carries the least.
    EXPECT_EQ(lr.lowest, 0);

    // Equipment of the ends by its column: a line trap of 300 A at end 2 (the nearest
    // column at or above +35 °C), a cable insert of 250 A, and "no limit" (500000).
    auto changed = [&](const std::function<void(model::TyLine&)>& edit) {
        d.s.editLine("test", 1, edit);
        auto x = rate();
        EXPECT_FALSE(x.stopped);
        return x.lines.at(0);
    };
    auto trap = changed([](model::TyLine& l) {
        // Starts from end 1's equipment, with every column set to "no limit" except the +35 °C
        // column, so only the hot step meets the 300 A.
        l.Minelayer2 = l.Minelayer1;
        l.Minelayer2.FullName = "заградитель";
        for (int k = 1; k <= 13; ++k) l.Minelayer2.DDTN[k] = 500000;
        l.Minelayer2.DDTN[app::equipmentColumn(35)] = 300;
    });
    EXPECT_EQ(trap.steps[0].permissible, 300);
    EXPECT_EQ(app::limitText(trap.spans, trap.steps[0].limitedBy), "ВЧ-заградитель, конец 2");
    EXPECT_NE(trap.steps[1].limitedBy.kind, app::LimitKind::LineTrap);
    // 250 A is below the trap's 300 A and below every step's current, so all three steps are
    // limited by the cable and over the limit.
    auto cable = changed([](model::TyLine& l) { l.CableDDTN = 250; });
    for (const auto& row : cable.steps) {
        EXPECT_EQ(row.permissible, 250);
        EXPECT_EQ(app::limitText(cable.spans, row.limitedBy), "кабельная вставка");
        EXPECT_TRUE(row.overLimit);
    }
    EXPECT_EQ(cable.overLimit, 3);
}

TEST(Rating, RefusedStoppedAndCancelledCommandsComputeNothing) {
    {  // Values no calculation can use: refused before the span checks.
        Demo d;
        // A zero-length span is refused before any question is asked.
        d.s.editSpan("test", 1, 3, [](model::TySpan& s) { s.Lpr = 0; });
        testutil::ScriptedAsker asker;
        app::InPlaceWorker worker;
        auto r = app::rateLinesCommand(d.s, asker, worker, hotAndCold(false), {1});
        EXPECT_TRUE(r.stopped);
        EXPECT_TRUE(r.lines.empty());
        EXPECT_TRUE(asker.asked.empty());
    }
    {  // A breaking force of 0 asks once; No stops.
        Demo d;
        d.s.editSpan("test", 1, 2, [](model::TySpan& s) { s.Frz = 0; });
        testutil::ScriptedAsker asker;
        asker.answers = {app::Answer::No};
        app::InPlaceWorker worker;
        auto r = app::rateLinesCommand(d.s, asker, worker, hotAndCold(false), {1});
        EXPECT_TRUE(r.stopped);
        EXPECT_EQ(asker.asked.size(), 1u);
        EXPECT_TRUE(r.lines.empty());
    }
    {  // A measurement above the suspension points stops it as it stops "Расчет ВЛ".
        Demo d;
        d.s.editSpan("test", 1, 3, [](model::TySpan& s) {
            // Every measurement of span 3 is set to 1000 m; the message must name the span's first
            // support.
            for (auto& z : s.Zam) z.Hmid = 1000;
        });
        testutil::ScriptedAsker asker;
        app::InPlaceWorker worker;
        auto r = app::rateLinesCommand(d.s, asker, worker, hotAndCold(false), {1});
        EXPECT_TRUE(r.stopped);
        ASSERT_FALSE(r.messages.empty());
        EXPECT_NE(r.messages.back().text.find(d.s.set.line(1).Spans[3].Nop1), std::string::npos);
    }
    {  // Cancelled on the way: nothing.
        Demo d;
        // The worker cancels before the work starts and reports that it did not finish.
        struct CancelAtOnce : app::Worker {
            bool run(const std::function<void(engine::Progress&)>& work) override {
                app::AtomicProgress p;
                p.cancel();
                work(p);
                return false;
            }
        } worker;
        testutil::ScriptedAsker asker;
        auto r = app::rateLinesCommand(d.s, asker, worker, hotAndCold(false), {1});
        EXPECT_TRUE(r.cancelled);
        EXPECT_TRUE(r.lines.empty());
    }
}

// ---- Reading the weather

TEST(WeatherSeries, CsvInEitherLanguageSeparatorDecimalAndEncoding) {
    // Comma-separated, with a quoted decimal comma and a "T" between date and time.
    const std::string english =
        "time,air_temperature,wind_speed,wind_direction\n"
        "2026-07-15 14:00,21.5,2,270\n"
        "2026-07-15T15:30,\"20,5\",1.5,0\n";
    // Semicolons, CRLF endings and a cp1251 encoding, with the sky cell left empty on the second
    // data row.
    const std::string russian = model::utf8ToCp1251(
        "Дата и время;Температура воздуха, °С;Скорость ветра (м/с);Направление ветра;Облачность;Ток линии, А\r\n"
        "15.07.2026 14:00;21,5;2;270;1;450\r\n"
        "15.07.2026 15:30;20,5;1,5;0;;460\r\n");
    // The same English text behind a UTF-8 byte order mark.
    const std::string withBom = "\xEF\xBB\xBF" + english;
    for (const std::string* text : {&english, &russian, &withBom}) {
        const auto w = app::parseWeatherCsv(*text);
        ASSERT_EQ(w.steps.size(), 2u);
        EXPECT_EQ(app::weatherTimeText(w.steps[0].time), "2026-07-15 14:00");
        EXPECT_EQ(app::weatherTimeText(w.steps[1].time), "2026-07-15 15:30");
        EXPECT_EQ(w.steps[0].airTemp, 21.5f);
        EXPECT_EQ(w.steps[1].airTemp, 20.5f);
        EXPECT_EQ(w.steps[1].windSpeed, 1.5f);
        EXPECT_EQ(w.steps[0].windDirection, 270);
        // Row numbers count the header as row 1, so the second data line is row 3.
        EXPECT_EQ(w.steps[1].row, 3);
        if (text == &russian) {
            EXPECT_TRUE(w.hasSky && w.hasCurrent);
            EXPECT_EQ(w.steps[0].sky, 1);
            EXPECT_FALSE(w.steps[1].sky);  // by the sun
            EXPECT_EQ(w.steps[1].current, 460.f);
        } else {
            // The English header has no sky or current column.
            EXPECT_FALSE(w.hasSky || w.hasCurrent);
        }
    }
}

TEST(WeatherSeries, ABadCellNamesItsRowColumnAndValue) {
    const std::string head = "time;temperature;wind;direction;sky;current\n";
    const struct {
        std::string text, message;
    } cases[] = {
        {head + "2026-07-15 14:00;21;abc;90;0;100\n", "Строка 2, столбец «wind»: «abc» — не число"},
        {head + "2026-07-15 14:00;21;120;90;0;100\n", "Строка 2, столбец «wind»: «120» — допустимо 0 ≤ x ≤ 100 м/с"},
        {head + "2026-07-15 14:00;21;2;90;0;100\n31.02.2026 14:00;21;2;90;0;100\n",
         "Строка 3, столбец «time»: «31.02.2026 14:00» — не дата и время"},
        {head + "2026-07-15 14:00;21;2;90;0;100\n2026-07-15 14:00;21;2;90;0;100\n",
         "Строка 3, столбец «time»: 2026-07-15 14:00 не позже времени строки 2"},
        {head + "2026-07-15 14:00;21;2;400;0;100\n", "Строка 2, столбец «direction»: «400»"},
        {head + "2026-07-15 14:00;21;2;90;5;100\n", "Строка 2, столбец «sky»: «5» — допустимо 0, 1, 2 или 3"},
        {head + "2026-07-15 14:00;21;2;90;0;\n", "Строка 2, столбец «current»: пустая ячейка"},
        {head + "2026-07-15 14:00;;2;90;0;100\n", "Строка 2, столбец «temperature»: пустая ячейка"},
        {"time;temperature;direction\n2026-07-15 14:00;21;90\n", "Нет столбца «скорость ветра»"},
        {"time;temperature;wind;direction;ветер\n", "Столбец «скорость ветра» указан дважды: столбцы 3 и 5"},
        {head, "нет ни одной строки"},
        {"", "нет строки заголовков"},
        {head + "\"2026-07-15 14:00;21;2;90;0;100\n", "кавычка не закрыта"},
        {"time,temperature,wind,direction\n2026-07-15 14:00,21,5,2,90\n",
         "Строка 2: значений больше, чем заголовков (5 и 4); число с десятичной запятой заключите в кавычки"},
    };
    // Every case must throw WeatherSeriesError with a message that contains the expected text; an
    // accepted text is a failure.
    for (const auto& c : cases) {
        try {
            app::parseWeatherCsv(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const app::WeatherSeriesError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // At most 100 000 steps.
    std::string many = head;
    // The <= loop writes kMaxWeatherSteps + 1 rows, one more than allowed.
    for (int i = 0; i <= app::kMaxWeatherSteps; ++i) many += "2026-07-15 14:00;21;2;90;0;100\n";
    EXPECT_THROW(app::parseWeatherCsv(many), app::WeatherSeriesError);
}

TEST(WeatherSeries, WorkbookFilesAndTheTimeWindow) {
    testutil::TempDir dir;
    // A workbook with real date cells, read as its CSV twin is.
    const auto xlsx = dir / "погода.xlsx";
    {
        lxw_workbook* wb = workbook_new(xlsx.c_str());
        lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
        lxw_format* date = workbook_add_format(wb);
        format_set_num_format(date, "dd.mm.yyyy hh:mm");
        const char* heads[] = {"Время", "Температура", "Ветер", "Направление", "Ток"};
        for (int c = 0; c < 5; ++c) worksheet_write_string(ws, 0, lxw_col_t(c), heads[c], nullptr);
        for (int r = 1; r <= 3; ++r) {
            // Date cells one hour apart, air temperature 21, 22 and 23, and a current of 400 in
            // every row.
            worksheet_write_number(ws, lxw_row_t(r), 0, 46218.5 + r / 24.0, date);
            worksheet_write_number(ws, lxw_row_t(r), 1, 20 + r, nullptr);
            worksheet_write_number(ws, lxw_row_t(r), 2, 1.5, nullptr);
            worksheet_write_number(ws, lxw_row_t(r), 3, 90, nullptr);
            worksheet_write_number(ws, lxw_row_t(r), 4, 400, nullptr);
        }
        ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    }
    const auto w = app::readWeatherSeries(xlsx);
    ASSERT_EQ(w.steps.size(), 3u);
    EXPECT_EQ(app::weatherTimeText(w.steps[0].time), "2026-07-15 13:00");
    EXPECT_EQ(w.steps[2].airTemp, 23);
    EXPECT_EQ(w.steps[1].current, 400.f);
    EXPECT_EQ(w.steps[2].row, 4);

    // With only a start, the steps from the one at that time onwards are kept: the 14:00 step (22
    // °C) and the one after it.
    const auto part = app::stepsBetween(w, app::parseWeatherTime("2026-07-15 14:00"), std::nullopt);
    ASSERT_EQ(part.steps.size(), 2u);
    EXPECT_EQ(part.steps[0].airTemp, 22);
    EXPECT_TRUE(part.hasCurrent);
    // An end before the first step leaves nothing.
    EXPECT_TRUE(app::stepsBetween(w, std::nullopt, app::parseWeatherTime("2026-07-15 12:00")).steps.empty());

    // A file that is neither: a clear message.
    testutil::writeBytes(dir / "bad.xlsx", {'P', 'K', 3, 4, 0, 0});
    EXPECT_THROW(app::readWeatherSeries(dir / "bad.xlsx"), app::WeatherSeriesError);
    // A missing file throws the same error type as a damaged one.
    EXPECT_THROW(app::readWeatherSeries(dir / "missing.csv"), app::WeatherSeriesError);
}

TEST(Rating, TheTableAsCsvAndWorkbook) {
    Demo d;
    testutil::ScriptedAsker asker;
    app::InPlaceWorker worker;
    const auto r = app::rateLinesCommand(d.s, asker, worker, hotAndCold(true), {1});
    ASSERT_EQ(r.lines.size(), 1u);
    const std::string csv = app::ratingCsv(r.lines);
    const auto rows = model::splitLines(csv);
    // A header and three step rows; the design row does not appear in the CSV.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0],
              "time,air_temperature,wind_speed,wind_direction,sky,current,max_permissible,long_term_permissible,"
              "clearance_permissible,permissible,limited_by,emergency_permissible,emergency_limited_by,"
              "conductor_temperature,margin,over_limit,gain_percent");
    // The first step's row begins with its own weather and current: 35, 0.5, 125, sky 0 and 500.
    EXPECT_EQ(rows[1].rfind("2026-07-15 14:00,35,0.5,125,0,500,", 0), 0u) << rows[1];

    testutil::TempDir dir;
    const auto book = dir / "таблица.xlsx";
    app::writeRatingWorkbook(book, r.lines[0]);
    const auto sheet = excel::readWorkbook(book);
    // The sheet's header is on row 3, the design conditions on row 4 and the first step on row 5;
    // column 10 is the permissible current, as it is in the CSV.
    EXPECT_EQ(sheet.cell(3, 1).text, "Время");
    EXPECT_EQ(sheet.cell(4, 1).text, "расчетные условия");
    EXPECT_EQ(sheet.cell(5, 1).text, "2026-07-15 14:00");
    EXPECT_EQ(sheet.cell(5, 10).number, std::round(r.lines[0].steps[0].permissible));
}
