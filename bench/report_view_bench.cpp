// How long the window takes to show a line report of 2550 spans with two crossings each
// once the calculation has ended: the text set into the report view and its first screen
// painted.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "app/flows.h"
#include "bench_lines.h"
#include "fixtures.h"
#include "ui/report_view.h"

namespace {

engine::Report lineReport2550() {
    model::TyLine line = bench::measuredLine(2550);
    const auto t = fixtures::tables();
    return app::lineCalculation(line, engine::CalcContext{&t}, {}).report->report;
}

void BM_ShowLineReport2550Spans(benchmark::State& state) {
    const engine::Report r = lineReport2550();
    ui::ReportView view;
    view.resize(1200, 700);
    view.show();
    for (auto _ : state) {
        view.setReport(r);
        benchmark::DoNotOptimize(view.grab());
    }
    state.counters["lines"] = double(r.lines.size());
}
BENCHMARK(BM_ShowLineReport2550Spans)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
