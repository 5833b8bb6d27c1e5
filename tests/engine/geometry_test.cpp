#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "engine/error.h"
#include "engine/geometry.h"
#include "engine/ground_profile.h"
#include "engine/state_equation.h"
#include "fixtures.h"
#include "model/format.h"

using namespace engine;

TEST(Geometry, LevelSpanWithoutProfile) {
    auto s = fixtures::span300();
    SpanState st;
    computeSpanState(s, 1, 25, st);
    EXPECT_NEAR(st.stress, 8, 0.002);  // design state = reference state
    EXPECT_NEAR(st.supportHeight1, st.supportHeight2, 1e-9);
    EXPECT_NEAR(st.minClearancePos, 150, 1e-9);  // lowest over flat ground: mid-span
    EXPECT_NEAR(st.minClearance, 22 - st.sagMid, 1e-6);
    const double g = specificLoad(s.Pr, 0, 0, 2, 300);
    EXPECT_NEAR(st.sagMid, g * 300 * 300 / (8 * st.stress), 0.01);  // close to the parabola
    // Ground line: straight between the feet of the towers.
    Catenary c = Catenary::of(st.stress, g, 300, 0);
    EXPECT_NEAR(groundY(s, c, 0) - groundY(s, c, -150), 0, 1e-9);
    EXPECT_NEAR(clearanceAt(s, c, -150), 22, 1e-9);
    // Obstacle at distance 0: the clearance at the first tower less its height.
    s.Prep[1] = {0, 5, 0, 0, 0, 9};
    computeSpanState(s, 1, 25, st);
    EXPECT_NEAR(st.obstacleClearance, 22 - 5, 1e-6);
}

TEST(Geometry, SagAndClearancesFollowTemperature) {
    auto s = fixtures::span300();
    SpanState cool, hot;
    computeSpanState(s, 2, 20, cool);
    computeSpanState(s, 2, 80, hot);
    EXPECT_GT(hot.sagMid, cool.sagMid);
    EXPECT_LT(hot.minClearance, cool.minClearance);
    EXPECT_LT(hot.obstacleClearance, cool.obstacleClearance);
    EXPECT_LE(hot.minClearance, s.Hpr1);
}

TEST(Geometry, ProfileAndMidSpanElevation) {
    auto s = fixtures::span300();
    s.H1 = 100;
    s.H2 = 110;
    EXPECT_DOUBLE_EQ(groundElevationMid(s), 105);
    s.Zem[1] = {90, 100};
    s.Zem[2] = {96, 200};
    EXPECT_NEAR(groundElevationMid(s), 93, 1e-4);  // between the two profile points
    s.Zem[2] = {0, 0};
    EXPECT_NEAR(groundElevationMid(s), 90 + 20 * 50.0 / 200, 1e-4);  // from the point to the second tower
    // A profile point 5 m below the tower bases at mid-span: 5 m more clearance there,
    // and the smallest clearance moves off mid-span.
    SpanState flat, dip;
    auto t = fixtures::span300();
    computeSpanState(t, 1, 25, flat);
    const double g = specificLoad(t.Pr, 0, 0, 2, 300);
    const Catenary c = Catenary::of(flat.stress, g, 300, 0);
    const double before = clearanceAt(t, c, 0);
    t.Zem[1] = {115, 150};
    computeSpanState(t, 1, 25, dip);
    EXPECT_NEAR(clearanceAt(t, c, 0) - before, 5, 1e-9);
    EXPECT_GT(dip.minClearance, flat.minClearance);
    EXPECT_NE(dip.minClearancePos, 150);
}

