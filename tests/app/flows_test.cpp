// The span and line calculation commands on spans whose outcome is clear from their data.
#include <gtest/gtest.h>

#include "app/flows.h"
#include "engine/error.h"
#include "engine/geometry.h"
#include "engine/measurements.h"
#include "fixtures.h"
#include "model/format.h"

using fixtures::Env;

namespace {

auto yes = [](const std::string&) { return true; };

const engine::ReportLine* find(const engine::Report& r, const std::string& text) {
    for (const auto& l : r.lines)
        if (l.text.find(text) != std::string::npos) return &l;
    return nullptr;
}

model::TyZam measurement(double date, float hmid) {
    model::TyZam z;
    z.DateTime = date;
    z.Hmid = hmid;
    z.Ta = 18;
    z.I = 150;
    z.Vw = 1;
    z.Alfw = 90;
    return z;
}

model::TyLine lineOf(const model::TySpan& s, int spans) {
    model::TyLine line = fixtures::line110();
    line.SpanCount = spans;
    line.Spans.assign(std::size_t(spans) + 1, s);
    for (int k = 1; k <= spans; ++k) {
        line.Spans[std::size_t(k)].Nop1 = std::to_string(10 + 2 * k);
        line.Spans[std::size_t(k)].Nop2 = std::to_string(11 + 2 * k);
    }
    return line;
}

}  // namespace

TEST(Flows, LatestMeasurementIsRecomputedBeforeTheFit) {
    Env e;
    // The same measurement stored in slot 1, and in slot 2 behind an older one with a sag
    // kept from other data: both spans must end with the same stress and report.
    auto inFirst = fixtures::span300();
    inFirst.Zam[1] = measurement(46218.5, 14);
    auto inSecond = fixtures::span300();
    inSecond.Zam[1] = measurement(46200.5, 10);
    inSecond.Zam[2] = measurement(46218.5, 14);
    for (const float staleSag : {0.0f, 3.5f}) {
        SCOPED_TRACE(staleSag);
        auto a = inFirst, b = inSecond;
        b.Zam[2].Sag = staleSag;
        auto ra = app::spanCalculation(e.line, a, e.ctx, yes);
        auto rb = app::spanCalculation(e.line, b, e.ctx, yes);
        ASSERT_TRUE(ra.report && rb.report);
        EXPECT_EQ(a.Si, b.Si);
        EXPECT_EQ(b.Zam[2].Sag, a.Zam[1].Sag);  // stored in the slot it belongs to
        EXPECT_EQ(b.Zam[2].Tpr, a.Zam[1].Tpr);
        EXPECT_EQ(ra.report->report.text(), rb.report->report.text());
    }
}

TEST(Flows, LatestMeasurementWithoutSagIsACalculationError) {
    Env e;
    auto s = fixtures::span300();
    s.Zam[1] = measurement(46218.5, 22);  // at the suspension height over flat ground: sag 0
    const float stress = s.Si;
    auto span = app::spanCalculation(e.line, s, e.ctx, yes);
    EXPECT_TRUE(span.stopped);
    EXPECT_FALSE(span.report);
    ASSERT_FALSE(span.messages.empty());
    EXPECT_EQ(span.messages.back().text, engine::kCalcErrorMessage);
    EXPECT_EQ(s.Si, stress);

    auto line = lineOf(fixtures::span300(), 3);
    for (int k = 1; k <= 3; ++k) line.Spans[std::size_t(k)].Zam[1] = measurement(46218.5, 14);
    line.Spans[2].Zam[1].Hmid = 22;
    auto res = app::lineCalculation(line, e.ctx, yes);
    EXPECT_TRUE(res.stopped);
    EXPECT_FALSE(res.report);
    EXPECT_EQ(res.messages.back().text, engine::kCalcErrorMessage);
}

TEST(Flows, LineCalculationLeavesTheUsersProfile) {
    Env e;
    // Span 1: flag set, but the measurement is consistent only over flat ground, so the
    // check clears it. Span 2: flag clear, measurement consistent only with the heights
    // above sea level, so the check sets it. Span 3 keeps its flag.
    auto base = fixtures::span300();
    base.Zem[1] = {121, 60};
    base.Zem[2] = {base.HseaMid, base.Lpr / 2};  // the user's own point at mid-span
    base.Zam[1] = measurement(46218.5, 14);
    auto line = lineOf(base, 3);
    line.Spans[1].UseSea = 1;
    line.Spans[1].HseaMid = 130;  // 14 m over 130 m is above the suspension points
    line.Spans[2].UseSea = 0;
    line.Spans[2].Zam[1].Hmid = 24;  // above the supports over flat ground…
    line.Spans[2].HseaMid = 110;     // …but below them over the real ground
    line.Spans[3].UseSea = 1;
    const auto before = line;
    auto res = app::lineCalculation(line, e.ctx, yes);
    ASSERT_TRUE(res.report) << (res.messages.empty() ? "" : res.messages.back().text);
    model::applySpanUpdates(line.Spans, res.updated);
    EXPECT_EQ(line.Spans[1].UseSea, 0);
    EXPECT_EQ(line.Spans[2].UseSea, 1);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(line.Spans[std::size_t(k)].Zem, before.Spans[std::size_t(k)].Zem) << k;
}

