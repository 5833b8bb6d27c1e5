// Converting a release 1.9 line file of N full lines (255 spans each): throughput of the
// input, and the peak resident memory while converting, which must not grow with N.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench_memory.h"
#include "convert/converter.h"
#include "release19_writer.h"

namespace {

namespace fs = std::filesystem;

// One full line to be repeated in the file: 255 spans, each with two obstacles, prepCount 2 and
// two measurements dated one day apart (45000.5 and 45001.5), so every span carries crossings and
// measurements through the conversion.
release19::Line fullLine() {
    release19::Line line;
    line.l.NameFrom = "ПС Северная";
    line.l.NameTo = "ПС Заречная";
    line.l.SpanCount = 255;
    for (int j = 1; j <= 255; ++j) {
        release19::Slot s;
        s.s.Nop1 = std::to_string(j);
        s.s.Comm = "пролет " + std::to_string(j);
        s.s.Pr.Mark = "АС";
        s.s.Lpr = 250;
        s.s.Zem[1] = {150, 125};
        s.prepCount = 2;
        s.obstacles = {{100, 9, 3, 141, 7, 9}, {180, 8, 3, 142, 7, 6}};
        s.measurements.resize(2);
        s.measurements[0].DateTime = 45000.5;
        s.measurements[1].DateTime = 45001.5;
        line.spanSlots.push_back(s);
    }
    return line;
}

using bench::peakResidentMB;
using bench::resetPeak;

void BM_ConvertLineFile(benchmark::State& state) {
    const int lines = int(state.range(0));
    // The folder name carries the process id, so two benchmark runs at once do not write over each
    // other's files.
    const fs::path dir = fs::temp_directory_path() / ("ksr_convert_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path src = dir / "old.ksr";
    {
        const auto rec = release19::lineRecord(fullLine());
        std::ofstream out(src, std::ios::binary);
        const std::int32_t n = lines;
        // The line count goes in as four little-endian bytes with only the low two filled, so
        // counts up to 65535 fit; for 1000 lines the head is E8 03 00 00.
        const unsigned char head[4] = {std::uint8_t(n), std::uint8_t(n >> 8), 0, 0};
        out.write(reinterpret_cast<const char*>(head), 4);
        for (int i = 0; i < lines; ++i)
            out.write(reinterpret_cast<const char*>(rec.data()), std::streamsize(rec.size()));
    }
    double peak = 0;
    for (auto _ : state) {
        // The peak is reset before each conversion, so VmHWM measures only that conversion's
        // memory; the largest of the iterations is kept.
        resetPeak();
        const auto r = convert::ConvertLineFile(src, dir / "new.ksr", convert::Flavour::Release193);
        peak = std::max(peak, peakResidentMB());
        // A conversion that does not end as Converted marks the run failed with the converter's
        // own message, so its timings are not taken as valid.
        if (r.outcome != convert::FileResult::Outcome::Converted) state.SkipWithError(r.text().c_str());
    }
    // Throughput counts the whole input file once per iteration; input_MB beside peak_resident_MB
    // shows whether the peak follows the file size.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(fs::file_size(src)));
    state.counters["input_MB"] = double(fs::file_size(src)) / 1e6;
    state.counters["peak_resident_MB"] = peak;
    fs::remove_all(dir);
}
// 10 and 1000 lines, two iterations each: comparing the peak of the two sizes shows whether the
// memory grows with N.
BENCHMARK(BM_ConvertLineFile)->Arg(10)->Arg(1000)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
