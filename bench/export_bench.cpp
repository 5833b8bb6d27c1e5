// The Excel export: one line of 300 spans, and all lines of a network of 100 lines of 300
// spans, each with buses and terminal equipment, written to workbook files.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

#include "app/line_export.h"
#include "bench_lines.h"

namespace {

// Template folder fixed at build time by the KSR_TEMPLATE_DIR macro.
const std::filesystem::path kTemplates = KSR_TEMPLATE_DIR;

// All four buses get the same conductor, buses 3 and 4 two wires each, and all eight terminal
// equipment slots the same item, whose DDTN and ADTN at 1..13 fall by 20 from 1980 (k = 1) to 1740
// (k = 13).
model::TyLine exportLine(int spans) {
    model::TyLine l = bench::measuredLine(spans);
    l.Bus1 = l.Bus2 = l.Bus3 = l.Bus4 = fixtures::ac240();
    l.CountWireInBus3 = l.CountWireInBus4 = 2;
    model::TyKO item;
    item.FullName = "Выключатель 110 кВ";
    for (int k = 1; k <= 13; ++k) item.DDTN[k] = item.ADTN[k] = 2000 - 20 * k;
    l.Switch1 = l.Switch2 = l.Disconnector1 = l.Disconnector2 = l.Minelayer1 = l.Minelayer2 = l.Transformer1 =
        l.Transformer2 = item;
    return l;
}

// The process id in front of the name keeps parallel runs from writing the same workbook.
std::filesystem::path target(const char* name) {
    return std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + name);
}

void BM_ExportLine300Spans(benchmark::State& state) {
    const auto t = fixtures::tables();
    const engine::CalcContext ctx{&t};
    app::ExportSettings settings;
    settings.templateFolders = {kTemplates};
    const auto source = exportLine(300);
    const auto path = target("_export_line.xlsx");
    for (auto _ : state) {
        // Each iteration exports a fresh copy, so anything the export changes in the line cannot
        // carry over into the next iteration.
        auto line = source;
        auto res = app::exportLine(line, ctx, settings, path);
        if (!res.written) state.SkipWithError("the export wrote nothing");
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_ExportLine300Spans)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ExportAllLines100x300(benchmark::State& state) {
    const auto t = fixtures::tables();
    const engine::CalcContext ctx{&t};
    app::ExportSettings settings;
    settings.templateFolders = {kTemplates};
    model::LineSet source;
    // The vector starts with one default line at index 0, so the pushed lines sit at 1..100 with
    // LineNo matching their index.
    std::vector<model::TyLine> lines(1);
    for (int l = 1; l <= 100; ++l) {
        lines.push_back(exportLine(300));
        lines.back().LineNo = l;
    }
    model::ReplaceLines(source, std::move(lines));
    const auto path = target("_export_all.xlsx");
    for (auto _ : state) {
        // As in the one-line case, each iteration works on its own copy of the whole set.
        auto set = source;
        auto res = app::exportAllLines(set, ctx, settings, path);
        if (!res.written) state.SkipWithError("the export wrote nothing");
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_ExportAllLines100x300)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
