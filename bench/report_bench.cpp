// Whole-line reports: a line of 2550 spans, each with two crossings and one measurement,
// and a network of 100 lines of 300 spans through the permissible-temperature report.
#include <benchmark/benchmark.h>

#include "app/flows.h"
#include "bench_lines.h"
#include "engine/line_report.h"

namespace {

void BM_LineReport2550Spans(benchmark::State& state) {
    const auto t = fixtures::tables();
    const engine::CalcContext ctx{&t};
    const auto source = bench::measuredLine(2550);
    for (auto _ : state) {
        auto line = source;
        auto res = app::lineCalculation(line, ctx, {}, int(state.range(0)));
        benchmark::DoNotOptimize(res.report->totals.minClearanceCurrent);
    }
}
BENCHMARK(BM_LineReport2550Spans)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_TempReport100x300(benchmark::State& state) {
    const auto t = fixtures::tables();
    const engine::CalcContext ctx{&t};
    const auto line = bench::measuredLine(300);
    for (auto _ : state)
        for (int li = 0; li < 100; ++li) benchmark::DoNotOptimize(engine::permissibleTempReport(line, ctx, nullptr, 0));
}
BENCHMARK(BM_TempReport100x300)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
