/*
 * Opens an .xlsx byte image, parses its content types, workbook, the active sheet, shared strings
 * and styles, and lets callers read and edit cells on the sheet's XML tree. Impl holds the parsed
 * parts together with a row index and the column styles. Each cell edit goes through findCell or
 * cellNode, strips the old value, writes the new one and marks the sheet changed. paste copies
 * values, styles and merged areas from another Workbook. toBytes serialises only the parts flagged
 * as changed and writes them into a copy of the original archive through libzip, so other parts
 * are carried over as they were; it also drops the calculation chain.
 */
#include "excel/workbook.h"

#include <zip.h>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <pugixml.hpp>
#include <set>

#include "excel/package_paths.h"
#include "excel/xlsx_package.h"
#include "model/files.h"

namespace excel {

namespace {

// No part of a workbook this program reads comes near 256 MB; a larger one is damage or a
// decompression bomb. Parts it does not read may be of any size: they are copied packed.
constexpr PackageLimits kPackageLimits{.maxParts = 10000, .maxPartBytes = 256u << 20, .maxTotalBytes = UINT64_MAX};

// Turns each fault kind into a message prefixed with the workbook's name; CellOrder breaks out of
// the switch to the final return. For example, SharedStringTooLong with position 3 and limit 100
// ends in ": shared string 3 is longer than 100 characters".
std::string packageMessage(const std::string& workbook, const PackageFault& f) {
    using K = PackageFault::Kind;
    switch (f.kind) {
        case K::NoSource:
        case K::NotZip:
            return workbook + ": not a workbook (" + f.detail + ")";
        case K::TooManyParts:
            return workbook + ": not a workbook (too many parts)";
        case K::BadEntry:
            return workbook + ": not a workbook (entry " + f.detail + " is damaged)";
        case K::DuplicatePart:
            return workbook + ": not a workbook (" + f.part + " appears twice)";
        case K::TooLarge:
            return workbook + ": not a workbook (implausibly large unpacked)";
        case K::PartTooLarge:
            return workbook + ": " + f.part + " is implausibly large";
        case K::PartUnopened:
            return workbook + ": " + f.part + ": " + f.detail;
        case K::PartUnreadable:
        case K::PartSize:
            return workbook + ": " + f.part + " cannot be read" + (f.detail.empty() ? "" : " (" + f.detail + ")");
        case K::PartMissing:
        case K::SheetMissing:
            return workbook + ": " + f.part + " is missing";
        case K::PartTooManyElements:
            return workbook + ": " + f.part + " is implausibly large";
        case K::PartMalformed:
            return workbook + ": " + f.part + ": " + f.detail + " at offset " + std::to_string(f.position);
        case K::PartEmpty:
            return workbook + ": " + f.part + " is empty";
        case K::PartDocType:
            return workbook + ": " + f.part + " holds a document type declaration";
        case K::NoWorkbook:
            return workbook + ": " + (f.part.empty() ? "no workbook part" : f.part + " is missing");
        case K::NoSheets:
            return workbook + ": no worksheet";
        case K::NotAWorksheet:
            return workbook + ": the active sheet is not a worksheet";
        case K::NoSheetData:
            return workbook + ": " + f.part + " has no sheetData";
        case K::SharedStringTooLong:
            return workbook + ": " + f.part + ": shared string " + std::to_string(f.position) + " is longer than " +
                   std::to_string(f.limit) + " characters";
        case K::RowOrder:
            return workbook + ": " + f.part + ": rows out of order at row " +
                   (f.detail.empty() ? std::to_string(f.position) : f.detail);
        case K::CellAddress:
            return workbook + ": " + f.part + ": \"" + f.detail + "\" is not a cell address";
        case K::CellOutOfRow:
            return workbook + ": " + f.part + ": cell " + f.detail + " in row " + std::to_string(f.position);
        case K::CellOrder:
            break;
    }
    return workbook + ": " + f.part + ": cells out of order in row " + std::to_string(f.position);
}

// The content types part sits at the package root; load parses it, and toBytes may rewrite a copy
// of it.
const char* const kContentTypes = "[Content_Types].xml";

bool endsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Prints in raw format with no indentation, so equal nodes give equal text; importStyle builds its
// key for reusing styles from this.
std::string nodeXml(const pugi::xml_node& n) {
    struct Writer : pugi::xml_writer {
        std::string out;
        void write(const void* data, std::size_t size) override { out.append(static_cast<const char*>(data), size); }
    } w;
    n.print(w, "", pugi::format_raw, pugi::encoding_utf8);
    return w.out;
}

// Adds the count attribute if it is missing, then sets it; callers pass the number of items after
// an append.
void setCount(pugi::xml_node list, int count) {
    if (!list.attribute("count")) list.append_attribute("count");
    list.attribute("count").set_value(count);
}

std::string numberXml(double x) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, x);
    return std::string(buf, r.ptr);
}

}  // namespace

