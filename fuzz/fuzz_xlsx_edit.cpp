// The workbook editor refuses bad input with WorkbookError, and what it accepts it can
// read, edit and write again.
#include <cstdint>
#include <vector>

#include "excel/workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        auto wb = excel::Workbook::fromBytes(std::vector<std::uint8_t>(data, data + size), "fuzz.xlsx");
        for (int r = 1; r <= 40; ++r)
            for (int c = 1; c <= 20; ++c) wb.cell(r, c);
        wb.setText("B5", "ВЛ 110кВ");
        wb.setText("F5", "  450");
        wb.clear("A35:Q62");
        wb.markFullRecalculation();
        excel::Workbook::fromBytes(wb.toBytes(), "again.xlsx");
    } catch (const excel::WorkbookError&) {
    }
    return 0;
}
