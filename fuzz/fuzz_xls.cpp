// The .xls reader runs the library in a child process: whatever the library does with a
// mutated file there (a sanitizer's report included) comes back as a refused workbook, and
// whatever it reads goes through the row parsing of both import layouts.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "catalogs/conductor_catalog.h"
#include "excel/import_read.h"
#include "excel/workbook_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const catalogs::ConductorCatalog cat = [] {
        catalogs::ConductorCatalog c;
        c.CatCount = 1;
        c.Cat[1].Mark = "АС";
        c.Cat[1].SAlNom = 300;
        c.Cat[1].SStNom = 39;
        return c;
    }();
    // The library reads files only.
    static const std::filesystem::path xls =
        std::filesystem::temp_directory_path() / ("fuzz_xls_" + std::to_string(::getpid()) + ".xls");
    std::FILE* f = std::fopen(xls.c_str(), "wb");
    if (!f) return 0;
    const bool written = std::fwrite(data, 1, size, f) == size;
    std::fclose(f);
    if (!written) return 0;
    try {
        const excel::Sheet sheet = excel::readXls(xls);
        for (auto kind : {excel::ImportKind::OneMeasurement, excel::ImportKind::TwoMeasurements})
            for (bool multi : {false, true}) excel::parseImportSheet(sheet, {kind, multi}, cat);
    } catch (const excel::WorkbookError&) {
    }
    return 0;
}
