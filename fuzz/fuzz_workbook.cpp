// The workbook readers refuse bad input with WorkbookError and never crash; whatever they
// read goes through the row parsing of both import layouts.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "catalogs/conductor_catalog.h"
#include "excel/import_read.h"
#include "excel/workbook_reader.h"

namespace {

void parseRows(const excel::Sheet& sheet) {
    static const catalogs::ConductorCatalog cat = [] {
        catalogs::ConductorCatalog c;
        c.CatCount = 1;
        c.Cat[1].Mark = "АС";
        c.Cat[1].SAlNom = 300;
        c.Cat[1].SStNom = 39;
        return c;
    }();
    for (auto kind : {excel::ImportKind::OneMeasurement, excel::ImportKind::TwoMeasurements})
        for (bool multi : {false, true}) excel::parseImportSheet(sheet, {kind, multi}, cat);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    // The legacy reader reads files only.
    static const std::filesystem::path xls =
        std::filesystem::temp_directory_path() / ("fuzz_workbook_" + std::to_string(::getpid()) + ".xls");
    try {
        parseRows(excel::readXlsx(bytes));
    } catch (const excel::WorkbookError&) {
    }
    if (std::FILE* f = std::fopen(xls.c_str(), "wb")) {
        const bool written = std::fwrite(data, 1, size, f) == size;
        std::fclose(f);
        if (written) {
            try {
                parseRows(excel::readXls(xls));
            } catch (const excel::WorkbookError&) {
            }
        }
    }
    return 0;
}