// A calculation its checks stop keeps what they changed before they stopped, as the spans
// are left in order: the profiles are all built first, then the measurements checked. The
// line passed in is only read.
TEST(Flows, LineCalculationStoppedByItsChecks) {
    Env e;
    auto base = fixtures::span300();
    base.Zam[1] = measurement(46218.5, 14);
    auto switching = base;  // consistent only with the heights above sea level: the check sets them
    switching.UseSea = 0;
    switching.Zam[1].Hmid = 24;
    switching.HseaMid = 110;
    auto tooHigh = base;  // above the supports whatever the ground: the check's message
    tooHigh.UseSea = 0;
    tooHigh.Zam[1].Hmid = 500;
    auto noHeight = base;  // heights above sea level without one at mid-span: the profile cannot be built
    noHeight.UseSea = 1;
    noHeight.HseaMid = 0;
    struct Case {
        const char* name;
        model::TySpan second;
        std::string message;
        bool firstSwitched;
    };
    const Case cases[] = {
        {"measurement check", tooHigh, std::string(engine::kCheckMidSpan) + "14 - 15", true},
        {"profile", noHeight, "не задан уровень моря в пролёте 14 - 15 по замеру в середине пролёта", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto line = lineOf(base, 3);
        line.Spans[1] = switching;
        line.Spans[1].Nop1 = "12", line.Spans[1].Nop2 = "13";
        line.Spans[2] = c.second;
        line.Spans[2].Nop1 = "14", line.Spans[2].Nop2 = "15";
        const auto before = line;
        auto res = app::lineCalculationCore(line, e.ctx, 2);
        EXPECT_TRUE(res.stopped);
        EXPECT_FALSE(res.report);
        ASSERT_FALSE(res.messages.empty());
        EXPECT_EQ(res.messages.back().text, c.message);
        EXPECT_EQ(line, before);
        model::applySpanUpdates(line.Spans, res.updated);
        EXPECT_EQ(line.Spans[1].UseSea, c.firstSwitched ? 1 : 0);
        for (int k = 1; k <= 3; ++k) EXPECT_EQ(line.Spans[std::size_t(k)].Zem, before.Spans[std::size_t(k)].Zem) << k;
        EXPECT_EQ(line.Spans[2], before.Spans[2]);
        EXPECT_EQ(line.Spans[3], before.Spans[3]);
    }
}

TEST(Flows, ObjectsAboveTheConductor) {
    Env e;
    // A 28 m object under a span whose conductor passes much lower: a building counts as a
    // violation with its signed clearance; a crossed line may pass above and counts by its
    // distance.
    struct Case {
        int kind;
        bool red;
    };
    for (const Case c : {Case{12, true}, Case{8, true}, Case{6, false}}) {
        SCOPED_TRACE(c.kind);
        auto s = fixtures::span300();
        s.Zam[1] = measurement(46218.5, 14);
        s.Iv = 100;
        s.PrepCount = 1;
        s.Prep[2] = {};
        s.Prep[1] = {150, 28, 0, 120, 0, c.kind};
        auto span = app::spanCalculation(e.line, s, e.ctx, yes);
        ASSERT_TRUE(span.report);
        const auto* row = find(span.report->report, "Габарит до препятствия");
        ASSERT_TRUE(row);
        const double clearance = span.report->sections[0].state.obstacleClearance;
        ASSERT_LT(clearance, 0);
        EXPECT_NE(row->text.find(model::format("%18.2f", {c.red ? clearance : -clearance})), std::string::npos)
            << row->text;
        EXPECT_EQ(row->colour == engine::Colour::Red, c.red);
        EXPECT_EQ(span.report->permitted(), !c.red);
        if (c.red) {
            EXPECT_EQ(span.report->sections[0].Io, 0);
        }

        auto line = lineOf(s, 1);
        auto res = app::lineCalculation(line, e.ctx, yes);
        ASSERT_TRUE(res.report);
        const auto& r = res.report->rows.at(0);
        EXPECT_EQ(r.red, c.red);
        EXPECT_EQ(r.obstacleClearance < 0, c.red);
    }
}

TEST(Flows, SpanWithoutDeterminedStress) {
    Env e;
    // A hill at mid-span 5 m above the tower bases: a clearance of 20 m over it lies above
    // the chord, so no stress reproduces it.
    auto s = fixtures::span300();
    s.Zam[1] = measurement(46218.5, 14);
    auto line = lineOf(s, 3);
    for (int k : {1, 3}) {
        auto& bad = line.Spans[std::size_t(k)];
        bad.Zam[1].Hmid = 20;
        bad.Zem[1] = {125, 150};
    }
    auto res = app::lineCalculation(line, e.ctx, yes);
    ASSERT_TRUE(res.report);
    EXPECT_FALSE(res.stopped);
    model::applySpanUpdates(line.Spans, res.updated);
    ASSERT_FALSE(res.messages.empty());
    EXPECT_EQ(res.messages.back().kind, app::MessageKind::Notice);
    EXPECT_EQ(res.messages.back().text, "Некорректные пролёты, напряжение отрицательное: 12 - 13, 16 - 17");
    const auto* row = find(res.report->report, "   12-   13|");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->colour, engine::Colour::Red);
    EXPECT_NE(row->text.find("|     0|"), std::string::npos) << row->text;  // no current keeps the clearance
    EXPECT_NE(row->text.find("|    - |    - |    - |      -   |    - |      -   |    - |"), std::string::npos)
        << row->text;
    const auto* good = find(res.report->report, "   14-   15|");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->text.find("    - "), std::string::npos);

    // The span report refuses such a span, also from its stored state.
    auto& bad = line.Spans[1];
    EXPECT_LT(bad.Si, engine::kMinInitialStress);
    auto menu = app::spanReportFromStoredState(line, bad, e.ctx);
    EXPECT_TRUE(menu.stopped);
    EXPECT_FALSE(menu.report);
    EXPECT_EQ(menu.messages.back().text, app::kNegativeStress);

    std::vector<engine::TempRow> rows;
    auto temp = engine::permissibleTempReport(line, e.ctx, &rows);
    EXPECT_FALSE(rows[0].stressDetermined);
    const auto* trow = find(temp, "   12-   13|");
    ASSERT_TRUE(trow);
    EXPECT_NE(trow->text.find("|      - |      - |      - |      - |"), std::string::npos) << trow->text;
}

