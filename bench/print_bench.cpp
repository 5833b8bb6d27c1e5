// How long the printed document of a line report of 2550 spans with two crossings each takes:
// laid out and painted into a PDF in memory, with the plot of its spans (as "Сохранить в PDF…"
// and "ksr line-report --pdf" make it; the preview paints the same pages).
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>

#include "app/flows.h"
#include "bench_lines.h"
#include "fixtures.h"
#include "print/document.h"
#include "print/printer.h"

namespace {

void BM_PdfOfLineReport2550Spans(benchmark::State& state) {
    model::TyLine line = bench::measuredLine(2550);
    const auto t = fixtures::tables();
    const engine::LineReport r = *app::lineCalculation(line, engine::CalcContext{&t}, {}).report;
    app::ReportHeading h;
    h.title = "Результаты расчета ВЛ";
    h.footer = "bench.ksr — ВЛ 110 кВ ПС А-ПС Б";
    const print::Document doc = print::lineDocument(h, r.report, print::linePlotsData(line, r));
    int pages = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        pages = print::writePdf(doc, buf, {}).pages;
        bytes = buf.size();
    }
    state.counters["pages"] = pages;
    state.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_PdfOfLineReport2550Spans)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
