#pragma once
// A cell of a worksheet as the import reader and the workbook editor both give it, its
// address, and the dates a number may stand for.
#include <cstddef>
#include <cstdint>
#include <string>

namespace excel {

inline constexpr int kMaxRow = 1048576;
inline constexpr int kMaxColumn = 16384;
inline constexpr std::size_t kMaxCellChars = 32767;  // Excel's own limit of a cell

enum class CellKind : std::uint8_t { Empty, Number, Text, Boolean, Error };

struct Cell {
    CellKind kind = CellKind::Empty;
    // A number shown with a date or time format, or stored as a date: days since
    // 1899-12-30. A workbook of the 1904 date system counts from 1904-01-01, which the
    // editor keeps as stored and the import reader converts.
    bool date = false;
    double number = 0;    // Number; Boolean as 1 or 0
    std::string text;     // Text (UTF-8); the code of an Error ("#N/A")
    std::string formula;  // without "="; empty when the cell holds a plain value (the editor's only)
    bool empty() const { return kind == CellKind::Empty; }
    bool isNumber() const { return kind == CellKind::Number; }
};

// 1-based cell address.
struct CellRef {
    int row = 0, col = 0;
    bool operator==(const CellRef&) const = default;
};
struct CellRange {
    CellRef first, last;  // first is the top left corner
};

// Dates: days since 1899-12-30 with the time of day as the fraction. Encoding refuses a
// calendar date or time that does not exist.
struct DateParts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
bool encodeDateTime(const DateParts& p, double& serial);
DateParts decodeDateTime(double serial);  // rounded to the second

}  // namespace excel
