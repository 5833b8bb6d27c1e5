// Every iteration of the engine ends: values far past any real line (found by the fuzzer of
// the calculations) either give a number or the engine's error, and real values give the
// numbers they always gave.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/error.h"
#include "engine/heat_balance.h"
#include "engine/measurements.h"
#include "engine/span_report.h"
#include "engine/state_equation.h"
#include "engine/transient.h"
#include "fixtures.h"

using namespace engine;

namespace {

// Ends with a finite number or with EngineError; says which.
std::string outcome(const std::function<double()>& f) {
    try {
        const double x = f();
        return std::isfinite(x) ? "number" : "not finite";
    } catch (const EngineError&) {
        return "error";
    }
}

}  // namespace

TEST(IterationBounds, TheStateEquationEndsForValuesPastAnyLine) {
    const auto c = fixtures::ac240();
    const double g = 0.0033;
    struct Case {
        const char* name;
        double sigma0, L, gamma;
    };
    // Before the bound, the bisection waited for |hi − lo| ≤ 0.001, which doubles past
    // about 4.5e12 cannot give: these never returned.
    for (const Case& k : {Case{"stress 1e13", 1e13, 300, g}, Case{"stress 1e300", 1e300, 300, g},
                          Case{"span 1e30", 8, 1e30, g}, Case{"load 1e30", 8, 300, 1e30}}) {
        const std::string got = outcome([&] { return changeState(c, k.sigma0, g, 25, k.gamma, 40, k.L, 0); });
        EXPECT_TRUE(got == "number" || got == "error") << k.name << ": " << got;
    }
    EXPECT_EQ(outcome([&] { return changeState(c, HUGE_VAL, g, 25, g, 40, 300, 0); }), "error");
    EXPECT_EQ(outcome([&] { return changeState(c, 8, g, 25, g, std::nan(""), 300, 0); }), "error");
}

TEST(IterationBounds, RealSpansKeepTheirStress) {
    // The relative stop only acts where the absolute one cannot: a real span's stress is
    // the one of the worked case.
    const auto c = fixtures::ac240();
    const double g0 = specificLoad(c, 0, 0, 0, 300), g = specificLoad(c, 0, 0, 0, 300);
    const double sigma = changeState(c, 8, g0, 25, g, 70, 300, 0);
    EXPECT_NEAR(stateResidual(c, sigma, 8, g0, 25, g, 70, 300), 0, 0.01);
    EXPECT_LT(sigma, 8);  // warmer, longer, less tense
}

TEST(IterationBounds, AConductorTemperatureThatDoesNotSettleIsAnError) {
    auto s = fixtures::span300();
    EXPECT_TRUE(std::isfinite(conductorTempForCurrent(s, fixtures::weather(s, 25, 2, 90), 400)));
    // A current that heats the conductor past 400 °C stops there with the value reached.
    EXPECT_GE(conductorTempForCurrent(s, fixtures::weather(s, 25, 2, 90), 5000), kTempCeiling);
    // Weather and currents no line has: each ends, with a temperature or the error.
    for (double Ta : {-1e30, -1e6, 1e6, 1e30})
        for (double I : {0.0, 1e6, 1e30}) {
            const std::string got =
                outcome([&] { return conductorTempForCurrent(s, fixtures::weather(s, Ta, 2, 90), I); });
            EXPECT_NE(got, "not finite") << Ta << " " << I;
        }
}

TEST(IterationBounds, AHeatingCurveThatOvershootsIsAnErrorNotATemperature) {
    auto s = fixtures::span300();
    const double warm = heatingCurve(s, fixtures::weather(s, 25, 2, 90), 400, 1, 0.1).T;
    EXPECT_GT(warm, 25);
    EXPECT_LT(warm, 60);
    // 100 kA in one conductor: each step of six seconds overshoots further, past absolute
    // zero; it once ended at −616291 °C.
    EXPECT_EQ(outcome([&] { return heatingCurve(s, fixtures::weather(s, 25, 2, 90), 100000, 1, 0.1).T; }), "error");
}

TEST(IterationBounds, TheTwoPointSearchEndsWithAStressOrAnError) {
    auto s = fixtures::span300();
    s.ZamL[1] = 100;
    s.ZamGab[1] = 15;
    const double real = stressFromTwoPoints(s, false);
    EXPECT_GT(real, 0);
    s.ZamGab[1] = 1e9f;  // a clearance no catenary of the span has
    EXPECT_NE(outcome([&] { return stressFromTwoPoints(s, false); }), "not finite");
}
