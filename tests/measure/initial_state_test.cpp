#include <gtest/gtest.h>

#include "engine/geometry.h"
#include "engine/measurements.h"
#include "fixtures.h"
#include "measure/initial_state.h"

using namespace measure;

namespace {
model::TySpan measuredSpan() {
    auto s = fixtures::span300();
    s.Zam[1].Hmid = 12;
    s.Zam[1].Ta = 18;
    s.Zam[1].I = 150;
    s.Zam[1].Vw = 1;
    s.Zam[1].Alfw = 90;
    return s;
}
}  // namespace

TEST(InitialState, QuickCalculationStoresAStressAt25Degrees) {
    auto t = fixtures::tables();
    engine::CalcContext ctx{&t};
    auto s = measuredSpan();
    restoreTvF1(s);
    EXPECT_NEAR(s.Zam[1].Sag, 10, 1e-5);  // 22 m suspension, 12 m clearance over flat ground
    measurementTemperature(s, 0);         // no current measurement chosen: slot 1
    EXPECT_GT(s.Zam[1].Tpr, 18);
    s.Tv = 3;
    s.V = 5;
    s.Bg = 1;
    ASSERT_TRUE(BitBtnRsNuClick2(s, ctx));
    EXPECT_EQ(s.Tv, 25);
    EXPECT_EQ(s.V, 0);
    EXPECT_EQ(s.Bg, 0);
    EXPECT_GT(s.Si, 3);
    EXPECT_LT(s.Si, 12);
    // The stress found reproduces the measured sag at the measured conductor temperature.
    engine::SpanState st;
    s.Vv = 1;
    engine::SpanCalc(s, engine::designWeather(s)).compute(1, s.Zam[1].Tpr, st);
    EXPECT_NEAR(st.sagMid, 10, 0.05);
}

TEST(InitialState, ZeroSagLeavesTheInitialStateUnchanged) {
    auto t = fixtures::tables();
    engine::CalcContext ctx{&t};
    auto s = measuredSpan();
    s.Zam[1].Hmid = 22;  // at the suspension height over flat ground: no sag
    s.Zam[1].Sag = 4;    // whatever was stored before
    s.Tv = 3;
    const auto before = s;
    EXPECT_FALSE(BitBtnRsNuClick2(s, ctx));
    EXPECT_EQ(s.Zam[1].Sag, 0);  // the measurement as it stands
    EXPECT_EQ(std::tie(s.Si, s.Tv, s.V, s.Bg), std::tie(before.Si, before.Tv, before.V, before.Bg));
    model::TyLine line;
    line.SpanCount = 2;
    line.Spans = {model::TySpan{}, before, measuredSpan()};
    EXPECT_EQ(fullCalculation(line, ctx), std::vector<int>{1});
    EXPECT_EQ(line.Spans[1].Si, before.Si);
    EXPECT_EQ(line.Spans[1].RU, 1);  // set before the stress is looked for
    EXPECT_EQ(line.Spans[2].Tv, 25);
    EXPECT_EQ(line.Spans[2].RU, 1);
}

TEST(InitialState, TwoPointMethodStoresTheMeanStress) {
    auto t = fixtures::tables();
    engine::CalcContext ctx{&t, 70, true};
    auto s = measuredSpan();
    s.Vv = 0;
    s.ZamL[1] = 100;
    s.ZamGab[1] = 13;
    s.ZamL[2] = 200;
    s.ZamGab[2] = 13;
    ASSERT_TRUE(BitBtnRsNuClick2(s, ctx));
    EXPECT_FLOAT_EQ(s.Si, static_cast<float>(engine::stressFromTwoPoints(s, false)));
    EXPECT_EQ(s.Tv, 25);
}

TEST(InitialState, CalculationKeepsTheUsersProfile) {
    auto t = fixtures::tables();
    engine::CalcContext ctx{&t};
    auto s = measuredSpan();
    s.UseSea = 1;
    s.Zem[1] = {119, 60};
    const auto profile = s.Zem;
    EXPECT_EQ(calculateInitialState(s, ctx), std::nullopt);
    EXPECT_EQ(s.Zem, profile);
    EXPECT_GT(s.Si, 1);
    EXPECT_EQ(s.Tv, s.Zam[1].Ta);  // the stress holds at the measurement's air temperature
}

TEST(InitialState, ChoosingALineAgainChangesNothing) {
    // The line list refreshes the stresses whenever a line is chosen; only a refresh that
    // changed a span may mark the network modified.
    const auto t = fixtures::tables();
    model::TyLine line = fixtures::line110();
    line.Spans[1] = measuredSpan();
    EXPECT_EQ(refreshLineStresses(line, t, 70), 1);
    const model::TyLine refreshed = line;
    EXPECT_EQ(refreshLineStresses(line, t, 70), 0);
    EXPECT_TRUE(line == refreshed);
}
