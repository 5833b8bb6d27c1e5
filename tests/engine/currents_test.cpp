#include <gtest/gtest.h>

#include <optional>

#include "engine/currents.h"
#include "engine/heat_balance.h"
#include "fixtures.h"

using namespace engine;

namespace {
using fixtures::Env;
}  // namespace

TEST(Currents, MaximumAndLongTerm) {
    Env e;
    auto s = fixtures::span300();
    EXPECT_DOUBLE_EQ(getAmperMD(s, fixtures::at(s, 20)),
                     currentForConductorTemp(s, 90, fixtures::weather(s, 20, 2, 90)));
    EXPECT_DOUBLE_EQ(getAmperDD(s, fixtures::at(s, 20), e.ctx),
                     currentForConductorTemp(s, 70, fixtures::weather(s, 20, 2, 90)));
    e.ctx.TDop = 80;
    EXPECT_GT(getAmperDD(s, fixtures::at(s, 20), e.ctx),
              currentForConductorTemp(s, 70, fixtures::weather(s, 20, 2, 90)));
    s.Bgv = 2;  // ice does not change them
    s.Gamma = 0.9f;
    EXPECT_DOUBLE_EQ(getAmperMD(s, fixtures::at(s, 20)),
                     currentForConductorTemp(s, 90, fixtures::weather(s, 20, 2, 90)));
}

TEST(Currents, ClearanceSearch) {
    Env e;
    auto s = fixtures::span300();
    const auto before = s;
    const double I = getAmperDDPrp(e.line, s, fixtures::at(s, 20), e.ctx);
    EXPECT_EQ(s, before);  // the span, its design air temperature included, is unchanged
    EXPECT_GT(I, 100);
    EXPECT_LT(I, 5000);
    // At the current found the clearances hold; 1 A more breaks one of them.
    SpanState st;
    const double G = permissibleGroundClearance(e.line, s, e.ctx);
    SpanCalc calc(s, designWeather(s));
    calc.compute(1, conductorTempForCurrent(s, fixtures::weather(s, 20, 2, 90), I), st);
    EXPECT_GT(st.minClearance, G);
    // Warmer air, less current; two conductors, twice the current.
    EXPECT_LT(getAmperDDPrp(e.line, s, fixtures::at(s, 35), e.ctx), I);
    s.Mpr = 2;
    EXPECT_GT(getAmperDDPrp(e.line, s, fixtures::at(s, 20), e.ctx), 1.5 * I);
}

TEST(Currents, SearchLimits) {
    Env e;
    auto s = fixtures::span300();
    s.PrepCount = 0;
    s.Prep[1] = {};
    s.Hpr1 = s.Hpr2 = 60;  // never violated
    s.Pr.R20 = 0.001f;     // and never hot enough to stop the search early
    const double top = getAmperDDPrp(e.line, s, fixtures::at(s, 20), e.ctx);
    EXPECT_NEAR(top, 4999.9, 0.01);
    s.Hpr1 = s.Hpr2 = 8;  // violated at zero current
    EXPECT_EQ(getAmperDDPrp(e.line, s, fixtures::at(s, 20), e.ctx), 0);
    auto z = searchGroundCurrent(e.line, s, fixtures::at(s, 20), e.ctx);
    EXPECT_LT(z.conductorTemp, 20);  // the temperature that would keep the clearance
    s.Hpr1 = s.Hpr2 = 22;
    s.Gamma = 0.9f;  // ice density without ice: no search
    EXPECT_EQ(getAmperDDPrp(e.line, s, fixtures::at(s, 20), e.ctx), 0);
}

TEST(Currents, ObstacleAboveTheConductor) {
    // An object taller than the suspension points: the permissible current is 0 whatever it
    // is; the reports let only a crossed overhead line count by its distance.
    struct Case {
        int kind;
        bool reportFindsCurrent;
    };
    for (const Case c :
         {Case{6, true}, Case{0, true}, Case{7, true}, Case{8, false}, Case{9, false}, Case{12, false}}) {
        Env e;
        auto s = fixtures::span300();
        s.Prep[2].Hprep = 30;
        s.Prep[2].TPrp = c.kind;
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(getAmperDDPrp(e.line, s, fixtures::at(s, 20), e.ctx), 0);
        auto r = searchObstacleCurrent(e.line, s, 2, fixtures::at(s, 20), e.ctx, ObstacleRule::ReportDistance);
        EXPECT_EQ(r.current > 0, c.reportFindsCurrent);
        EXPECT_EQ(judgedObstacleClearance(s.Prep[2], -3, ObstacleRule::ReportDistance), c.reportFindsCurrent ? 3 : -3);
        EXPECT_EQ(judgedObstacleClearance(s.Prep[2], -3, ObstacleRule::Signed), -3);
    }
}

TEST(Currents, SearchesFindWhatTheirLiteralStepsFind) {
    // Spans whose searches end everywhere the steps can end: kept at every current, broken
    // at zero current (the temperature walk, down to its floor or back to the limit), a
    // crossed line above the conductor judged both ways, an inclined span with a ground
    // profile, ice, a slack and a taut conductor; each at air temperatures from −40 to
    // +45 °C and in three winds. The checked searches throw where they differ from the
    // literal steps; the one object serves every weather of its wind and ice.
    auto variant = [](int i) {
        auto s = fixtures::span300();
        switch (i) {
            case 1:
                s.Hpr1 = s.Hpr2 = 60;  // never broken
                s.Pr.R20 = 0.001f;
                break;
            case 2:
                s.Hpr1 = s.Hpr2 = 9;  // broken at zero current
                break;
            case 3:
                s.Prep[2].Hprep = 30;  // a crossed line above the conductor
                break;
            case 4:
                s.H2 = 95;  // inclined, over a profile
                s.Hpr2 = 30;
                s.Zem[1] = {118, 80};
                s.Zem[2] = {112, 150};
                s.Zem[3] = {104, 240};
                break;
            case 5:
                s.Bgv = 1.5f;  // ice: no search
                s.Gamma = 0.9f;
                break;
            case 6:
                s.Si = 2.5f;  // slack
                break;
            case 7:
                s.Si = 18;  // taut
                s.Lpr = 620;
                break;
            default:
                break;
        }
        return s;
    };
    for (int i = 0; i < 8; ++i) {
        fixtures::Env e;
        e.ctx.searches = SearchMode::Checked;
        const auto s = variant(i);
        for (double wind : {0.0, 0.6, 4.0}) {
            Weather w = designWeather(s);
            w.windSpeed = wind;
            std::optional<SpanClearances> searches;
            for (int T = -40; T <= 45; T += 5) {
                w.airTemp = T;
                // With ice the states hang on the air temperature too.
                if (!searches || !sameWindAndIce(searches->mechanics(), w)) searches.emplace(e.line, s, w, e.ctx);
                SpanClearances& c = *searches;
                SCOPED_TRACE(testing::Message() << "variant " << i << ", wind " << wind << ", " << T << " °C");
                EXPECT_NO_THROW(c.ground(w));
                for (int k = 1; k <= s.PrepCount; ++k)
                    for (auto rule : {ObstacleRule::Signed, ObstacleRule::ReportDistance})
                        EXPECT_NO_THROW(c.obstacle(k, rule, w));
                EXPECT_NO_THROW(c.current(w));
            }
        }
    }
}