// Bijective base 26, built from the last letter forward. 28 gives (27 % 26) = 1, which is "B",
// then c = 27 / 26 = 1, which is "A", so "AB". 26 gives "Z", because 25 % 26 = 25 and then c = 0.
std::string columnName(int col) {
    if (col < 1 || col > kMaxColumn) throw std::invalid_argument("column " + std::to_string(col));
    std::string s;
    for (int c = col; c > 0; c = (c - 1) / 26) s.insert(s.begin(), char('A' + (c - 1) % 26));
    return s;
}

// Both bounds are checked, the row here and the column in columnName, and each throws
// invalid_argument.
std::string cellName(int row, int col) {
    if (row < 1 || row > kMaxRow) throw std::invalid_argument("row " + std::to_string(row));
    return columnName(col) + std::to_string(row);
}

// The throwing form of cellAddress, for addresses given by callers.
CellRef parseCellRef(std::string_view a1) {
    if (auto r = cellAddress(a1)) return *r;
    throw std::invalid_argument("not a cell address: " + std::string(a1));
}

// A single address becomes a one-cell range. Reversed corners are normalised on each axis, so
// "C1:A3" becomes A1:C3.
CellRange parseRange(std::string_view a1) {
    auto colon = a1.find(':');
    if (colon == std::string_view::npos) {
        auto c = parseCellRef(a1);
        return {c, c};
    }
    CellRange r{parseCellRef(a1.substr(0, colon)), parseCellRef(a1.substr(colon + 1))};
    if (r.last.row < r.first.row) std::swap(r.first.row, r.last.row);
    if (r.last.col < r.first.col) std::swap(r.first.col, r.last.col);
    return r;
}

std::optional<double> numberFromText(std::string_view text) {
    auto b = text.find_first_not_of(" \t");
    if (b == std::string_view::npos) return std::nullopt;
    auto e = text.find_last_not_of(" \t");
    std::string s(text.substr(b, e - b + 1));
    // Only what a number can hold: from_chars alone would accept "inf" and "nan".
    bool digit = false, separator = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            digit = true;
        } else if ((c == '.' || c == ',') && !separator) {
            separator = true;
            s[i] = '.';
        } else if ((c == 'e' || c == 'E') && digit && i + 1 < s.size()) {
            std::size_t j = i + 1;
            if (s[j] == '+' || s[j] == '-') ++j;
            if (j == s.size()) return std::nullopt;
            for (std::size_t k = j; k < s.size(); ++k)
                if (!std::isdigit(static_cast<unsigned char>(s[k]))) return std::nullopt;
            // The exponent has been checked to the end of the text, so the scan stops here.
            break;
        } else if (!((c == '+' || c == '-') && i == 0)) {
            return std::nullopt;
        }
    }
    if (!digit) return std::nullopt;
    // from_chars takes no leading '+', so it is skipped; a lone "+" has already failed the digit
    // check.
    const char* first = s.data() + (s[0] == '+' ? 1 : 0);
    double v = 0;
    auto r = std::from_chars(first, s.data() + s.size(), v);
    // The whole text must be consumed. An out-of-range value such as "1e999" makes from_chars
    // report an error, so it gives nothing.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

// Everything one open workbook holds: the original image, the parsed parts that may be rewritten,
// and indexes into the sheet's tree that every edit keeps current.
struct Workbook::Impl {
    std::string name;
    // The original archive image. toBytes starts from a copy of it, so it stays as loaded.
    std::vector<std::uint8_t> bytes;
    // The calculation chain is dropped on save: readers rebuild it, and a stale one is damage.
    WorkbookParts parts;
    XmlPart contentTypes, sheet;
    std::unique_ptr<XmlPart> styles;
    std::vector<std::string> sharedStrings;
    // Indexed by cellXfs position. importStyle appends an entry for each xf it adds, so the
    // positions stay aligned.
    std::vector<bool> dateStyles;  // of styles, pasted ones included
    pugi::xml_node sheetData;
    // Maps each row number to its <row> element. Because the map is ordered, rowNode can find
    // where a new row goes and clear(range) can walk only the rows that exist.
    std::map<int, pugi::xml_node> rows;
    struct ColumnStyle {
        int min, max;
        std::string style;
    };
    // Built from the <col> elements that carry a style. In cellNode a later entry wins where
    // ranges overlap.
    std::vector<ColumnStyle> columnStyles;
    std::map<std::string, int> importedStyles;  // pasted style → its index here

    [[noreturn]] void fail(const std::string& what) const { throw WorkbookError(name + ": " + what); }

    // The column of a cell from its r attribute, or 0 when r is missing or not an address, so such
    // a cell never matches a real column.
    static int cellColumn(const pugi::xml_node& c) {
        try {
            return parseCellRef(c.attribute("r").value()).col;
        } catch (const std::invalid_argument&) {
            return 0;
        }
    }

