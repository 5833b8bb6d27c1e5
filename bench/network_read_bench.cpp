// Opening a network of 100 lines × 640 spans (about 100 MB) from disk: the time, and the
// resident memory the reading needs on top of what the process held before, against the
// size of the file. The file is read through a bounded buffer straight into the records.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "fixtures.h"
#include "model/line_file.h"

namespace {

namespace fs = std::filesystem;

// A line of /proc/self/status, kB.
long statusKB(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string k;
    long kb = 0;
    while (in >> k) {
        if (k == key) {
            in >> kb;
            break;
        }
        in.ignore(1 << 12, '\n');
    }
    return kb;
}

fs::path networkFile() {
    static const fs::path p = [] {
        const fs::path f = fs::temp_directory_path() / ("ksr_network_bench_" + std::to_string(::getpid()) + ".ksr");
        model::LineSet set;
        for (int l = 1; l <= 100; ++l) {
            model::TyLine line = fixtures::line110();
            line.SpanCount = 640;
            line.Spans.assign(641, fixtures::span300());
            set.Lines.push_back(std::move(line));
        }
        set.LineCount = 100;
        model::WriteLineFile(f, set);
        return f;
    }();
    return p;
}

void BM_ReadNetworkFile(benchmark::State& state) {
    const fs::path file = networkFile();
    const double fileMB = double(fs::file_size(file)) / (1 << 20);
    double extraMB = 0;
    for (auto _ : state) {
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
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
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = statusKB("VmRSS:");
        model::WriteLineFile(out, set);
        extraMB = std::max(extraMB, double(statusKB("VmHWM:") - before) / 1024);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(fs::file_size(out)));
    state.counters["peak_extra_MB"] = extraMB;
    fs::remove(out);
    fs::remove(networkFile());
}
BENCHMARK(BM_WriteNetworkFile)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
