#pragma once
// The one reading of an .xlsx that the import reader and the editor share: the package
// with its limits, the XML parts, where the workbook keeps its sheet, shared strings and
// styles, the rows and cells of a worksheet, and the value of a cell. A fault is reported
// as a PackageFault, which each of the two says in its own words.
#include <cstdint>
#include <optional>
#include <pugixml.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "excel/cell.h"
#include "excel/package_xml.h"
#include "excel/package_zip.h"
#include "excel/workbook_error.h"

namespace excel {

// A parsed XML part. Parsed in place over its text, so it never moves.
struct XmlPart {
    std::string part;  // its name in the package
    std::string text;
    pugi::xml_document doc;
    std::string prefix;  // "" or "x:" as the root element has it
    bool changed = false;

    XmlPart() = default;
    XmlPart(const XmlPart&) = delete;
    XmlPart& operator=(const XmlPart&) = delete;

    pugi::xml_node root() const { return doc.document_element(); }
    // An element name with the root's prefix, for elements added to the part.
    std::string name(std::string_view local) const { return prefix + std::string(local); }
    std::string serialize() const;
};

class XlsxPackage {
public:
    // bytes must outlive the package. Throws WorkbookError.
    XlsxPackage(std::span<const std::uint8_t> bytes, const PackageLimits& limits, PackageMessages messages);

    bool has(std::string_view part) const { return zip_.has(part); }
    // Reads and parses a part that must be there. Document type declarations are refused:
    // no entity is ever expanded, internal or external.
    void load(XmlPart& into, const std::string& part) const;
    [[noreturn]] void fail(PackageFault fault) const;

private:
    PackageMessages messages_;
    ZipPackage zip_;
};

// The import reads the first sheet; the editor fills the sheet the workbook opens with.
enum class SheetChoice { First, Active };

struct WorkbookParts {
    XmlPart workbook, workbookRels;
    // Part names; those of shared strings, styles and calculation chain empty when the
    // workbook has none.
    std::string sheet, sharedStrings, styles, calcChain;
    bool date1904 = false;
};

// Follows the package's relationships to the workbook, its relationships and its parts;
// the sheet must be a worksheet that is in the package. Fills parts, made by the caller.
void locateParts(const XlsxPackage& package, SheetChoice choice, WorkbookParts& parts);

// The texts of the shared strings part, each at most maxChars characters.
std::vector<std::string> readSharedStrings(const XlsxPackage& package, const std::string& part, std::size_t maxChars);

// For each cell style of a styles part, whether its number format shows a date or time.
std::vector<bool> readDateStyles(const XmlPart& styles);

// The cell data of a worksheet part.
pugi::xml_node sheetDataOf(const XlsxPackage& package, const XmlPart& sheet);

// The number of the next row and column: from the element's address, or following the
// one before when it has none. Refuses what goes back or leaves the sheet's bounds.
int nextRow(const XlsxPackage& package, const XmlPart& sheet, const pugi::xml_node& row, int previous);
int nextColumn(const XlsxPackage& package, const XmlPart& sheet, const pugi::xml_node& cell, int row, int previous);

// Every row and cell of the cell data in order: onRow(row element, number),
// onCell(cell element, row, column).
template <class OnRow, class OnCell>
void eachCell(const XlsxPackage& package, const XmlPart& sheet, const pugi::xml_node& sheetData, OnRow onRow,
              OnCell onCell) {
    int row = 0;
    for (auto r : sheetData.children()) {
        if (!isNamed(r, "row")) continue;
        row = nextRow(package, sheet, r, row);
        onRow(r, row);
        int column = 0;
        for (auto c : r.children()) {
            if (!isNamed(c, "c")) continue;
            column = nextColumn(package, sheet, c, row, column);
            onCell(c, row, column);
        }
    }
}

// What a cell element holds, its formula aside, as stored: a number with a date style is
// marked a date but keeps its value; an empty text stays a text.
enum class CellFault { None, SharedString, Number, Date };
CellFault readCellValue(const pugi::xml_node& c, const std::vector<std::string>& sharedStrings,
                        const std::vector<bool>& dateStyles, Cell& out);

}  // namespace excel
