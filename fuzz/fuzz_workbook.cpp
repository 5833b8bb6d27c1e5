// The .xlsx reader refuses bad input with WorkbookError and never crashes; whatever it reads
// goes through the row parsing of both import layouts. The .xls reader has fuzz_xls.
#include <cstdint>
#include <span>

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
    try {
        parseRows(excel::readXlsx(std::span<const std::uint8_t>(data, size)));
    } catch (const excel::WorkbookError&) {
    }
    return 0;
}
