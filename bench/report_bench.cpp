// Whole-line reports: a line of 2550 spans, each with two crossings and one measurement,
// and a network of 100 lines of 300 spans through the permissible-temperature report.
#include <benchmark/benchmark.h>

#include "engine/line_report.h"
#include "fixtures.h"
#include "measure/flows.h"

namespace {

model::TyLine longLine(int spans) {
    model::TyLine l = fixtures::line110();
    l.SpanCount = spans;
    l.Spans.resize(std::size_t(spans) + 1);
    for (int k = 1; k <= spans; ++k) {
        auto s = fixtures::span300();
        s.Lpr = float(220 + (k * 37) % 160);
        s.Hpr2 = float(20 + k % 5);
        s.Zam[1].Hmid = s.Hpr1 - 8.5f;
        s.Zam[1].Ta = 15;
        s.Zam[1].I = 200;
        s.Zam[1].Vw = 1;
        s.Zam[1].Alfw = 60;
        s.Prep[1].Lprep = s.Lpr / 3;
        s.Prep[2].Lprep = s.Lpr * 2 / 3;
        l.Spans[std::size_t(k)] = s;
    }
    return l;
}

void BM_LineReport2550Spans(benchmark::State& state) {
    const auto t = fixtures::tables();
    const engine::CalcContext ctx{&t};
    const auto source = longLine(2550);
    for (auto _ : state) {
        auto line = source;
        auto res = measure::lineCalculation(line, ctx, {}, int(state.range(0)));
        benchmark::DoNotOptimize(res.report->totals.minClearanceCurrent);
    }
}
BENCHMARK(BM_LineReport2550Spans)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_TempReport100x300(benchmark::State& state) {
    const auto t = fixtures::tables();
    const engine::CalcContext ctx{&t};
    const auto line = longLine(300);
    for (auto _ : state)
        for (int li = 0; li < 100; ++li) benchmark::DoNotOptimize(engine::permissibleTempReport(line, ctx, nullptr, 0));
}
BENCHMARK(BM_TempReport100x300)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
