#include <gtest/gtest.h>

#include <cmath>

#include "engine/heat_balance.h"
#include "fixtures.h"

using namespace engine;

TEST(HeatBalance, WindAngleFactorTable) {
    const std::pair<double, double> cases[] = {{0, 0.55},   {20, 0.55}, {25, 0.61}, {30, 0.67}, {45, 0.83},
                                               {79, 0.998}, {80, 1.0},  {90, 1.0},  {-10, 0.55}};
    for (auto [w, k] : cases) EXPECT_NEAR(windAngleFactor(w), k, 1e-12) << w;
    EXPECT_EQ(windAngleFactor(30), 0.67);
}

TEST(HeatBalance, RadiationOnlyAboveAirTemperature) {
    auto s = fixtures::span300();
    // Below Ta + 0.1 only convection is left: the coefficient no longer depends on Tc
    // through radiation, so two close temperatures give the natural-convection values.
    // d = 2.16·1.33 cm, ν = 1.42e-5 m²/s, Re = 3690 (the 0.218·Reff^0.6 law), λ = 0.0263:
    // K = π·Nu·λ = 2.49894 W/(m·K).
    const double Kcold = heatLossCoef(s, 25.05, 25, 2, 90);
    EXPECT_NEAR(Kcold, 2.4989368, 1e-6);
    const double Khot = heatLossCoef(s, 80, 25, 2, 90);
    EXPECT_GT(Khot, Kcold);  // radiation adds to it
}

TEST(HeatBalance, WindLawsSwitchAtTheirThresholds) {
    auto s = fixtures::span300();
    // Sum form below 1 m/s, root form from 1 m/s: a step in K between 0.99 and 1.0.
    const double below = heatLossCoef(s, 60, 20, 0.99, 90), at = heatLossCoef(s, 60, 20, 1.0, 90);
    EXPECT_GT(std::fabs(at - below) / below, 0.02);
    // At 20 °C (ν = 1.4196e-5 m²/s, d = 2.8728 cm) Re = 999 at 0.525534 m/s keeps the
    // 0.437·Reff^0.5 law, Re = 1000 at 0.526060 m/s takes 0.218·Reff^0.6; Tc = Ta + 0.001
    // leaves convection only. Worked by hand: K = 1.130491 and 1.126004 W/(m·K).
    EXPECT_NEAR(heatLossCoef(s, 20.001, 20, 0.5255335129519284, 90), 1.1304909, 1e-6);
    EXPECT_NEAR(heatLossCoef(s, 20.001, 20, 0.5260595725244528, 90), 1.1260038, 1e-6);
}

TEST(HeatBalance, SolarGain) {
    auto s = fixtures::span300();
    EXPECT_EQ(solarGain(s, 1, 3), 0);  // night
    s.H1 = 150;
    const double low = solarGain(s, 1, 0);
    s.H1 = 1000;
    EXPECT_NEAR(solarGain(s, 1, 0) / low, 0.116 * 3 + 0.752, 1e-12);
    s.H1 = 100;
    EXPECT_EQ(solarGain(s, 1, 0), low);
    EXPECT_NEAR(solarGain(s, 0.65, 0), 0.65 * low, 1e-12);
    EXPECT_LT(solarGain(s, 1, 1), low);
}

TEST(HeatBalance, TemperatureForCurrent) {
    auto s = fixtures::span300();
    EXPECT_GT(conductorTempForCurrent(s, fixtures::weather(s, 25, 2, 90), 0), 25);  // the sun alone
    s.Tzv = 3;
    EXPECT_EQ(conductorTempForCurrent(s, fixtures::weather(s, 25, 0, 90), 0), 25);  // no wind, no current, no sun
    s.Tzv = 0;
    const double t400 = conductorTempForCurrent(s, fixtures::weather(s, 25, 2, 90), 400),
                 t600 = conductorTempForCurrent(s, fixtures::weather(s, 25, 2, 90), 600);
    EXPECT_GT(t600, t400);
    EXPECT_GT(conductorTempForCurrent(s, fixtures::weather(s, 30, 2, 90), 400), t400);
}

TEST(HeatBalance, CurrentAndTemperatureInvertEachOther) {
    auto s = fixtures::span300();
    for (double I : {200.0, 450.0, 700.0, 900.0}) {
        const double T = conductorTempForCurrent(s, fixtures::weather(s, 20, 1.5, 60), I);
        EXPECT_NEAR(currentForConductorTemp(s, T, fixtures::weather(s, 20, 1.5, 60)), I, 0.005 * I) << I;
    }
    // Ampacity falls as the air warms; two conductors carry twice the current.
    EXPECT_GT(currentForConductorTemp(s, 90, fixtures::weather(s, 10, 2, 90)),
              currentForConductorTemp(s, 90, fixtures::weather(s, 30, 2, 90)));
    const double one = currentForConductorTemp(s, 90, fixtures::weather(s, 20, 2, 90));
    s.Mpr = 2;
    EXPECT_DOUBLE_EQ(currentForConductorTemp(s, 90, fixtures::weather(s, 20, 2, 90)), 2 * one);
}

TEST(HeatBalance, NoCurrentWhereTheHeatBalanceCannotHold) {
    auto s = fixtures::span300();
    EXPECT_EQ(currentForConductorTemp(s, 20, fixtures::weather(s, 30, 2, 90)), 0);  // conductor colder than the air
    // Without wind the sun alone heats beyond Ta + 1: negative radicand.
    EXPECT_EQ(currentForConductorTemp(s, 26, fixtures::weather(s, 25, 0, 90)), 0);
}
