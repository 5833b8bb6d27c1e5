#include <gtest/gtest.h>

#include "engine/error.h"
#include "engine/geometry.h"
#include "engine/measurements.h"
#include "engine/state_equation.h"
#include "fixtures.h"

using namespace engine;

namespace {
const std::string P1 = std::string(kCheckFirstPoint) + "12 - 13";
const std::string P2 = std::string(kCheckSecondPoint) + "12 - 13";
const std::string PM = std::string(kCheckMidSpan) + "12 - 13";
}  // namespace

TEST(Measurements, TwoPointChecksLastFailureWins) {
    struct Case {
        float l1, l2, g1, g2;
        std::string expect;
    };
    const Case cases[] = {
        {60, 200, 10, 10, ""}, {150, 150, 10, 10, ""},  // both points exactly at L/2
        {-1, 200, 10, 10, P1}, {60, 140, 10, 10, P2},  {160, 200, 10, 10, P1},
        {60, 310, 10, 10, P2}, {60, 200, 23, 10, P1},  // above the suspension point
        {60, 200, 10, 23, P2}, {-1, 140, 10, 23, P2},  // several failures: the last one
        {60, 140, 23, 10, P1},
    };
    for (const auto& c : cases) {
        auto s = fixtures::span300();
        s.ZamL[1] = c.l1;
        s.ZamL[2] = c.l2;
        s.ZamGab[1] = c.g1;
        s.ZamGab[2] = c.g2;
        s.ZamHsea[1] = s.ZamHsea[2] = 120;
        EXPECT_EQ(checkMeasurements(true, s), c.expect) << c.l1 << " " << c.l2 << " " << c.g1 << " " << c.g2;
    }
}

TEST(Measurements, OneMeasurementCheckSwitchesTheSeaLevelFlag) {
    auto s = fixtures::span300();
    s.H1 = 100;
    s.H2 = 110;
    s.HseaMid = 95;  // a valley: the conductor is higher above it than its suspension height
    s.Zam[1].Hmid = 25;
    s.UseSea = 0;
    EXPECT_EQ(checkMeasurements(false, s), "");
    EXPECT_EQ(s.UseSea, 1);
    s.HseaMid = 110;
    EXPECT_EQ(checkMeasurements(false, s), PM);  // above the chord even with sea levels
    s.Zam[1].Hmid = 18;
    s.HseaMid = 120;
    EXPECT_EQ(checkMeasurements(false, s), "");
    EXPECT_EQ(s.UseSea, 0);  // fine on flat ground, flag cleared
    // The latest measurement is checked; of equal dates the lower slot.
    s.Zam[2] = s.Zam[1];
    s.Zam[2].Hmid = 30;
    EXPECT_EQ(latestMeasurement(s), 1);
    EXPECT_EQ(checkMeasurements(false, s), "");
    s.Zam[2].DateTime += 1;
    EXPECT_EQ(latestMeasurement(s), 2);
    EXPECT_EQ(checkMeasurements(false, s), PM);
}

TEST(Measurements, OneMeasurementStressReproducesTheMeasuredSag) {
    auto t = fixtures::tables();
    CalcContext ctx{&t};
    auto s = fixtures::span300();
    s.Zam[1].Ta = 15;
    s.Zam[1].Vw = 0;
    s.Zam[1].I = 0;
    s.Zam[1].Tzv = 3;  // night: the conductor is at air temperature
    // Clearance the conductor has at 9 kG/mm² in the measured weather.
    const double g = specificLoad(s.Pr, 0, 0, 0, 300);
    Catenary c = Catenary::of(9, g, 300, 0);
    const double sag = sagAt(9, g, c.f2, c.f1, c.s, 300, (300 - c.s) / 2);
    s.Zam[1].Hmid = static_cast<float>(22 - sag);
    const double sigma = stressFromMeasurements(true, s, ctx);
    EXPECT_NEAR(sigma, 9, 0.02);  // reduced to the measurement's own air temperature
    EXPECT_EQ(s.Zam[1].Sag, 0);   // restored
    stressFromMeasurements(false, s, ctx);
    EXPECT_NEAR(s.Zam[1].Sag, sag, 1e-4);
    EXPECT_NEAR(s.Zam[1].Tpr, 15, 0.05);

    s.Zam[1].Hmid = 22;  // no sag: no stress can be found
    EXPECT_THROW(stressFromMeasurements(false, s, ctx), EngineError);
}

TEST(Measurements, TwoPointStress) {
    auto s = fixtures::span300();
    s.Vv = 0;
    EXPECT_EQ(stressFromTwoPoints(s, false), 0);  // no usable point
    const double g = specificLoad(s.Pr, 0, 0, 0, 300);
    Catenary c = Catenary::of(7, g, 300, 0);
    for (int i = 1; i <= 2; ++i) {
        s.ZamL[i] = i == 1 ? 80.0f : 200.0f;
        const double x = -c.s / 2 + s.ZamL[i];
        s.ZamGab[i] = static_cast<float>(conductorY(7, g, x) - (c.A + c.f1 - 22));
        s.ZamHsea[i] = 125;
    }
    // The search compares the new stress's height against the old stress's reference
    // level, which leaves it a little below the stress it is looking for.
    EXPECT_NEAR(stressFromTwoPoints(s, false), 7, 0.03);
    // With sea levels the heights count from the lower tower foot: both points 1 m higher,
    // so less sag and more stress.
    for (int i = 1; i <= 2; ++i) s.ZamHsea[i] = 121;
    const double higher = stressFromTwoPoints(s, true);
    EXPECT_GT(higher, 7.3);
    EXPECT_LT(higher, 10);
}
