// The plots' data of a line of 300 spans with two crossings and one measurement each: the
// line calculation at the 14 air temperatures −20..+45 °C, with and without the one at its
// design conditions for the span limits.
#include <benchmark/benchmark.h>

#include "app/curves.h"
#include "fixtures.h"

namespace {

model::TyLine line300() {
    model::TyLine l = fixtures::line110();
    l.SpanCount = 300;
    l.Spans.resize(301);
    for (int k = 1; k <= 300; ++k) {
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

void BM_Curves300Spans(benchmark::State& state) {
    const auto t = fixtures::tables();
    const engine::CalcContext ctx{&t};
    const auto line = line300();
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
