// The calculation series of 100 × 100 × 100 points (one million rows, 68 MB): the rows
// alone, and the whole command as the window and the batch tool run it (rows, CP1251 buffer,
// atomic write of "111.txt").
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <string>

#include "app/calculations.h"
#include "engine/studies.h"
#include "fixtures.h"

namespace {

const engine::SeriesSettings kMillion{100, 100, 100, 0.5f, 0.2f, 10};

void BM_SeriesRows(benchmark::State& state) {
    const auto s = fixtures::span300();
    for (auto _ : state) {
        std::string text;
        engine::appendSeriesRows(text, s, 70, kMillion, "\r\n", int(state.range(0)));
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations() * engine::seriesRowCount(kMillion));
}
BENCHMARK(BM_SeriesRows)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SeriesCommand(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / ("ksr_series_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    app::Session s(dir, dir);
    s.adopt({model::TyLine{}, fixtures::line110()}, {});
    app::InPlaceWorker worker;
    for (auto _ : state) {
        auto r = app::calculationSeries(s, kMillion, dir / "111.txt", worker);
        benchmark::DoNotOptimize(r.bytes.data());
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SeriesCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
