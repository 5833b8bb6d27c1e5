/*
 * Checks the transient heating model in two tests. The first covers heatingCurve's stopping rules:
 * it settles at once when there is no current, stops after 1001 steps when it cannot settle
 * (calling its per-step callback each time), and otherwise settles above ambient. The second
 * covers month extraction from serial dates and shows that measurementConductorTemp takes the sky
 * and date from the measurement, not from the span. It also shows that the stored temperature is
 * the start of heatingCurve's last step.
 */
#include <gtest/gtest.h>

#include "engine/tables.h"
#include "engine/transient.h"
#include "fixtures.h"

using namespace engine;

TEST(Transient, SettlesOrStopsAfter1001Steps) {
    auto s = fixtures::span300();
    s.Tzv = 3;
    auto still = heatingCurve(s, fixtures::weather(s, 10, 0, 90), 0, 1, 0.01);
    EXPECT_EQ(still.steps, 1);
    EXPECT_EQ(still.T, 10);
    int calls = 0;
    // A tolerance of 0 cannot be met, so the step limit alone ends the curve, and the callback
    // counts every step.
    auto hot = heatingCurve(s, fixtures::weather(s, 10, 0, 90), 800, 1, 0, [&](double) { ++calls; });  // never settles
    EXPECT_EQ(hot.steps, 1001);  // 100.1 min in single-precision steps
    EXPECT_EQ(calls, 1001);
    s.Tzv = 0;
    auto normal = heatingCurve(s, fixtures::weather(s, 20, 1, 90), 500, 1, 0.01);
    EXPECT_LT(normal.steps, 1001);
    // Once settled, the last two step temperatures lie within the 0.01 passed in.
    EXPECT_NEAR(normal.T, normal.Tprev, 0.01);
    EXPECT_GT(normal.T, 20);
}

TEST(Transient, MeasurementTemperatureUsesItsMonthAndSky) {
    EXPECT_EQ(monthOfDate(46218.5), 7);
    EXPECT_EQ(monthOfDate(46372.0), 12);  // 2026-12-16
    EXPECT_EQ(monthOfDate(2.0), 1);       // 1900-01-01
    // Serial dates far outside any calendar range fall back to month 1 instead of failing.
    EXPECT_EQ(monthOfDate(1.2e40), 1);    // a damaged date is no month
    EXPECT_EQ(monthOfDate(-1.2e40), 1);
    EXPECT_EQ(solarMonthFactor(46372.0), 0.65);
    auto s = fixtures::span300();
    s.Tzv = 3;  // the span's design sky is night; the measurement's is clear
    auto& z = s.Zam[1];
    z.Ta = 20;
    z.Vw = 1;
    z.Alfw = 90;
    z.I = 600;
    z.Tzv = 0;
    measurementConductorTemp(s, 1);
    const float july = z.Tpr;
    EXPECT_GT(july, 20);
    // The measurement's Tzv of 0 is used for the calculation, yet the span's own Tzv is left as it
    // was.
    EXPECT_EQ(s.Tzv, 3);
    auto r = heatingCurve(s, fixtures::weather(s, 20, 1, 90, 0), 600, 1.0, 0.01);
    // Tpr is a float, so the double from heatingCurve is narrowed the same way before the exact
    // comparison.
    EXPECT_EQ(july, static_cast<float>(r.Tprev));  // the start of the last step is written
    z.DateTime = 46372.0;
    measurementConductorTemp(s, 1);
    // The December date gives a solar factor of 0.65, so less sun heats the conductor and Tpr
    // falls below the July value.
    EXPECT_LT(z.Tpr, july);
}
