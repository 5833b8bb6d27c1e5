// How long the window takes to show a line report of 2550 spans with two crossings each
// once the calculation has ended: the text set into the report view and its first screen
// painted.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "fixtures.h"
#include "measure/flows.h"
#include "ui/report_view.h"

namespace {

engine::Report lineReport2550() {
    model::TyLine l = fixtures::line110();
    l.SpanCount = 2550;
    l.Spans.resize(2551);
    for (int k = 1; k <= 2550; ++k) {
        auto s = fixtures::span300();
        s.Lpr = float(220 + (k * 37) % 160);
        s.Zam[1].Hmid = s.Hpr1 - 8.5f;
        s.Zam[1].Ta = 15;
        s.Zam[1].I = 200;
        s.Prep[1].Lprep = s.Lpr / 3;
        s.Prep[2].Lprep = s.Lpr * 2 / 3;
        l.Spans[std::size_t(k)] = s;
    }
    const auto t = fixtures::tables();
    return measure::lineCalculation(l, engine::CalcContext{&t}, {}).report->report;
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