TEST(Flows, StateWithoutPositiveStressLeavesTheLastState) {
    // A short steep span of aluminium conductor: a clearance search drives it to thousands
    // of degrees, where the state equation gives no positive stress. The state computed
    // last stands instead of an error, and the report is made.
    auto s = fixtures::span300();
    s.Pr = {"А", 95, 0, 1.25f, 0, 0.3065f, 0.00403f, 257, 0, 90};
    s.Lpr = 73.5f;
    s.H1 = 310.48f;
    s.H2 = 303.02f;
    s.Hpr1 = 18.32f;
    s.Hpr2 = 25.18f;
    s.Si = 5.7057f;
    s.Tvv = 32;
    s.Vv = 1.4f;
    s.PrepCount = 0;
    s.Prep[1] = s.Prep[2] = {};
    const engine::SpanCalc calc(s, engine::designWeather(s));
    ASSERT_TRUE(calc.catenaryAt(3200));
    ASSERT_FALSE(calc.catenaryAt(6400));
    engine::SpanState st;
    calc.compute(1, 3200, st);
    const auto at3200 = st;
    EXPECT_NO_THROW(calc.compute(1, 6400, st));
    EXPECT_EQ(st.stress, at3200.stress);
    EXPECT_EQ(st.minClearance, at3200.minClearance);

    Env e;
    auto report = app::spanReportFromStoredState(e.line, s, e.ctx);
    EXPECT_TRUE(report.report) << (report.messages.empty() ? "" : report.messages.back().text);
}

// The measurement check may switch heights above sea level on after the first checks ran: an
// obstacle without its height above sea level then stops the calculation, by the same
// message, instead of entering the profile as ground at 0 m above sea level.
TEST(Flows, SeaLevelIsCheckedWheneverTheProfileUsesIt) {
    Env e;
    auto s = fixtures::span300();
    s.Zam[1] = measurement(46218.5, 24);  // above the supports over flat ground…
    s.HseaMid = 110;                      // …but below them over the real ground
    s.UseSea = 0;
    s.PrepCount = 1;
    s.Prep[1].Lprep = 120;
    s.Prep[1].Hprep = 12;
    s.Prep[1].HseaPrep = 0;
    auto line = lineOf(s, 2);
    model::TySpan span = line.Spans[1];
    const auto spanRes = app::spanCalculation(line, span, e.ctx, yes);
    EXPECT_TRUE(spanRes.stopped);
    EXPECT_FALSE(spanRes.report);
    ASSERT_FALSE(spanRes.messages.empty());
    EXPECT_EQ(spanRes.messages.back().text, std::string(app::kNoObstacleSeaLevel) + "1");
    EXPECT_EQ(span.Zem, s.Zem);

    const auto before = line;
    auto lineRes = app::lineCalculation(line, e.ctx, yes);
    model::applySpanUpdates(line.Spans, lineRes.updated);
    EXPECT_TRUE(lineRes.stopped);
    EXPECT_FALSE(lineRes.report);
    ASSERT_FALSE(lineRes.messages.empty());
    EXPECT_EQ(lineRes.messages.back().text, "не задан уровень моря в пролёте 12 - 13 по препятствию №1");
    for (int k = 1; k <= 2; ++k) EXPECT_EQ(line.Spans[std::size_t(k)].Zem, before.Spans[std::size_t(k)].Zem) << k;
}