    // Order matters. locateParts fills parts, whose names the later loads use. Styles must be
    // parsed before dateStyles is read from them, and sheetData must be found before its rows and
    // cells are walked.
    void load() {
        // The package exists only during loading. Later reads and edits work on the parsed parts
        // kept here, and toBytes opens bytes anew.
        const XlsxPackage pkg(bytes, kPackageLimits, [this](const PackageFault& f) { return packageMessage(name, f); });
        pkg.load(contentTypes, kContentTypes);
        locateParts(pkg, SheetChoice::Active, parts);
        pkg.load(sheet, parts.sheet);
        // Each shared string is limited to kMaxCellChars characters.
        if (!parts.sharedStrings.empty()) sharedStrings = readSharedStrings(pkg, parts.sharedStrings, kMaxCellChars);
        if (!parts.styles.empty()) {
            styles = std::make_unique<XmlPart>();
            pkg.load(*styles, parts.styles);
            dateStyles = readDateStyles(*styles);
        }
        sheetData = sheetDataOf(pkg, sheet);
        // Rows and cells may leave out their addresses, which then follow from their order;
        // the editor needs them spelt out.
        eachCell(
            pkg, sheet, sheetData,
            [&](pugi::xml_node r, int row) {
                // The row number from the walk is written back, so every row carries one, and rows
                // indexes it.
                if (!r.attribute("r")) r.append_attribute("r") = row;
                rows[row] = r;
            },
            [&](pugi::xml_node c, int row, int col) {
                // Likewise every cell gets its A1 address, which cellColumn reads on each lookup.
                if (!c.attribute("r")) c.append_attribute("r") = cellName(row, col).c_str();
            });
        for (auto c : childNamed(sheet.root(), "cols").children())
            if (isNamed(c, "col") && c.attribute("style"))
                columnStyles.push_back(
                    {c.attribute("min").as_int(), c.attribute("max").as_int(), c.attribute("style").value()});
    }

    // Scans the row's cells linearly by column. A missing row or cell gives an empty node, which
    // readCell turns into an empty Cell.
    pugi::xml_node findCell(int row, int col) const {
        auto it = rows.find(row);
        if (it == rows.end()) return {};
        for (auto c : it->second.children())
            if (isNamed(c, "c") && cellColumn(c) == col) return c;
        return {};
    }

    // Inserts a new row before the first existing row with a higher number, which keeps document
    // order. With rows 2 and 5 present, row 3 goes before 5 and row 9 is appended.
    pugi::xml_node rowNode(int row) {
        if (auto it = rows.find(row); it != rows.end()) return it->second;
        auto next = rows.upper_bound(row);
        pugi::xml_node r = next == rows.end() ? sheetData.append_child(sheet.name("row").c_str())
                                              : sheetData.insert_child_before(sheet.name("row").c_str(), next->second);
        r.append_attribute("r") = row;
        rows[row] = r;
        sheet.changed = true;
        return r;
    }

    // Returns the existing cell, or creates one before the first cell of a higher column, so cells
    // stay in column order within the row; creating a cell marks the sheet changed.
    pugi::xml_node cellNode(int row, int col) {
        if (auto c = findCell(row, col)) return c;
        pugi::xml_node r = rowNode(row);
        pugi::xml_node before;
        for (auto c : r.children())
            if (isNamed(c, "c") && cellColumn(c) > col) {
                before = c;
                break;
            }
        pugi::xml_node c =
            before ? r.insert_child_before(sheet.name("c").c_str(), before) : r.append_child(sheet.name("c").c_str());
        c.append_attribute("r") = cellName(row, col).c_str();
        // A value typed into an empty cell takes the format of its row, else of its column.
        std::string style;
        // The row's style applies only when the row is marked customFormat; otherwise the last
        // column range that covers col supplies it.
        if (r.attribute("customFormat").as_bool() && r.attribute("s")) {
            style = r.attribute("s").value();
        } else {
            for (const auto& cs : columnStyles)
                if (col >= cs.min && col <= cs.max) style = cs.style;
        }
        // Style "0" is the default, so it is not written.
        if (!style.empty() && style != "0") c.append_attribute("s") = style.c_str();
        // The span hint of the row no longer covers every cell.
        r.remove_attribute("spans");
        sheet.changed = true;
        return c;
    }

    // Removes the value, any inline string and, unless keepFormula is set, the formula, together
    // with the t, cm and vm attributes. The style attribute s and any other children stay.
    static void strip(pugi::xml_node c, bool keepFormula) {
        for (auto n = c.first_child(); n;) {
            auto next = n.next_sibling();
            if (isNamed(n, "v") || isNamed(n, "is") || (!keepFormula && isNamed(n, "f"))) c.remove_child(n);
            n = next;
        }
        c.remove_attribute("t");
        c.remove_attribute("cm");
        c.remove_attribute("vm");
    }

    Cell readCell(const pugi::xml_node& c) const {
        Cell out;
        if (!c) return out;
        const std::string where = sheet.part + ": cell " + c.attribute("r").value();
        const std::string v = childNamed(c, "v").child_value();
        // Each fault other than None throws through fail, which never returns, so no case falls
        // into the next. The message names the cell and its raw v text.
        switch (readCellValue(c, sharedStrings, dateStyles, out)) {
            case CellFault::None:
                break;
            case CellFault::SharedString:
                fail(where + ": no shared string " + v);
            case CellFault::Number:
                fail(where + ": \"" + v + "\" is not a number");
            case CellFault::Date:
                fail(where + ": \"" + v + "\" is not a date");
        }
        // The formula text is kept alongside whatever cached value readCellValue found.
        if (auto f = childNamed(c, "f")) out.formula = f.child_value();
        return out;
    }

