// Permissible current over a weather series: a year of hourly weather on a line of 300
// spans with two crossings each, and a three-day forecast for a network of 100 such lines.
// The weather is made here: a yearly and a daily swing of the air temperature, winds to
// 0.1 m/s and directions to 10°, the sky by the sun, a load that follows the day.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>

#include "app/rating.h"
#include "bench_lines.h"

namespace {

app::WeatherSeries hourly(int steps) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> noise(-1, 1);
    app::WeatherSeries w;
    w.hasCurrent = true;
    const double start = 46023;  // 2026-01-01 00:00
    double wind = 3;
    for (int i = 0; i < steps; ++i) {
        const double day = i / 24.0, hour = i % 24;
        app::WeatherStep s;
        s.time = start + day;
        const double T = 5 - 15 * std::cos(2 * std::numbers::pi * day / 365) -
                         5 * std::cos(2 * std::numbers::pi * (hour - 3) / 24) + 2 * noise(rng);
        s.airTemp = float(std::round(T * 10) / 10);
        wind = std::clamp(wind + noise(rng), 0.0, 12.0);
        s.windSpeed = float(std::round(wind * 10) / 10);
        s.windDirection = float(std::round((180 + 170 * noise(rng)) / 10) * 10);
        s.current = float(std::round(450 + 200 * std::sin(2 * std::numbers::pi * (hour - 9) / 24)));
        w.steps.push_back(s);
    }
    return w;
}

void BM_Rating(benchmark::State& state) {
    const int steps = int(state.range(0)), lines = int(state.range(1)), spans = int(state.range(2));
    const auto t = fixtures::tables();
    const model::TyLine line = bench::measuredLine(spans);
    std::vector<app::RatedLine> rated;
    for (int l = 1; l <= lines; ++l) rated.push_back({l, &line, engine::CalcContext{&t}});
    const auto series = hourly(steps);
    for (auto _ : state) {
        auto r = app::rateLines(rated, series, int(state.range(3)));
        if (r.stopped || r.lines.size() != std::size_t(lines)) state.SkipWithError("the rating was not computed");
        benchmark::DoNotOptimize(r.lines.back().steps.back().permissible);
    }
    state.counters["span_steps"] = double(steps) * lines * spans;
}
// A month of one line, the same on one thread, a tenth of the forecast network, then the
// full sizes: the year of one line and the forecast of 100 lines.
BENCHMARK(BM_Rating)
    ->ArgNames({"steps", "lines", "spans", "jobs"})
    ->Args({720, 1, 300, 0})
    ->Args({720, 1, 300, 1})
    ->Args({72, 10, 300, 0})
    ->Args({8760, 1, 300, 0})
    ->Args({72, 100, 300, 0})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace
