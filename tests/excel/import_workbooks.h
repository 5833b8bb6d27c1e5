/*
 * Builds the .xlsx inputs the import tests read: writeXlsx lays rows out with libxlsxwriter below
 * two header rows, while writeZip and minimalPackage put a package together part by part, so a
 * test controls XML the writer never emits. A Row maps 1-based column numbers to a Value variant,
 * and oneRow, twoRow and with give ready rows and edited copies of them. writeXlsx and writeZip
 * throw std::runtime_error when the file cannot be created or written.
 */
#pragma once
// Workbooks for the import tests and the benchmark: .xlsx written with libxlsxwriter, and
// hand-made packages (libzip) for the parts that writer never produces.
#include <xlsxwriter.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "zip_package.h"

namespace wb {

// A value that writeXlsx stores as a number in the date format, so the reader meets a formatted
// serial rather than a text.
struct Date {
    double serial;  // days since 1899-12-30, written with a date format
};
using Value = std::variant<std::monostate, std::string, double, Date, bool>;
using Row = std::map<int, Value>;  // column (1-based) → value; an absent column stays empty

// Rows 1 and 2 get headings and column numbers; rows[0] becomes row 3.
inline void writeXlsx(const std::filesystem::path& path, const std::vector<Row>& rows, int columns) {
    lxw_workbook* book = workbook_new(path.c_str());
    // workbook_new gives null when the file cannot be created.
    if (!book) throw std::runtime_error("cannot create " + path.string());
    lxw_worksheet* ws = workbook_add_worksheet(book, nullptr);
    lxw_format* date = workbook_add_format(book);
    // Every Date cell shares this one format; the other value kinds are written with no format
    // (nullptr).
    format_set_num_format(date, "dd.mm.yyyy hh:mm");
    // Header rows for columns 1..columns: sheet row 1 (index 0) holds a heading text, row 2 the
    // column number itself; with columns = 3, row 2 reads 1, 2, 3.
    for (int c = 1; c <= columns; ++c) {
        worksheet_write_string(ws, 0, lxw_col_t(c - 1), ("Заголовок " + std::to_string(c)).c_str(), nullptr);
        worksheet_write_number(ws, 1, lxw_col_t(c - 1), c, nullptr);
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // libxlsxwriter rows are 0-based, so rows[0] goes to index 2, the third sheet row, just
        // below the two header rows.
        const auto row = lxw_row_t(r + 2);
        for (const auto& [c, v] : rows[r]) {
            // Row keys are 1-based columns; key 1 becomes index 0, column A.
            const auto col = lxw_col_t(c - 1);
            // A monostate value matches none of these four tests and leaves the cell unwritten,
            // the same as an absent column.
            if (auto* s = std::get_if<std::string>(&v)) worksheet_write_string(ws, row, col, s->c_str(), nullptr);
            if (auto* d = std::get_if<double>(&v)) worksheet_write_number(ws, row, col, *d, nullptr);
            if (auto* t = std::get_if<Date>(&v)) worksheet_write_number(ws, row, col, t->serial, date);
            if (auto* b = std::get_if<bool>(&v)) worksheet_write_boolean(ws, row, col, *b, nullptr);
        }
    }
    // The file is written out on close; an error returned there becomes a runtime_error instead of
    // a partial book for the test to read.
    if (workbook_close(book) != LXW_NO_ERROR) throw std::runtime_error("cannot write " + path.string());
}

// A zip package of the given parts, as text.
inline void writeZip(const std::filesystem::path& path, const std::map<std::string, std::string>& parts) {
    // zipOf turns the map of part name to text into the bytes of a zip package.
    const std::vector<std::uint8_t> bytes = testutil::zipOf(parts);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // The stream state after flush covers the write as well; a failed stream throws.
    if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

// The smallest package the reader accepts, with the given sheet data and optional styles
// and shared strings.
inline std::map<std::string, std::string> minimalPackage(const std::string& sheetData, const std::string& styles = "",
                                                         const std::string& sharedStrings = "",
                                                         const std::string& workbookPr = "") {
    // Keys are part names inside the package; the map holds no [Content_Types].xml part.
    std::map<std::string, std::string> p;
    // The r prefix declared here is needed by the r:id attribute on the sheet element.
    const std::string ns =
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
    // Root relationship pointing the package at xl/workbook.xml.
    p["_rels/.rels"] =
        "<?xml version=\"1.0\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"xl/workbook.xml\"/></Relationships>";
    // workbookPr goes in verbatim before <sheets>; an empty one adds nothing.
    p["xl/workbook.xml"] = "<?xml version=\"1.0\"?><workbook " + ns + ">" + workbookPr +
                           "<sheets><sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    // Left unclosed so the styles and shared-strings relationships can be appended; the closing
    // tag is added when the part is stored.
    std::string rels =
        "<?xml version=\"1.0\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"worksheets/sheet1.xml\"/>";
    // An empty styles string means no styles part and no relationship to one; a non-empty one is
    // wrapped in a styleSheet root.
    if (!styles.empty()) {
        rels +=
            "<Relationship Id=\"rId2\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
            "Target=\"styles.xml\"/>";
        p["xl/styles.xml"] = "<?xml version=\"1.0\"?><styleSheet " + ns + ">" + styles + "</styleSheet>";
    }
    // Same rule for shared strings: only a non-empty text gives the sst part and its rId3
    // relationship.
    if (!sharedStrings.empty()) {
        rels +=
            "<Relationship Id=\"rId3\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
            "Target=\"sharedStrings.xml\"/>";
        p["xl/sharedStrings.xml"] = "<?xml version=\"1.0\"?><sst " + ns + ">" + sharedStrings + "</sst>";
    }
    p["xl/_rels/workbook.xml.rels"] = rels + "</Relationships>";
    // sheetData content is inserted verbatim between the sheetData tags, so a test can put
    // malformed or unusual cells there.
    p["xl/worksheets/sheet1.xml"] =
        "<?xml version=\"1.0\"?><worksheet " + ns + "><sheetData>" + sheetData + "</sheetData></worksheet>";
    return p;
}

// A one-measurement row that reads without a message: a 300 m span of АС 300/39 on flat
// ground at 120 m, measured at 12 m from the conductor to the ground.
inline Row oneRow(const std::string& towers = "12-13") {
    // Column 2 takes the towers argument so tests can vary the span; columns 15 to 20 are absent
    // and read empty.
    return {{1, std::string("14.30.15.07.2011")},
            {2, towers},
            {3, std::string("АС/300/39")},
            {4, 2.0},
            {5, 300.0},
            {6, 22.0},
            {7, 22.0},
            {8, 120.0},
            {9, 120.0},
            {10, 12.0},
            {11, 120.0},
            {12, 11.0},
            {13, 150.0},
            {14, 120.0},
            {21, 150.0},
            {22, std::string("18")},
            {23, 1.0},
            {24, 90.0},
            {25, 0.0},
            {26, 55.0},
            {27, 2.0},
            {28, 2.0},
            {29, std::string("годен")}};
}

// A two-measurement row of a 100 m span with points at 30 m and 70 m.
inline Row twoRow(const std::string& towers = "1-2") {
    // Column 2 takes the towers argument; columns 19 to 24 are absent and read empty.
    return {{1, std::string("10.00.04.05.2020")},
            {2, towers},
            {3, std::string("АС/240/32")},
            {4, 1.0},
            {5, 100.0},
            {6, 20.0},
            {7, 20.0},
            {8, 100.0},
            {9, 100.0},
            {10, 14.0},
            {11, 100.0},
            {12, 30.0},
            {13, 14.5},
            {14, 100.0},
            {15, 70.0},
            {16, 13.0},
            {17, 50.0},
            {18, 100.0},
            {25, 200.0},
            {26, std::string("20")},
            {27, 2.0},
            {28, 45.0},
            {29, 1.0},
            {30, 56.0},
            {31, 3.0},
            {32, 2.0}};
}

// Takes r by value and overwrites or adds each column of changes; a monostate change makes that
// column empty, since writeXlsx writes nothing for it.
inline Row with(Row r, const Row& changes) {
    for (const auto& [c, v] : changes) r[c] = v;
    return r;
}

}  // namespace wb