    // Writes text as an inline string (t="inlineStr" with <is><t>), so the shared string table
    // never changes. Callers strip the cell first, because this only appends.
    void setInlineString(pugi::xml_node c, std::string_view text) {
        c.append_attribute("t") = "inlineStr";
        auto t = c.append_child(sheet.name("is").c_str()).append_child(sheet.name("t").c_str());
        // Leading or trailing white space gets xml:space="preserve" so readers keep it.
        if (!text.empty() && (std::isspace(static_cast<unsigned char>(text.front())) ||
                              std::isspace(static_cast<unsigned char>(text.back()))))
            t.append_attribute("xml:space") = "preserve";
        t.text().set(encodeCellText(text).c_str());
    }

    void removeCellIfBare(pugi::xml_node c) {
        // A cell without a style of its own is nothing once its value is gone.
        if (!c.attribute("s") && !c.first_child()) {
            c.parent().remove_child(c);
        }
    }

    // Entries whose ref does not parse are skipped.
    std::vector<CellRange> merges() const {
        std::vector<CellRange> out;
        for (auto m : childNamed(sheet.root(), "mergeCells").children())
            if (isNamed(m, "mergeCell")) try {
                    out.push_back(parseRange(m.attribute("ref").value()));
                } catch (const std::invalid_argument&) {
                }
        return out;
    }

    // Returns the existing mergeCells element, or creates one before the first child whose name is
    // listed as coming after it, else at the end. In a sheet with pageMargins, the new element
    // goes right before it.
    pugi::xml_node mergeCellsNode() {
        if (auto m = childNamed(sheet.root(), "mergeCells")) return m;
        // Its place among the worksheet's children is fixed by the schema.
        static const char* const after[] = {"phoneticPr",       "conditionalFormatting",
                                            "dataValidations",  "hyperlinks",
                                            "printOptions",     "pageMargins",
                                            "pageSetup",        "headerFooter",
                                            "rowBreaks",        "colBreaks",
                                            "customProperties", "cellWatches",
                                            "ignoredErrors",    "smartTags",
                                            "drawing",          "legacyDrawing",
                                            "legacyDrawingHF",  "drawingHF",
                                            "picture",          "oleObjects",
                                            "controls",         "webPublishItems",
                                            "tableParts",       "extLst"};
        // The outer loop runs over the children, so the earliest such child in the sheet wins, not
        // the earliest name in the list.
        for (auto c : sheet.root().children())
            for (const char* n : after)
                if (isNamed(c, n)) return sheet.root().insert_child_before(sheet.name("mergeCells").c_str(), c);
        return sheet.root().append_child(sheet.name("mergeCells").c_str());
    }

