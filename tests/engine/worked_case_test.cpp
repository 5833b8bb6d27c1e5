// A whole span worked through: line 1, span 1 of the first example network (220 kV, copper
// М 70, 237.1 m with a surveyed ground profile, design weather −13 °C, wind 1.5 m/s at 41°,
// 770 A). The figures were checked by hand where a formula allows it and against the report
// an independent implementation printed for this span.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/currents.h"
#include "engine/geometry.h"
#include "engine/heat_balance.h"
#include "engine/limits.h"
#include "engine/state_equation.h"
#include "fixtures.h"
#include "measure/initial_state.h"

using namespace engine;

namespace {

model::TySpan copperSpan() {
    model::TySpan s;
    s.Nop1 = "192";
    s.Nop2 = "193";
    s.Mpr = 1;
    s.Pr.Mark = "М";
    s.Pr.SAlNom = 70;
    s.Pr.D = 1.07f;
    s.Pr.R20 = 0.272f;
    s.Pr.AlfaR = 0.00403f;
    s.Pr.MAl = 612;
    s.Pr.TMax = 80;
    s.Frz = 24000;
    s.Si = 6.307526f;
    s.Tv = 25;
    s.RegG = 2;
    s.RegV = 1;
    s.Zem[1] = {182.27f, 77.38f};
    s.Zem[2] = {183.68f, 117.25f};
    s.Zem[3] = {182.89f, 177.15f};
    s.Lpr = 237.1f;
    s.H1 = 184.09f;
    s.H2 = 184.69f;
    s.Hpr1 = s.Hpr2 = 19.1f;
    s.AngP = 20;
    s.Fi = 57;
    s.Tvv = -13;
    s.Vv = 1.5f;
    s.Alfv = 41;
    s.Iv = 770;
    s.TM = 0;
    s.Zam[1].Tzv = 3;
    s.Zam[1].DateTime = 45256.513194444444;  // 2023-11-26 12:19
    s.Zam[1].Hmid = 9.18f;
    s.Zam[1].I = 594;
    s.Zam[1].Ta = 9;
    s.Zam[1].Vw = 2.8f;
    s.Zam[1].Alfw = 43;
    return s;
}

}  // namespace

TEST(WorkedCase, CopperSpanOf220kVLine) {
    auto t = fixtures::tables();
    t.GabGround[3][0] = 7;
    CalcContext ctx{&t};
    model::TyLine line;
    line.UIndex = 3;
    auto s = copperSpan();

    // Material and loads. Own weight 0.612 kG/m on 70 mm²; wind 1.5 m/s on 1.07 cm with
    // drag 1.2, unevenness 1.0 and span coefficient 1.0: 6.25e-5·1.2·10.7·2.25 = 0.0018056 kG/m.
    EXPECT_EQ(elasticModulus(s.Pr), 13000);
    EXPECT_EQ(thermalExpansionCoef(s.Pr), 1.7e-5);
    const double gamma = specificLoad(s.Pr, 0, 0, 1.5, s.Lpr);
    EXPECT_NEAR(gamma, 0.0087429, 1e-7);  // √(0.612² + 0.0018056²) / 70

    // The initial state from the measurement: sag below the chord over the profile at
    // mid-span, conductor temperature under 594 A in November
    // at night, stress reduced to 25 °C.
    measure::restoreTvF1(s);
    // Mid-span 118.55 m lies between the profile points at 117.25 m and 177.15 m.
    EXPECT_NEAR(groundElevationMid(s), 183.68 + (182.89 - 183.68) * (118.55 - 117.25) / (177.15 - 117.25), 1e-4);
    EXPECT_NEAR(s.Zam[1].Sag, 10.647, 0.001);
    measure::measurementTemperature(s, 1);
    EXPECT_NEAR(s.Zam[1].Tpr, 66.31, 0.01);
    ASSERT_TRUE(measure::BitBtnRsNuClick2(s, ctx));
    EXPECT_NEAR(s.Si, 6.3075, 0.0005);
    EXPECT_EQ(s.Tv, 25);

    // State at the design current.
    const double Tc = conductorTempForCurrent(s, fixtures::weather(s, -13, 1.5, 41), 770);
    EXPECT_NEAR(Tc, 156.91, 0.005);
    SpanState st;
    SpanView view;
    computeAndDrawSpan(s, 1, true, Tc, st, &view);
    EXPECT_NEAR(st.stress, 5.19, 0.005);
    EXPECT_NEAR(st.maxTension, 371, 0.5);
    EXPECT_NEAR(st.sagMid, 11.89, 0.005);
    // Close to the parabola γL²/(8σ), a little more on the catenary.
    EXPECT_NEAR(st.sagMid, gamma * 237.1 * 237.1 / (8 * st.stress), 0.06);
    EXPECT_NEAR(st.midClearance, 7.94, 0.005);
    EXPECT_NEAR(st.minClearance, 7.94, 0.005);

    // Permissible values: stress and tension from half the breaking force.
    EXPECT_NEAR(permissibleStress(s), 17.47, 0.005);   // 24000 N / 70 mm² / 9.81 / 2
    EXPECT_NEAR(permissibleTension(s), 1223.2, 0.05);  // 24000 N / 9.81 / 2
    EXPECT_NEAR(getAmperMD(s, fixtures::at(s, -13)), 611, 0.5);
    EXPECT_NEAR(currentForConductorTemp(s, 70, fixtures::weather(s, -13, 1.5, 41)), 583, 0.5);
    const auto ground = searchGroundCurrent(line, s, designWeather(s), ctx);
    EXPECT_NEAR(ground.current, 868.3, 0.05);
    EXPECT_GT(ground.conductorTemp, 80);  // the clearance holds beyond the maximum temperature
}
