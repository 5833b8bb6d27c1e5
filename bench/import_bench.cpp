// The Excel import of a 2,550-row one-measurement workbook: reading with the preview, and
// the whole command (reading, loading with the initial state of every span, saving).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include "app/import_load.h"
#include "catalogs/catalogues.h"
#include "excel/import_read.h"
#include "import_workbooks.h"

namespace {

// Answers every question about replacing a file with yes, so iterations after the first can save
// over the file the first one wrote.
struct Yes : app::ImportAsker {
    bool replaceFile(const std::string&) override { return true; }
};

const catalogs::Catalogues& cats() {
    // The catalogues are read once per process, from glld.cat in KSR_DATA_DIR, and shared by both
    // benchmarks, so loading them is never part of a timed iteration.
    static const catalogs::Catalogues c = [] {
        catalogs::Catalogues x;
        catalogs::LoadCatalogues(x, KSR_DATA_DIR, "glld.cat");
        return x;
    }();
    return c;
}

// Every row its own span, with a crossing on every third one.
const std::filesystem::path& workbook() {
    // Written once per process into a folder named after the process id; row k is named "k-(k+1)",
    // and every row with k divisible by 3 gets values in columns 15, 16, 18 and 19, so 850 of the
    // 2550 rows carry a crossing.
    static const std::filesystem::path path = [] {
        const auto p = std::filesystem::temp_directory_path() / ("ksr_import_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        std::vector<wb::Row> rows;
        for (int k = 1; k <= 2550; ++k) {
            auto r = wb::oneRow(std::to_string(k) + "-" + std::to_string(k + 1));
            if (k % 3 == 0) r = wb::with(r, {{15, std::string("ВЛ 10кВ")}, {16, 120.0}, {18, 10.0}, {19, 6.0}});
            rows.push_back(std::move(r));
        }
        wb::writeXlsx(p / "2550.xlsx", rows, excel::kColumnsOne);
        return p / "2550.xlsx";
    }();
    return path;
}

void BM_ImportRead2550Rows(benchmark::State& state) {
    for (auto _ : state) {
        auto r = excel::readImportWorkbook(workbook(), {}, cats().conductors);
        // One preview row per workbook row is expected; fewer means rows were rejected, and the
        // timing would not be of the whole workbook.
        if (!r.ok || r.preview.size() != 2550) state.SkipWithError("reading failed");
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_ImportRead2550Rows)->Unit(benchmark::kMillisecond);

void BM_ImportReadAndLoad2550Rows(benchmark::State& state) {
    // Only the clearances are set in the context; the conductors are passed to loadImport
    // separately.
    engine::CalcContext ctx;
    ctx.clearances = &cats().clearances;
    app::ImportSettings s;
    s.from = "ПС Северная";
    s.to = "ПС Южная";
    s.newFileName = "bench";
    // The line file is saved into the workbook's own temporary folder.
    s.lineFolder = workbook().parent_path();
    Yes yes;
    for (auto _ : state) {
        auto r = excel::readImportWorkbook(workbook(), {}, cats().conductors);
        model::LineSet set;
        auto out = app::loadImport(set, r.records, s, cats().conductors, ctx, yes);
        if (!out.ok || set.line(1).SpanCount != 2550) state.SkipWithError("loading failed");
    }
}
BENCHMARK(BM_ImportReadAndLoad2550Rows)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