    // The style xf of another workbook, added here with its font, fill, border and number
    // format; its index here.
    int importStyle(const Impl& src, int xfIndex) {
        // 0 is the default style. It is returned when either workbook has no styles part or the
        // source cell has no style of its own.
        if (!styles || !src.styles || xfIndex <= 0) return 0;
        // Returns the i-th child with that local name, counting only those children, or an empty
        // node when there are fewer.
        auto nth = [](const pugi::xml_node& list, std::string_view local, int i) {
            int k = 0;
            for (auto c : list.children())
                if (isNamed(c, local) && k++ == i) return c;
            return pugi::xml_node();
        };
        const auto sroot = src.styles->root();
        const auto sxf = nth(childNamed(sroot, "cellXfs"), "xf", xfIndex);
        if (!sxf) return 0;
        const auto sfont = nth(childNamed(sroot, "fonts"), "font", sxf.attribute("fontId").as_int());
        const auto sfill = nth(childNamed(sroot, "fills"), "fill", sxf.attribute("fillId").as_int());
        const auto sborder = nth(childNamed(sroot, "borders"), "border", sxf.attribute("borderId").as_int());
        const int numFmtId = sxf.attribute("numFmtId").as_int();
        std::string formatCode;
        // Ids from 164 up are looked up in the source's numFmts for their format code; lower ids
        // are used as they are.
        if (numFmtId >= 164)
            for (auto f : childNamed(sroot, "numFmts").children())
                if (isNamed(f, "numFmt") && f.attribute("numFmtId").as_int() == numFmtId)
                    formatCode = f.attribute("formatCode").value();
        // The key holds everything the copied xf depends on, so pasting the same source style
        // twice reuses the first copy instead of adding another.
        std::string key = nodeXml(sxf) + "|" + nodeXml(sfont) + "|" + nodeXml(sfill) + "|" + nodeXml(sborder) + "|" +
                          std::to_string(numFmtId) + "|" + formatCode;
        if (auto it = importedStyles.find(key); it != importedStyles.end()) return it->second;

        auto droot = styles->root();
        // A list missing from this workbook is reported as damage rather than created; numFmts is
        // handled separately below.
        auto listNode = [&](const char* local) {
            if (auto n = childNamed(droot, local)) return n;
            fail(styles->part + " has no " + local);
        };
        // Appends a copy and returns its index, which is the number of element children before it.
        // With three fonts, the copy is font 3 and count becomes 4. An empty item adds nothing and
        // gives 0.
        auto append = [&](const char* listName, const pugi::xml_node& item) {
            if (!item) return 0;
            auto list = listNode(listName);
            int count = 0;
            for (auto c : list.children())
                if (c.type() == pugi::node_element) ++count;
            list.append_copy(item);
            setCount(list, count + 1);
            return count;
        };
        int newFmt = numFmtId;
        // An existing custom format with the same code is reused. Otherwise the new id is one
        // above the highest present and at least 164: 171 when 170 is the highest, and 164 in an
        // empty list.
        if (numFmtId >= 164) {
            auto fmts = childNamed(droot, "numFmts");
            // A new numFmts element is placed first in the style sheet.
            if (!fmts) fmts = droot.prepend_child(styles->name("numFmts").c_str());
            int maxId = 163, found = -1, count = 0;
            for (auto f : fmts.children()) {
                if (!isNamed(f, "numFmt")) continue;
                ++count;
                maxId = std::max(maxId, f.attribute("numFmtId").as_int());
                if (formatCode == f.attribute("formatCode").value()) found = f.attribute("numFmtId").as_int();
            }
            if (found >= 0) {
                newFmt = found;
            } else {
                newFmt = maxId + 1;
                auto f = fmts.append_child(styles->name("numFmt").c_str());
                f.append_attribute("numFmtId") = newFmt;
                f.append_attribute("formatCode") = formatCode.c_str();
                setCount(fmts, count + 1);
            }
        }
        // Font, fill and border are appended first, so their indexes are known when the copied
        // xf's ids are rewritten below.
        const int font = append("fonts", sfont), fill = append("fills", sfill), border = append("borders", sborder);
        const int xf = append("cellXfs", sxf);
        pugi::xml_node added = listNode("cellXfs").last_child();
        // Overwrites the copied xf's references to point at this workbook's copies. Its xfId is
        // reset to 0, since no cell style record is copied from the source.
        auto set = [&](const char* attr, int value) {
            if (!added.attribute(attr)) added.append_attribute(attr);
            added.attribute(attr).set_value(value);
        };
        set("numFmtId", newFmt);
        set("fontId", font);
        set("fillId", fill);
        set("borderId", border);
        set("xfId", 0);
        styles->changed = true;
        // dateStyles gains an entry only when it already covers every earlier xf, so it never
        // shifts out of line with cellXfs. The flag comes from the source's entry, and is false
        // when xfIndex is out of its range.
        if (dateStyles.size() == std::size_t(xf))
            dateStyles.push_back(std::size_t(xfIndex) < src.dateStyles.size() && src.dateStyles[std::size_t(xfIndex)]);
        importedStyles[key] = xf;
        return xf;
    }
};

Workbook::Workbook(std::unique_ptr<Impl> impl) : d_(std::move(impl)) {}
Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;
Workbook::~Workbook() = default;

// The name prefixes every error message. load throws WorkbookError for a damaged package.
Workbook Workbook::fromBytes(std::vector<std::uint8_t> bytes, const std::string& name) {
    auto impl = std::make_unique<Impl>();
    impl->name = name;
    impl->bytes = std::move(bytes);
    impl->load();
    return Workbook(std::move(impl));
}

// File errors are rethrown as WorkbookError, like package errors, and the path's text becomes the
// workbook's name.
Workbook Workbook::open(const std::filesystem::path& path) {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = model::readWholeFile(path);
    } catch (const model::FileError& e) {
        throw WorkbookError(e.what());
    }
    return fromBytes(std::move(bytes), model::pathText(path));
}

const std::string& Workbook::name() const { return d_->name; }

// Reading never creates a cell; a missing one reads as empty.
Cell Workbook::cell(int row, int col) const { return d_->readCell(d_->findCell(row, col)); }
Cell Workbook::cell(std::string_view a1) const {
    auto r = parseCellRef(a1);
    return cell(r.row, r.col);
}

void Workbook::setNumber(int row, int col, double value) {
    // Non-finite values are refused before the cell is created or touched.
    if (!std::isfinite(value)) throw std::invalid_argument("a cell cannot hold " + numberXml(value));
    auto c = d_->cellNode(row, col);
    Impl::strip(c, false);
    // strip removed the old t attribute, so the plain v holds a number.
    c.append_child(d_->sheet.name("v").c_str()).text().set(numberXml(value).c_str());
    d_->sheet.changed = true;
}

void Workbook::setString(int row, int col, std::string_view text) {
    auto c = d_->cellNode(row, col);
    Impl::strip(c, false);
    d_->setInlineString(c, text);
    d_->sheet.changed = true;
}

// Empty text clears the cell. Text that numberFromText accepts is stored as a number, so "1,5"
// becomes 1.5 and " 12 " becomes 12. Anything else, such as "12 kg", is stored as an inline
// string.
void Workbook::setText(int row, int col, std::string_view text) {
    if (text.empty()) {
        clear(row, col);
    } else if (auto x = numberFromText(text); x && std::isfinite(*x)) {
        setNumber(row, col, *x);
    } else {
        setString(row, col, text);
    }
}

void Workbook::setText(std::string_view a1, std::string_view text) {
    auto r = parseCellRef(a1);
    setText(r.row, r.col, text);
}

