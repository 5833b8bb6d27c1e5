// Per-call cost of the engine's main operations on a 300 m span of АС 240/32 with two
// crossings.
#include <benchmark/benchmark.h>

#include "engine/currents.h"
#include "engine/geometry.h"
#include "engine/heat_balance.h"
#include "engine/state_equation.h"
#include "fixtures.h"

namespace {

void BM_ConductorTempForCurrent(benchmark::State& state) {
    const auto s = fixtures::span300();
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::conductorTempForCurrent(s, fixtures::weather(s, 25, 2, 90), 600));
}
BENCHMARK(BM_ConductorTempForCurrent);

void BM_ChangeState(benchmark::State& state) {
    const auto s = fixtures::span300();
    const double g0 = engine::specificLoad(s.Pr, 0, 0.9, 0, 300), g = engine::specificLoad(s.Pr, 0, 0, 2, 300);
    for (auto _ : state) benchmark::DoNotOptimize(engine::changeState(s.Pr, 8, g0, 25, g, 60, 300, 4));
}
BENCHMARK(BM_ChangeState);

void BM_ComputeSpanState(benchmark::State& state) {
    auto s = fixtures::span300();
    engine::SpanState st;
    for (auto _ : state) {
        engine::computeSpanState(s, 1, 60, st);
        benchmark::DoNotOptimize(st.minClearance);
    }
}
BENCHMARK(BM_ComputeSpanState);

// Arg 0: the searches as they run; 1: their literal steps, every state computed.
void BM_GetAmperDDPrp(benchmark::State& state) {
    const auto t = fixtures::tables();
    engine::CalcContext ctx{&t};
    ctx.searches = state.range(0) ? engine::SearchMode::Literal : engine::SearchMode::Fast;
    const auto line = fixtures::line110();
    const auto s = fixtures::span300();
    for (auto _ : state) benchmark::DoNotOptimize(engine::getAmperDDPrp(line, s, fixtures::at(s, 25), ctx));
}
BENCHMARK(BM_GetAmperDDPrp)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same span's searches at the fourteen air temperatures of the curves, one object
// serving them all.
void BM_SpanClearances14Temperatures(benchmark::State& state) {
    const auto t = fixtures::tables();
    const engine::CalcContext ctx{&t};
    const auto line = fixtures::line110();
    const auto s = fixtures::span300();
    for (auto _ : state) {
        engine::SpanClearances c(line, s, fixtures::at(s, -20), ctx);
        for (int T = -20; T <= 45; T += 5) benchmark::DoNotOptimize(c.current(fixtures::at(s, T)));
    }
}
BENCHMARK(BM_SpanClearances14Temperatures)->Unit(benchmark::kMicrosecond);

}  // namespace
