#include <gtest/gtest.h>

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