// Updates only the cached result: the formula stays, and the value goes right after it. Throws
// logic_error when the cell or its formula is absent; findCell gives an empty node for a missing
// cell, and that node has no <f>.
void Workbook::setFormulaResult(int row, int col, double value) {
    auto c = d_->findCell(row, col);
    auto f = childNamed(c, "f");
    if (!f) throw std::logic_error(cellName(row, col) + " holds no formula");
    Impl::strip(c, true);
    c.insert_child_after(d_->sheet.name("v").c_str(), f).text().set(numberXml(value).c_str());
    d_->sheet.changed = true;
}

void Workbook::setFormulaResult(int row, int col, std::string_view text) {
    auto c = d_->findCell(row, col);
    auto f = childNamed(c, "f");
    if (!f) throw std::logic_error(cellName(row, col) + " holds no formula");
    Impl::strip(c, true);
    // t="str" marks the value as a formula's text result, and the text is escaped like any cell
    // text.
    c.append_attribute("t") = "str";
    c.insert_child_after(d_->sheet.name("v").c_str(), f).text().set(encodeCellText(text).c_str());
    d_->sheet.changed = true;
}

// Clearing a missing cell does nothing; a styled cell keeps its style and stays.
void Workbook::clear(int row, int col) {
    auto c = d_->findCell(row, col);
    if (!c) return;
    Impl::strip(c, false);
    d_->removeCellIfBare(c);
    d_->sheet.changed = true;
}

// Visits only rows present in the sheet, from the range's first row to its last.
void Workbook::clear(const CellRange& range) {
    for (auto it = d_->rows.lower_bound(range.first.row); it != d_->rows.end() && it->first <= range.last.row; ++it)
        for (int col = range.first.col; col <= range.last.col; ++col) clear(it->first, col);
}

void Workbook::clear(std::string_view a1Range) { clear(parseRange(a1Range)); }

// Copies the values, styles, row heights and merged areas of block from another workbook, so that
// its top left lands at (row, col). Block B2:C3 pasted at row 10, column 5 gives dr = 8 and dc =
// 3, so B2 goes to E10 and C3 to F11. Formulas are not written; a formula cell brings its cached
// value.
void Workbook::paste(const Workbook& from, const CellRange& block, int row, int col) {
    const Impl& src = *from.d_;
    const int dr = row - block.first.row, dc = col - block.first.col;
    // Only the far corner is checked, against the sheet's upper bounds.
    if (block.last.row + dr > kMaxRow || block.last.col + dc > kMaxColumn)
        throw std::invalid_argument("the pasted block does not fit the sheet");
    for (int r = block.first.row; r <= block.last.row; ++r) {
        auto srow = src.rows.find(r);
        if (srow == src.rows.end()) {
            // A row missing in the source leaves the matching target cells empty.
            clear(CellRange{{r + dr, col}, {r + dr, col + block.last.col - block.first.col}});
            continue;
        }
        pugi::xml_node drow = d_->rowNode(r + dr);
        // The row height follows the source: it is removed first, then copied if the source row
        // has one.
        for (const char* a : {"ht", "customHeight"}) {
            drow.remove_attribute(a);
            if (auto v = srow->second.attribute(a)) drow.append_attribute(a) = v.value();
        }
        for (int c = block.first.col; c <= block.last.col; ++c) {
            auto scell = src.findCell(r, c);
            // The target cell is removed whether or not the source has one, so afterwards the
            // target matches the source.
            if (auto old = d_->findCell(r + dr, c + dc)) old.parent().remove_child(old);
            if (!scell) continue;
            // The style is imported before cellNode runs. Any row or column style that cellNode
            // gives the new cell is then replaced by the imported one, or dropped when that is 0.
            const int style = d_->importStyle(src, scell.attribute("s").as_int());
            auto dcell = d_->cellNode(r + dr, c + dc);
            dcell.remove_attribute("s");
            if (style > 0) dcell.append_attribute("s") = style;
            // A damaged source cell throws here, with the source's name, after the earlier cells
            // have already been pasted.
            const Cell v = src.readCell(scell);
            switch (v.kind) {
                case CellKind::Number:
                    dcell.append_child(d_->sheet.name("v").c_str()).text().set(numberXml(v.number).c_str());
                    break;
                case CellKind::Text:
                    d_->setInlineString(dcell, v.text);
                    break;
                case CellKind::Boolean:
                    dcell.append_attribute("t") = "b";
                    // A boolean is stored as 1 or 0 with t="b".
                    dcell.append_child(d_->sheet.name("v").c_str()).text().set(v.number != 0 ? "1" : "0");
                    break;
                case CellKind::Error:
                    dcell.append_attribute("t") = "e";
                    dcell.append_child(d_->sheet.name("v").c_str()).text().set(v.text.c_str());
                    break;
                case CellKind::Empty:
                    break;
            }
            // A cell left with neither a value nor a style is removed again.
            d_->removeCellIfBare(dcell);
        }
    }
    // Merged areas: those of the target block give way, those inside the source block come along.
    const CellRange target{{block.first.row + dr, block.first.col + dc}, {block.last.row + dr, block.last.col + dc}};
    // Two ranges overlap when they overlap on both axes.
    auto overlaps = [](const CellRange& a, const CellRange& b) {
        return a.first.row <= b.last.row && b.first.row <= a.last.row && a.first.col <= b.last.col &&
               b.first.col <= a.last.col;
    };
    std::vector<CellRange> added;
    // Only merges lying wholly inside the block are carried over, shifted by dr and dc.
    for (const auto& m : src.merges())
        if (m.first.row >= block.first.row && m.last.row <= block.last.row && m.first.col >= block.first.col &&
            m.last.col <= block.last.col)
            added.push_back({{m.first.row + dr, m.first.col + dc}, {m.last.row + dr, m.last.col + dc}});
    auto mc = childNamed(d_->sheet.root(), "mergeCells");
    if (mc)
        for (auto m = mc.first_child(); m;) {
            auto next = m.next_sibling();
            try {
                if (isNamed(m, "mergeCell") && overlaps(parseRange(m.attribute("ref").value()), target))
                    mc.remove_child(m);
            } catch (const std::invalid_argument&) {
            }
            m = next;
        }
    // mergeCellsNode creates the element in its schema place when the target had none.
    if (!added.empty()) {
        mc = d_->mergeCellsNode();
        for (const auto& m : added)
            mc.append_child(d_->sheet.name("mergeCell").c_str()).append_attribute("ref") =
                (cellName(m.first.row, m.first.col) + ":" + cellName(m.last.row, m.last.col)).c_str();
    }
    // An emptied mergeCells element is removed; otherwise its count is set to the number of
    // mergeCell children.
    if (mc) {
        int count = 0;
        for (auto m : mc.children())
            if (isNamed(m, "mergeCell")) ++count;
        if (count == 0) {
            d_->sheet.root().remove_child(mc);
        } else {
            mc.remove_attribute("count");
            mc.append_attribute("count") = count;
        }
    }
    d_->sheet.changed = true;
}

