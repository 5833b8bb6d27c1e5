#pragma once
// The first worksheet of a workbook, read without any office suite: .xlsx through a zip
// and an XML reader, legacy .xls through libfreexl. Workbooks come from outside, so every
// size is checked before it is trusted and a damaged file gives a message, never a crash.
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "excel/cell.h"
#include "excel/workbook_error.h"

namespace excel {

struct ReadLimits {
    std::uint64_t maxUnpackedBytes = 200ull << 20;  // all parts of an .xlsx unpacked, or an .xls file
    int maxRows = 100000;
    int maxColumns = 1000;
    std::size_t maxCellChars = kMaxCellChars;
    // Cells right of this column are looked at for the sheet's extent but not kept.
    int keepColumns = 1000;
};

struct Sheet {
    // The last row and column that hold a value (1-based; 0 when the sheet is empty).
    int lastRow = 0;
    int lastColumn = 0;
    // rows[r - 1][c - 1]; a row is only as long as its last kept cell.
    std::vector<std::vector<Cell>> rows;

    // The cell at row, column (1-based); an empty cell where nothing is stored.
    const Cell& cell(int row, int column) const;
};

// Reads the first worksheet; recognises the format by the file's first bytes.
Sheet readWorkbook(const std::filesystem::path& path, const ReadLimits& limits = {});
// The same from a whole .xlsx image.
Sheet readXlsx(std::span<const std::uint8_t> bytes, const ReadLimits& limits = {});
// The same from an .xls file (the library reads files only).
Sheet readXls(const std::filesystem::path& path, const ReadLimits& limits = {});

// A cell as the preview shows it: text as is, numbers in their shortest form, dates as
// "hour.minute.day.month.year", booleans as ИСТИНА/ЛОЖЬ.
std::string cellText(const Cell& c);

}  // namespace excel