// The line calculation at several weathers at once gives each weather what a calculation of
// its own gives on the line as stored with that weather written into every span: the
// totals, the rows, and where one stops. The searches run checked against their literal
// steps. The spans: the UseSea switches of the test above, a crossed line above the
// conductor, a profile, ice, a slack one that no current keeps.
TEST(Flows, SeveralWeathersAreSeparateCalculations) {
    Env e;
    e.ctx.searches = engine::SearchMode::Checked;
    auto base = fixtures::span300();
    base.Zem[1] = {121, 60};
    base.Zem[2] = {base.HseaMid, base.Lpr / 2};
    base.Zam[1] = measurement(46218.5, 14);
    auto line = lineOf(base, 6);
    line.Spans[1].UseSea = 1;
    line.Spans[1].HseaMid = 130;
    line.Spans[2].UseSea = 0;
    line.Spans[2].Zam[1].Hmid = 24;
    line.Spans[2].HseaMid = 110;
    line.Spans[3].Prep[2].Hprep = 30;
    line.Spans[4].Bgv = 1.5f;
    line.Spans[4].Gamma = 0.9f;
    line.Spans[5].Zam[1].Hmid = 6;
    line.Spans[6].Zem[3] = {112, 250};
    std::vector<engine::WeatherChange> weathers(1);
    for (double T : {-20.0, 0.0, 25.0, 45.0}) {
        engine::WeatherChange c;
        c.airTemp = T;
        weathers.push_back(c);
    }
    engine::WeatherChange windy;
    windy.airTemp = 10;
    windy.windSpeed = 6;
    windy.current = 900;
    weathers.push_back(windy);
    for (bool stops : {false, true}) {
        SCOPED_TRACE(stops ? "a current in the last weather whose heating cannot be followed" : "all go through");
        if (stops) weathers.back().current = 1e7;
        const auto stored = line;
        const auto all = app::lineCalculationAt(stored, e.ctx, weathers, 0, 2);
        EXPECT_EQ(all.at.failedAt, stops ? int(weathers.size()) - 1 : -1);
        ASSERT_FALSE(all.stopped);
        for (std::size_t k = 0; k < weathers.size(); ++k) {
            SCOPED_TRACE(k);
            auto copy = stored;
            for (int i = 1; i <= copy.SpanCount; ++i) {
                auto& s = copy.Spans[std::size_t(i)];
                const engine::Weather w = weathers[k].of(s);
                s.Tvv = float(w.airTemp);
                s.Vv = float(w.windSpeed);
                s.Iv = float(w.current);
            }
            const auto one = app::lineCalculationCore(copy, e.ctx, 1);
            if (!one.report) {
                EXPECT_EQ(all.at.failedAt, int(k));
                break;
            }
            ASSERT_LT(int(k), int(all.at.totals.size()));
            const auto& a = all.at.totals[k];
            const auto& b = one.report->totals;
            EXPECT_EQ(a.minClearanceCurrent, b.minClearanceCurrent);
            EXPECT_EQ(a.minClearanceCurrentSpan, b.minClearanceCurrentSpan);
            EXPECT_EQ(a.minMaxCurrent, b.minMaxCurrent);
            EXPECT_EQ(a.minLongTermCurrent, b.minLongTermCurrent);
            EXPECT_EQ(a.maxConductorTemp, b.maxConductorTemp);
            EXPECT_EQ(a.maxConductorTempSpan, b.maxConductorTempSpan);
            if (k == 0) {
                ASSERT_EQ(all.at.rows.size(), one.report->rows.size());
                for (std::size_t r = 0; r < all.at.rows.size(); ++r) {
                    EXPECT_EQ(all.at.rows[r].Ip, one.report->rows[r].Ip) << r;
                    EXPECT_EQ(all.at.rows[r].To, one.report->rows[r].To) << r;
                    EXPECT_EQ(all.at.rows[r].red, one.report->rows[r].red) << r;
                }
            }
        }
    }
}
