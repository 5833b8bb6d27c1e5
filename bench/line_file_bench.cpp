// Reading and writing a large network: 100 lines of 300 spans (about 47 MB).
#include <benchmark/benchmark.h>

#include "model/line_file.h"

namespace {

model::LineSet network(int lines, int spans) {
    model::LineSet set;
    // Now returns a fixed value instead of the clock, and every line gets the same conductor mark
    // and station name.
    set.Now = [] { return 46000.5; };
    set.NewSpanConductor.Mark = "АС";
    for (int l = 0; l < lines; ++l) {
        model::AddLine(set);
        set.line(set.LineCount).NameFrom = "ПС Северная";
        // The loop adds spans − 1 spans to each line just added.
        for (int s = 1; s < spans; ++s) model::AddSpan(set, set.LineCount);
    }
    return set;
}

void BM_SerializeNetwork(benchmark::State& state) {
    auto set = network(100, 300);
    for (auto _ : state) benchmark::DoNotOptimize(model::serializeLineFile(set));
}
BENCHMARK(BM_SerializeNetwork)->Unit(benchmark::kMillisecond);

void BM_ParseNetwork(benchmark::State& state) {
    // The network is serialized once outside the loop, so only the parsing is timed, and
    // throughput counts those bytes once per iteration.
    auto bytes = model::serializeLineFile(network(100, 300));
    for (auto _ : state) benchmark::DoNotOptimize(model::parseLineFile(bytes, "bench.ksr"));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}
BENCHMARK(BM_ParseNetwork)->Unit(benchmark::kMillisecond);

}  // namespace