TEST(Geometry, MinimumClearanceFromTheSamplesThatCanHoldIt) {
    // Taut and slack catenaries, level and steep spans, over ground profiles in order, out
    // of order, with repeated points and points beyond the span: the samples beside each
    // tangent point give exactly what all 101 samples give.
    std::mt19937 rng(7);
    auto U = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    int sampled = 0;
    for (int n = 0; n < 20000; ++n) {
        model::TySpan s;
        s.Lpr = float(n % 4 == 0 ? U(1, 60) : U(60, 1500));
        s.Hpr1 = float(U(0, 60));
        s.Hpr2 = float(U(0, 60));
        s.H1 = float(n % 3 == 0 ? 0 : U(-50, 500));
        s.H2 = float(n % 5 == 0 ? s.H1 : U(-50, 500));
        float x = 0;
        for (int i = 1, points = n % 11; i <= points; ++i) {
            const int kind = (n + i) % 7;
            x = kind == 0 ? float(U(-10, 1.2 * s.Lpr)) : kind == 1 ? x : x + float(U(0, s.Lpr / 4));
            s.Zem[i] = {float(U(-30, 500)), x};
        }
        const double gamma = U(1e-4, 0.02), sigma = std::exp(U(std::log(0.1), std::log(200)));
        Catenary c;
        try {
            c = Catenary::of(sigma, gamma, s.Lpr, suspensionDh(s));
        } catch (const EngineError&) {
            continue;
        }
        const MinClearance all = minClearanceOf(s, c, true), some = minClearanceOf(s, c);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(all.value), std::bit_cast<std::uint64_t>(some.value)) << n;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(all.pos), std::bit_cast<std::uint64_t>(some.pos)) << n;
        ++sampled;
    }
    EXPECT_GT(sampled, 15000);
}

TEST(Geometry, UndeterminedStressComputesNothing) {
    auto s = fixtures::span300();
    s.Si = 0.005f;
    SpanState st;
    st.stress = 42;
    computeSpanState(s, 1, 25, st);
    EXPECT_EQ(st.stress, 42);
}

TEST(Geometry, PermissibleClearances) {
    auto t = fixtures::tables();
    CalcContext ctx{&t};
    auto line = fixtures::line110();
    auto s = fixtures::span300();
    EXPECT_EQ(permissibleObstacleClearance(line, s, 1, ctx), t.GabObjects[4][1]);  // road under 110 kV
    EXPECT_EQ(permissibleObstacleClearance(line, s, 2, ctx), t.GabLines[4][0]);
    EXPECT_EQ(permissibleGroundClearance(line, s, ctx), t.GabGround[4][1]);
    line.UIndex = 9;  // shown and used as 6 kV
    EXPECT_EQ(permissibleGroundClearance(line, s, ctx), t.GabGround[7][1]);
    s.Prep[1].TPrp = 15;
    EXPECT_THROW(permissibleObstacleClearance(line, s, 1, ctx), EngineError);
}

TEST(Geometry, ProfileUpkeep) {
    auto s = fixtures::span300();
    s.UseSea = 1;
    for (int i = 1; i <= 4; ++i) s.Zem[i] = {float(110 + i), float(40 * i)};
    const auto user = s.Zem;
    s.PrepCount = 6;
    for (int i = 1; i <= 6; ++i) s.Prep[i] = {float(25 + 30 * i), 1, 0, float(130 + i), 0, 9};
    ProfileAdditions added;
    EXPECT_EQ(rebuildGroundProfile(s, false, added), std::string(kProfileLimitMessage));
    EXPECT_EQ(s.Zem, user);
    EXPECT_TRUE(added.points.empty());

    s.PrepCount = 5;
    s.Prep[6] = {};
    EXPECT_EQ(rebuildGroundProfile(s, false, added), std::nullopt);
    for (int i = 1; i < 10; ++i) EXPECT_LE(s.Zem[i].X, s.Zem[i + 1].X) << i;  // sorted
    EXPECT_EQ(s.Zem[10].X, 175);  // 4 + 5 + the mid-span point fill all ten slots
    EXPECT_EQ(added.points.size(), 6u);
    removeAutoProfilePoints(s, added);
    EXPECT_EQ(s.Zem, user);

    // Two measurement points that would not fit are refused, not cut off.
    s.PrepCount = 5;
    s.ZamL[1] = 60;
    s.ZamL[2] = 200;
    EXPECT_EQ(rebuildGroundProfile(s, true, added), std::string(kProfileLimitMessage));
    EXPECT_EQ(s.Zem, user);

    s.UseSea = 0;
    EXPECT_EQ(rebuildGroundProfile(s, false, added), std::nullopt);
    EXPECT_EQ(s.Zem, user);
}

