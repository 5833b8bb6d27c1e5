// Opening a network of 100 lines × 640 spans (about 100 MB) from disk: the time, and the
// resident memory the reading needs on top of what the process held before, against the
// size of the file. The file is read through a bounded buffer straight into the records.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_memory.h"
#include "fixtures.h"
#include "model/line_file.h"

namespace {

namespace fs = std::filesystem;

using bench::resetPeak;
using bench::statusKB;

// The network, written once and removed when the program ends (also when a benchmark
// was filtered out or failed).
struct NetworkFile {
    fs::path path = fs::temp_directory_path() / ("ksr_network_bench_" + std::to_string(::getpid()) + ".ksr");
    NetworkFile() {
        model::LineSet set;
        for (int l = 1; l <= 100; ++l) {
            model::TyLine line = fixtures::line110();
            line.SpanCount = 640;
            line.Spans.assign(641, fixtures::span300());
            set.Lines.push_back(std::move(line));
        }
        set.LineCount = 100;
        model::WriteLineFile(path, set);
    }
    ~NetworkFile() {
        std::error_code ec;
        fs::remove(path, ec);
        fs::remove(path.string() + ".out", ec);
    }
    NetworkFile(const NetworkFile&) = delete;
    NetworkFile& operator=(const NetworkFile&) = delete;
};

const fs::path& networkFile() {
    static const NetworkFile file;
    return file.path;
}

void BM_ReadNetworkFile(benchmark::State& state) {
    const fs::path file = networkFile();
    const double fileMB = double(fs::file_size(file)) / (1 << 20);
    double extraMB = 0;
    for (auto _ : state) {
        resetPeak();
        const long before = statusKB("VmRSS:");
        auto lines = model::ReadLineFile(file);
        benchmark::DoNotOptimize(lines.data());
        extraMB = std::max(extraMB, double(statusKB("VmHWM:") - before) / 1024);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(fs::file_size(file)));
    state.counters["file_MB"] = fileMB;
    state.counters["peak_extra_MB"] = extraMB;
    state.counters["peak_per_file"] = extraMB / fileMB;
}
BENCHMARK(BM_ReadNetworkFile)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteNetworkFile(benchmark::State& state) {
    model::LineSet set;
    model::ReplaceLines(set, model::ReadLineFile(networkFile()));
    const fs::path out = networkFile().string() + ".out";
    double extraMB = 0;
    for (auto _ : state) {
        resetPeak();
        const long before = statusKB("VmRSS:");
        model::WriteLineFile(out, set);
        extraMB = std::max(extraMB, double(statusKB("VmHWM:") - before) / 1024);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(fs::file_size(out)));
    state.counters["peak_extra_MB"] = extraMB;
    fs::remove(out);
}
BENCHMARK(BM_WriteNetworkFile)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
