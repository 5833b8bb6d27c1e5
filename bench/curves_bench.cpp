// The plots' data of a line of 300 spans with two crossings and one measurement each: the
// line calculation at the 14 air temperatures −20..+45 °C, with and without the one at its
// design conditions for the span limits.
#include <benchmark/benchmark.h>

#include "app/curves.h"
#include "bench_lines.h"

namespace {

void BM_Curves300Spans(benchmark::State& state) {
    const auto t = fixtures::tables();
    const engine::CalcContext ctx{&t};
    const auto line = bench::measuredLine(300);
    for (auto _ : state) {
        auto c = app::lineCurves(line, ctx, int(state.range(0)), nullptr, state.range(1) != 0);
        if (c.temperatures.size() != 14) state.SkipWithError("the curves were not computed");
        benchmark::DoNotOptimize(c.temperatures.back().longTermCurrent);
    }
}
BENCHMARK(BM_Curves300Spans)
    ->ArgNames({"jobs", "spans"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