// Sets fullCalcOnLoad="1" so formulas are recomputed when the file is opened. A missing calcPr is
// inserted before the first child that the list places after it, or appended at the end.
void Workbook::markFullRecalculation() {
    auto root = d_->parts.workbook.root();
    auto calc = childNamed(root, "calcPr");
    if (!calc) {
        static const char* const after[] = {"oleSize",        "customWorkbookViews", "pivotCaches",
                                            "smartTagPr",     "smartTagTypes",       "webPublishing",
                                            "fileRecoveryPr", "webPublishObjects",   "extLst"};
        // The !calc test keeps only the first insertion.
        for (auto c : root.children())
            for (const char* n : after)
                if (!calc && isNamed(c, n))
                    calc = root.insert_child_before(d_->parts.workbook.name("calcPr").c_str(), c);
        if (!calc) calc = root.append_child(d_->parts.workbook.name("calcPr").c_str());
    }
    // Removing the attribute first means any earlier value is replaced rather than duplicated.
    calc.remove_attribute("fullCalcOnLoad");
    calc.append_attribute("fullCalcOnLoad") = "1";
    d_->parts.workbook.changed = true;
}

// Rewrites the dimension element if the sheet changed. It then serialises each changed part and
// writes the result into a copy of the original image, with the calculation chain removed.
std::vector<std::uint8_t> Workbook::toBytes() const {
    Impl& d = *d_;
    // The used area of the sheet, as its dimension element announces it.
    if (auto dim = childNamed(d.sheet.root(), "dimension"); dim && d.sheet.changed) {
        int r0 = 0, r1 = 0, c0 = 0, c1 = 0;
        // rows is ordered, so the first cell met sets the top row and the last sets the bottom,
        // while the columns take the minimum and maximum over all cells.
        for (const auto& [rn, row] : d.rows)
            for (auto c : row.children())
                if (isNamed(c, "c")) {
                    int cn = Impl::cellColumn(c);
                    if (cn < 1) continue;
                    if (!r0) r0 = rn, c0 = c1 = cn;
                    r1 = rn;
                    c0 = std::min(c0, cn);
                    c1 = std::max(c1, cn);
                }
        // Cells at B2 and D5 give "B2:D5", a single cell at B2 gives "B2", and no cells give "A1".
        std::string ref = r0 ? cellName(r0, c0) + (r0 == r1 && c0 == c1 ? "" : ":" + cellName(r1, c1)) : "A1";
        dim.remove_attribute("ref");
        dim.append_attribute("ref") = ref.c_str();
    }
    std::vector<std::pair<std::string, std::string>> replaced;
    auto changed = [&](const XmlPart& p) {
        if (p.changed) replaced.emplace_back(p.part, p.serialize());
    };
    // These copies keep the loaded parts as they were, which this const method needs; reset copies
    // the whole document.
    XmlPart types, rels;  // copies that lose the calculation chain
    const bool dropChain = !d.parts.calcChain.empty();
    if (dropChain) {
        types.part = d.contentTypes.part;
        types.doc.reset(d.contentTypes.doc);
        rels.part = d.parts.workbookRels.part;
        rels.doc.reset(d.parts.workbookRels.doc);
        for (auto o = types.root().first_child(); o;) {
            auto next = o.next_sibling();
            // Override part names start with "/", which resolvePartTarget strips, so
            // "/xl/calcChain.xml" becomes "xl/calcChain.xml" for comparison with the located part.
            if (isNamed(o, "Override") && resolvePartTarget("", o.attribute("PartName").value()) == d.parts.calcChain)
                types.root().remove_child(o);
            o = next;
        }
        for (auto r = rels.root().first_child(); r;) {
            auto next = r.next_sibling();
            // Relationships are matched by the end of their type URI.
            if (isNamed(r, "Relationship") && endsWith(r.attribute("Type").value(), "/calcChain"))
                rels.root().remove_child(r);
            r = next;
        }
        types.changed = rels.changed = true;
        changed(types);
        changed(rels);
    }
    changed(d.parts.workbook);
    changed(d.sheet);
    if (d.styles) changed(*d.styles);

    zip_error_t err;
    zip_error_init(&err);
    // libzip gets a copy of its own: writing may clone the unchanged start of the archive
    // into the new image, which then owns that memory.
    void* image = std::malloc(std::max<std::size_t>(d.bytes.size(), 1));
    if (!image) d.fail("out of memory");
    if (!d.bytes.empty()) std::memcpy(image, d.bytes.data(), d.bytes.size());
    // With freep set to 1, libzip frees the image once the source exists.
    zip_source_t* src = zip_source_buffer_create(image, d.bytes.size(), 1, &err);
    // Without a source, the image is still this code's to free.
    if (!src) std::free(image);
    zip_t* za = src ? zip_open_from_source(src, 0, &err) : nullptr;
    if (!za) {
        std::string what = zip_error_strerror(&err);
        zip_error_fini(&err);
        if (src) zip_source_free(src);
        d.fail("cannot be rewritten (" + what + ")");
    }
    zip_error_fini(&err);
    // Keeps src alive through zip_close, which writes the new archive into it; it is read back
    // below.
    zip_source_keep(src);
    // Discards all changes, frees the kept source and throws through fail, so it never returns.
    auto abandon = [&](const std::string& what) {
        std::string msg = what + ": " + zip_strerror(za);
        zip_discard(za);
        zip_source_free(src);
        d.fail(msg);
    };
    for (const auto& [part, text] : replaced) {
        // Each text gets its own malloc'd buffer. libzip owns it once zip_source_buffer succeeds;
        // on failure it is freed here.
        void* buf = std::malloc(std::max<std::size_t>(text.size(), 1));
        if (!buf) abandon("out of memory");
        std::memcpy(buf, text.data(), text.size());
        zip_source_t* s = zip_source_buffer(za, buf, text.size(), 1);
        if (!s) {
            std::free(buf);
            abandon(part);
        }
        // The lookup ignores case, as ZipPackage does when it compares part names.
        zip_int64_t idx = zip_name_locate(za, part.c_str(), ZIP_FL_NOCASE);
        time_t mtime = 0;
        if (idx >= 0) {
            zip_stat_t st;
            zip_stat_init(&st);
            // ZIP_FL_UNCHANGED reads the entry's original time, which is then set on the
            // replacement.
            if (zip_stat_index(za, zip_uint64_t(idx), ZIP_FL_UNCHANGED, &st) == 0 && (st.valid & ZIP_STAT_MTIME))
                mtime = st.mtime;
            // A failed replace does not take the source, so it is freed before abandoning.
            if (zip_file_replace(za, zip_uint64_t(idx), s, 0) != 0) {
                zip_source_free(s);
                abandon(part);
            }
        } else {
            // A part missing from the archive is added with a UTF-8 name.
            idx = zip_file_add(za, part.c_str(), s, ZIP_FL_ENC_UTF_8);
            if (idx < 0) {
                zip_source_free(s);
                abandon(part);
            }
        }
        // Every replaced or added part is stored deflated.
        zip_set_file_compression(za, zip_uint64_t(idx), ZIP_CM_DEFLATE, 0);
        // The same input gives the same bytes.
        if (mtime) zip_file_set_mtime(za, zip_uint64_t(idx), mtime, 0);
    }
    // The calculation chain entry is deleted after the references to it were removed from the
    // copies above.
    if (dropChain)
        if (zip_int64_t idx = zip_name_locate(za, d.parts.calcChain.c_str(), ZIP_FL_NOCASE); idx >= 0)
            zip_delete(za, zip_uint64_t(idx));
    // A failed zip_close leaves za open, and abandon discards it.
    if (zip_close(za) != 0) abandon("cannot be written");

    std::vector<std::uint8_t> out;
    if (zip_source_open(src) != 0) {
        zip_source_free(src);
        d.fail("cannot be written");
    }
    std::uint8_t buf[65536];
    zip_int64_t n = 0;
    while ((n = zip_source_read(src, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
    zip_source_close(src);
    zip_source_free(src);
    // A read error fails rather than returning a truncated image.
    if (n < 0) d.fail("cannot be written");
    return out;
}

// The whole image is built before writeFileAtomically runs, so a failure in toBytes leaves the
// file untouched.
void Workbook::save(const std::filesystem::path& path) const { model::writeFileAtomically(path, toBytes()); }

}  // namespace excel