TEST(Geometry, ProfileUpkeepRemovesExactlyWhatItAdded) {
    // The measurement check may switch the sea-level flag between the rebuild and the
    // removal; the user's profile must come back as it was either way.
    auto s = fixtures::span300();
    s.PrepCount = 0;
    s.Prep[1] = s.Prep[2] = {};
    s.Zem[1] = {125, 60};
    s.Zem[2] = {s.HseaMid, s.Lpr / 2};  // the user's own point where the mid-span point goes
    const auto user = s.Zem;
    for (const bool setBetween : {false, true}) {
        SCOPED_TRACE(setBetween);
        s.UseSea = setBetween ? 0 : 1;
        {
            GroundProfileScope scope(s, false);
            s.UseSea = setBetween ? 1 : 0;  // as checkMeasurements may do
        }
        EXPECT_EQ(s.Zem, user);
    }
    // With the flag set throughout, the added duplicate goes and the user's point stays.
    s.UseSea = 1;
    ProfileAdditions added;
    ASSERT_EQ(rebuildGroundProfile(s, false, added), std::nullopt);
    EXPECT_EQ(s.Zem[3].X, s.Lpr / 2);
    removeAutoProfilePoints(s, added);
    EXPECT_EQ(s.Zem, user);
}

TEST(Geometry, ElevationChecks) {
    auto s = fixtures::span300();
    EXPECT_TRUE(hasMidSpanElevation(s));
    s.HseaMid = 0;
    EXPECT_FALSE(hasMidSpanElevation(s));
    EXPECT_EQ(firstObstacleWithoutElevation(s), 0);
    s.Prep[2].HseaPrep = 0;
    EXPECT_EQ(firstObstacleWithoutElevation(s), 2);
    s.Prep[1].Lprep = 0.05f;  // the list ends before it
    EXPECT_EQ(firstObstacleWithoutElevation(s), 0);
}

TEST(Geometry, SpanViewDescribesTheDrawing) {
    auto s = fixtures::span300();
    SpanState st;
    SpanView v;
    computeAndDrawSpan(s, 1, true, 40, st, &v);
    ASSERT_EQ(v.conductor.size(), 101u);
    EXPECT_NEAR(v.conductor.front().y, 22, 1e-6);  // suspension height over the tower foot
    EXPECT_NEAR(v.conductor.back().x, 300, 1e-9);
    EXPECT_EQ(v.ground.size(), 2u);
    EXPECT_NEAR(st.midClearance, 22 - st.sagMid, 1e-6);
    EXPECT_EQ(v.sag.label, model::fmt("%6.2f", st.sagMid));
    ASSERT_TRUE(v.obstacle.has_value());
    EXPECT_NEAR(v.obstacle->to.y - v.obstacle->from.y, st.obstacleClearance, 1e-6);
    EXPECT_EQ(v.obstacleBox.size(), 5u);
    s.Prep[1].Lprep = 0;
    computeAndDrawSpan(s, 1, true, 40, st, &v);
    EXPECT_FALSE(v.obstacle.has_value());
}

TEST(Geometry, OverlappingLabelsMoveUpByTheirHeight) {
    // Labels 1 m × 0.5 m unless said; the first never moves.
    struct Case {
        const char* name;
        std::vector<LabelBox> in;
        std::vector<double> ys;  // centres after
    };
    const double nan = std::nan("");
    const std::vector<Case> cases = {
        {"apart", {{{0, 0}, 1, 0.5}, {{5, 0}, 1, 0.5}}, {0, 0}},
        {"same place", {{{0, 0}, 1, 0.5}, {{0, 0}, 1, 0.5}}, {0, 0.5}},
        {"touching edges do not overlap", {{{0, 0}, 1, 0.5}, {{0, 0.5}, 1, 0.5}}, {0, 0.5}},
        {"third climbs over both", {{{0, 0}, 1, 0.5}, {{0, 0}, 1, 0.5}, {{0.2, 0.1}, 1, 0.5}}, {0, 0.5, 1.1}},
        {"small label passes a tall one", {{{0, 0}, 1, 3}, {{0, 0}, 1, 0.5}}, {0, 2}},
        {"no size takes no room", {{{0, 0}, 0, 0}, {{0, 0}, 1, 0.5}, {{0, 0}, 1, nan}}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        auto labels = c.in;
        separateLabels(labels);
        for (std::size_t i = 0; i < c.ys.size(); ++i) EXPECT_NEAR(labels[i].centre.y, c.ys[i], 1e-12) << c.name << i;
    }
}
