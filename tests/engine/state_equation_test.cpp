#include <gtest/gtest.h>

#include <cmath>

#include "engine/error.h"
#include "engine/state_equation.h"
#include "engine/tables.h"
#include "fixtures.h"

using namespace engine;

TEST(StateEquation, TableLookups) {
    const std::pair<double, double> wind[] = {{19, 1.0}, {20, 1.0}, {22.5, 0.925}, {30, 0.75}, {40, 0.7}};
    for (auto [v, k] : wind) EXPECT_NEAR(kWindUnevenness(v), k, 1e-12) << v;
    const std::pair<double, double> span[] = {{30, 1.2}, {75, 1.15}, {150, 1.05}, {250, 1.0}};
    for (auto [L, k] : span) EXPECT_NEAR(kSpanLengthCoef(L), k, 1e-12) << L;
    EXPECT_EQ(interpolate(1, 5, 1.0005, 9, 1), 5);  // nodes closer than 0.001
    EXPECT_EQ(interpolate(1, 5, NAN, 9, 1), 0);
}

TEST(StateEquation, SpecificLoads) {
    // АС 240/32 on a 300 m span (span coefficient 1.0), F = 272 mm², 668 + 253 kg/km.
    auto c = fixtures::ac240();
    EXPECT_NEAR(ownWeightPerMetre(c), 0.921, 1e-12);
    // Own weight only: 0.921 / 272.
    EXPECT_NEAR(specificLoad(c, 0, 0, 0, 300), 0.0033860294, 1e-10);
    // Ice 1 cm of 0.9 g/cm³: π·0.9·1·(2.16 + 1)·0.1 = 0.89347 kG/m more.
    EXPECT_NEAR(specificLoad(c, 1.0, 0.9, 0, 300), 0.0066708417, 1e-9);
    // Wind 20 m/s (unevenness 1.0): 6.25e-5·Cx·(10·D mm)·400 kG/m, added as the hypotenuse.
    struct Case {
        float D;
        double drag, windLoad, gamma;  // -, kG/m, kG/(m·mm²)
    };
    for (const Case k : {Case{2.16f, kDragThick, 0.594, 0.0040291786},       // thick: drag 1.1
                         Case{1.99f, kDragThinOrIced, 0.597, 0.0040351672},  // thin: drag 1.2
                         Case{2.0f, kDragThick, 0.55, 0.0039438455}}) {      // 2 cm counts as thick
        c.D = k.D;
        EXPECT_NEAR(windLoadPerMetre(1.0, k.drag, 1.0, k.D, 20), k.windLoad, 1e-7);
        EXPECT_NEAR(specificLoad(c, 0, 0, 20, 300), k.gamma, 1e-9) << k.D;
    }
    c.SAlNom = c.SStNom = 0;
    EXPECT_THROW(specificLoad(c, 0, 0, 0, 300), EngineError);
}

TEST(StateEquation, MaterialConstantsByMark) {
    struct Case {
        const char* mark;
        float s1, s2;
        double E, alpha;
    };
    const double n = 300.0 / 39, Eac = (n * 6300 + 20000) / (n + 1);
    const double aac = (Eac * 1.2e-5 + n * 2.3e-5 * 6300) / (n * 6300 + 20000);
    const Case cases[] = {
        {"АС", 300, 39, Eac, aac},    {"А", 300, 0, 6300, 2.3e-5}, {"М", 95, 0, 13000, 1.7e-5},
        {"Бр", 50, 0, 13000, 1.7e-5}, {"C", 0, 50, 20000, 1.2e-5}, {"ПC", 0, 70, 20000, 1.2e-5},
        {"АСКС", 300, 39, Eac, aac},  // composite by its sections
        {"X", 300, 39, Eac, aac},     // unlisted steel-aluminium mark: the composite formula
        {"X", 0, 0, 20000, 2.3e-5},
    };
    for (const auto& k : cases) {
        model::TyConductor c;
        c.Mark = k.mark;
        c.SAlNom = k.s1;
        c.SStNom = k.s2;
        EXPECT_NEAR(elasticModulus(c), k.E, 1e-9) << k.mark;
        EXPECT_NEAR(thermalExpansionCoef(c), k.alpha, 1e-15) << k.mark;
    }
    EXPECT_NEAR(Eac, 7876, 1);
}

TEST(StateEquation, LowestPoint) {
    auto lp = lowestPoint(3.4e-3, 8, 300, 0);
    EXPECT_NEAR(lp.s, 300, 1e-9);
    EXPECT_NEAR(lp.s2, 300, 1e-9);
    // The first support higher: the lowest point moves towards the second.
    auto up = lowestPoint(3.4e-3, 8, 300, 10);
    EXPECT_GT(up.s, 300);
    EXPECT_NEAR(up.s + up.s2, 600, 1e-9);
    EXPECT_THROW(lowestPoint(3.4e-3, 0, 300, 0), EngineError);
}

TEST(StateEquation, ChangeStateProperties) {
    auto c = fixtures::ac240();
    const double g = specificLoad(c, 0, 0, 0, 300);
    for (double dh : {0.0, 12.0, -12.0}) {
        // The same state returns its stress.
        EXPECT_NEAR(changeState(c, 8, g, 25, g, 25, 300, dh), 8, 0.002) << dh;
        // Warmer conductor, lower stress; ice raises it.
        const double warm = changeState(c, 8, g, 25, g, 60, 300, dh);
        const double cold = changeState(c, 8, g, 25, g, -10, 300, dh);
        EXPECT_LT(warm, 8);
        EXPECT_GT(cold, 8);
        const double iced = changeState(c, 8, g, 25, specificLoad(c, 1.5, 0.9, 0, 300), -5, 300, dh);
        EXPECT_GT(iced, cold);
    }
    // The parabolic residual is zero at the root the bisection finds.
    const double sigma = changeState(c, 8, g, 25, g, 60, 300, 0);
    EXPECT_NEAR(stateResidual(c, sigma, 8, g, 25, g, 60, 300), 0, 0.01);
}
