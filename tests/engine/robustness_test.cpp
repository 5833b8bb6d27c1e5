// Any span the data model can hold: every call returns a finite number or raises
// EngineError; nothing crashes.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/currents.h"
#include "engine/error.h"
#include "engine/heat_balance.h"
#include "engine/measurements.h"
#include "engine/transient.h"
#include "fixtures.h"
#include "measure/initial_state.h"

using namespace engine;

namespace {

// Draws one of the listed special values (each equally likely) when the 0–3 coin lands on 0, so
// about one draw in four; otherwise it draws a uniform float in [lo, hi). specials must not be
// empty, because specials.size() - 1 is used as the top index.
float pick(std::mt19937& rng, std::initializer_list<float> specials, float lo, float hi) {
    std::uniform_int_distribution<int> coin(0, 3);
    if (coin(rng) == 0) {
        std::uniform_int_distribution<std::size_t> k(0, specials.size() - 1);
        return *(specials.begin() + k(rng));
    }
    return std::uniform_real_distribution<float>(lo, hi)(rng);
}

// Starts from the 300 m fixture span, so every field not drawn here keeps its fixture value. Each
// drawn float is either an edge value (zero, negative, tiny or huge) or a value in the range given
// beside it.
model::TySpan randomSpan(std::mt19937& rng) {
    auto s = fixtures::span300();
    const std::initializer_list<float> edge = {0, -1, 1e-6f, 1e6f, -1e6f};
    s.Lpr = pick(rng, edge, 1, 1500);
    s.Si = pick(rng, edge, 0, 30);
    s.Tv = pick(rng, edge, -60, 60);
    s.V = pick(rng, edge, 0, 40);
    s.Bg = pick(rng, edge, 0, 5);
    s.H1 = pick(rng, edge, 0, 3000);
    s.H2 = pick(rng, edge, 0, 3000);
    s.Hpr1 = pick(rng, edge, 0, 80);
    s.Hpr2 = pick(rng, edge, 0, 80);
    s.Tvv = pick(rng, edge, -60, 60);
    s.Vv = pick(rng, edge, 0, 40);
    s.Alfv = pick(rng, edge, 0, 180);
    s.Iv = pick(rng, edge, 0, 4000);
    s.Bgv = pick(rng, edge, 0, 5);
    s.Gamma = pick(rng, edge, 0, 1);
    // The integer fields are drawn without edge values: Mpr from 0 to 20 and Tzv from -1 to 4,
    // both inclusive.
    s.Mpr = std::uniform_int_distribution<int>(0, 20)(rng);
    s.Tzv = std::uniform_int_distribution<int>(-1, 4)(rng);
    s.Pr.D = pick(rng, edge, 0, 5);
    s.Pr.R20 = pick(rng, edge, 0, 3);
    s.Pr.MAl = pick(rng, edge, 0, 3000);
    s.Pr.MSt = pick(rng, edge, 0, 2000);
    s.Pr.SAlNom = pick(rng, edge, 0, 800);
    s.Pr.SStNom = pick(rng, edge, 0, 300);
    s.Fi = pick(rng, edge, -90, 90);
    s.HseaMid = pick(rng, edge, 0, 3000);
    for (int i = 1; i <= 3; ++i) s.Zem[i] = {pick(rng, edge, 0, 3000), pick(rng, edge, 0, 1500)};
    // Only measurement 1 of Zam is randomized; the other measurements keep the fixture's values.
    auto& z = s.Zam[1];
    z.Hmid = pick(rng, edge, 0, 60);
    z.Ta = pick(rng, edge, -60, 60);
    z.Vw = pick(rng, edge, 0, 40);
    z.I = pick(rng, edge, 0, 4000);
    s.ZamL[1] = pick(rng, edge, 0, 1500);
    s.ZamL[2] = pick(rng, edge, 0, 1500);
    s.ZamGab[1] = pick(rng, edge, 0, 60);
    s.ZamGab[2] = pick(rng, edge, 0, 60);
    s.UseSea = std::uniform_int_distribution<int>(0, 1)(rng) ? 1 : 0;
    return s;
}

// Calls f once. A finite result passes, a non-finite one fails the check with its label and seed,
// and an EngineError counts as an accepted outcome. Any other exception escapes and fails the
// test.
template <class F>
void finiteOrEngineError(F&& f, int seed, const char* what) {
    try {
        double v = f();
        EXPECT_TRUE(std::isfinite(v)) << what << " seed " << seed;
    } catch (const EngineError&) {
    }
}

}  // namespace

TEST(Robustness, RandomSpansGiveNumbersOrEngineErrors) {
    const auto t = fixtures::tables();
    auto line = fixtures::line110();
    // Each seed gives the same span on every run, so a failure reported as "seed N" can be
    // replayed alone.
    for (int seed = 0; seed < 120; ++seed) {
        std::mt19937 rng(seed);
        auto s = randomSpan(rng);
        // The boolean setting alternates between even and odd seeds, so both of its paths see
        // random spans.
        CalcContext ctx{&t, 70, seed % 2 == 0};
        finiteOrEngineError([&] { return conductorTempForCurrent(s, designWeather(s), s.Iv); }, seed, "temperature");
        finiteOrEngineError([&] { return getAmperMD(s, designWeather(s)); }, seed, "MD");
        finiteOrEngineError([&] { return getAmperDDPrp(line, s, designWeather(s), ctx); }, seed, "DDPrp");
        finiteOrEngineError(
            [&] {
                SpanState st;
                // Works on a copy, so a call that writes into its span leaves s unchanged for the
                // checks that follow.
                auto c = s;
                computeSpanState(c, 1, 50, st);
                return st.minClearance;
            },
            seed, "state");
        finiteOrEngineError([&] { return stressFromTwoPoints(s, true); }, seed, "two points");
        finiteOrEngineError(
            [&] {
                auto c = s;
                return stressFromMeasurements(true, c, ctx);
            },
            seed, "measurements");
        finiteOrEngineError([&] { return heatingCurve(s, designWeather(s), s.Iv, 1, 0.1).T; }, seed, "heating");
        finiteOrEngineError(
            [&] {
                auto c = s;
                // The result is the stress field Si after the call, converted to double so the
                // same finiteness check applies.
                measure::BitBtnRsNuClick2(c, ctx);
                return double(c.Si);
            },
            seed, "quick");
    }
}
