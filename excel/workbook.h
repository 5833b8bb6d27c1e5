#pragma once
// An .xlsx workbook edited in place: values go into the cells of its active sheet while
// everything else of the file (styles, merged cells, column widths, formulas, print setup)
// stays as the template has it. The container goes through libzip and the XML through
// pugixml; nothing of either format is written by hand.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "excel/cell.h"
#include "excel/workbook_error.h"

namespace excel {

// "A" for 1, "T" for 20, "AA" for 27.
std::string columnName(int col);
// "F33" for (33, 6).
std::string cellName(int row, int col);
// "F33" → (33, 6); std::invalid_argument for anything else.
CellRef parseCellRef(std::string_view a1);
// "A35:Q62" or a single cell.
CellRange parseRange(std::string_view a1);

// How a spreadsheet reads a typed text: a number when the whole text, blanks around it
// allowed, is one (sign, digits, one "." or "," as decimal separator, exponent).
std::optional<double> numberFromText(std::string_view text);

class Workbook {
public:
    // Parses the file image; name is used in messages. Throws WorkbookError.
    static Workbook fromBytes(std::vector<std::uint8_t> bytes, const std::string& name);
    // Reads and parses path. Throws WorkbookError (a missing file included).
    static Workbook open(const std::filesystem::path& path);

    Workbook(Workbook&&) noexcept;
    Workbook& operator=(Workbook&&) noexcept;
    ~Workbook();

    const std::string& name() const;

    // Cells of the active sheet, with their formulas.
    Cell cell(int row, int col) const;
    Cell cell(std::string_view a1) const;

    // A plain value; a formula the cell held is replaced, its style is kept. A new cell
    // takes the style of its row or column, as a typed value would.
    void setNumber(int row, int col, double value);
    void setString(int row, int col, std::string_view text);
    // A typed text: a number when it reads as one (numberFromText), an empty text clears
    // the cell, anything else is stored as a string.
    void setText(int row, int col, std::string_view text);
    void setText(std::string_view a1, std::string_view text);
    // The cached result of the formula in the cell, shown by readers that do not
    // recalculate. Throws std::logic_error when the cell holds no formula.
    void setFormulaResult(int row, int col, double value);
    void setFormulaResult(int row, int col, std::string_view text);
    // Removes value and formula; the cell keeps its style.
    void clear(int row, int col);
    void clear(const CellRange& range);
    void clear(std::string_view a1Range);

    // Values, styles, row heights and merged areas of a block of another workbook's active
    // sheet, pasted with its top left corner at (row, col). Formulas are pasted as their
    // cached results.
    void paste(const Workbook& from, const CellRange& block, int row, int col);

    // Asks readers to recalculate every formula when they open the file.
    void markFullRecalculation();

    // The file image with the edited parts replaced.
    std::vector<std::uint8_t> toBytes() const;
    // Writes the file image through a temporary file in the target folder and a rename, so
    // a failed save leaves no partial workbook. Throws model::FileError or WorkbookError.
    void save(const std::filesystem::path& path) const;

private:
    struct Impl;
    explicit Workbook(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d_;
};

}  // namespace excel
