/*
 * Reads the parts of an .xlsx package that a worksheet reader needs. XlsxPackage takes a part out
 * of the zip and parses it with pugixml, counting tags and refusing document type declarations.
 * locateParts follows _rels/.rels to the workbook, then the workbook's own relationships to the
 * chosen sheet, shared strings, styles and calculation chain. readSharedStrings and readDateStyles
 * build the tables that readCellValue indexes through a cell's value and its s attribute. nextRow
 * and nextColumn number each row and cell and refuse any that goes back. Every fault goes through
 * fail, which throws a WorkbookError in the caller's words.
 */
#include "excel/xlsx_package.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <system_error>

#include "excel/package_paths.h"
#include "excel/package_xml.h"

namespace excel {

namespace {

using K = PackageFault::Kind;

// A DOM node costs some fifty bytes, so the number of tags of one part is bounded too:
// the largest sheet within the row limit and the 33 columns of an import fits easily.
constexpr std::size_t kMaxTags = 20'000'000;

// Document type declarations are kept as nodes only to be refused; whitespace-only texts
// are kept so that a cell holding a blank stays one; the declaration is written back.
constexpr unsigned kParseFlags =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single | pugi::parse_doctype;

// The cast to unsigned char keeps bytes above 127, such as UTF-8 lead bytes, from reaching
// std::tolower as negative values, which is undefined.
std::string lower(std::string s) {
    for (auto& ch : s) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// Accepts only the whole string as an integer with an optional '-': from_chars takes no '+' or
// spaces, "12a" leaves ptr short of the end, and overflow sets an error code. An empty string
// fails too.
bool parseInt(std::string_view s, long long& v) {
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Unlike parseInt, this tolerates surrounding whitespace and one leading '+', which from_chars
// would reject, so " +1.5 " reads as 1.5. The rest must still be consumed whole, and isfinite
// turns away the "inf" and "nan" that from_chars accepts.
bool parseDouble(std::string_view s, double& v) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}

// The relationships of a .rels part to parts of the package: f(id, type, target).
template <class F>
void eachRelationship(const XmlPart& rels, F f) {
    eachChildNamed(rels.root(), "Relationship", [&](pugi::xml_node r) {
        // External relationships point outside the package, so f only ever sees targets inside it.
        if (std::string_view(attributeNamed(r, "TargetMode").value()) == "External") return;
        f(std::string_view(attributeNamed(r, "Id").value()), std::string_view(attributeNamed(r, "Type").value()),
          std::string(attributeNamed(r, "Target").value()));
    });
}

// The built-in number formats that show a date or a time.
bool builtinDateFormat(long long id) {
    // These ranges decide only for an id that no numFmt of the styles part defines, because
    // readDateStyles looks there first; id 14 counts as a date here and id 2 does not.
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// A format code shows a date or time when its first section holds d, m, y, h or s outside
// quoted text, escapes and colour or condition brackets.
bool dateFormatCode(std::string_view code) {
    // Set between double quotes, so the letters of literal text such as "days" are not taken for
    // date codes.
    bool quoted = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char ch = code[i];
        if (quoted) {
            if (ch == '"') quoted = false;
            continue;
        }
        switch (ch) {
            case '"':
                quoted = true;
                break;
            // Each of these takes the following character literally; this ++i together with the
            // loop's ++i steps past it, so in "0\d" the d is no date code.
            case '\\':
            case '_':
            case '*':
                ++i;
                break;
            // Only the first section counts: reaching ';' means the positive section held no date
            // code, so "0.00;d" is not a date.
            case ';':
                return false;
            case '[': {
                const auto end = code.find(']', i);
                // An unclosed bracket ends the scan as not a date.
                if (end == std::string_view::npos) return false;
                // Elapsed time ([h], [mm], [ss]) is a time; colours and conditions are not.
                const auto inside = lower(std::string(code.substr(i + 1, end - i - 1)));
                // "[hh]" lowers to "hh", only h, m and s, so it is a time. "[Red]" or "[>100]"
                // hold other characters, and the jump to ']' keeps their letters, such as the d of
                // Red, from being read as codes.
                if (!inside.empty() && inside.find_first_not_of("hms") == std::string::npos) return true;
                i = end;
                break;
            }
            default: {
                // d, m, y, h and s mark a date or time in either case; every other character is
                // passed over.
                const char c = char(std::tolower(static_cast<unsigned char>(ch)));
                if (c == 'd' || c == 'm' || c == 'y' || c == 'h' || c == 's') {
                    // "General" holds none of them in its first letters but does hold 'e':
                    // the word itself is skipped whole.
                    if (lower(std::string(code.substr(i, 7))) == "general") {
                        i += 6;
                        break;
                    }
                    return true;
                }
            }
        }
    }
    // Reaching the end without ';' means a one-section code with no date code, such as "0.00" or
    // "#,##0".
    return false;
}

}  // namespace

// Collects pugixml's output in a string. format_raw adds no indentation and format_no_declaration
// adds no declaration of its own, so only a declaration kept as a node is written, with the
// encoding load set to UTF-8.
std::string XmlPart::serialize() const {
    struct Writer : pugi::xml_writer {
        std::string out;
        void write(const void* data, std::size_t size) override { out.append(static_cast<const char*>(data), size); }
    } w;
    doc.save(w, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return w.out;
}

// zip_ is handed messages_, which is declared before it and so is already constructed; swapping
// the two declarations would hand the zip an object not yet built.
XlsxPackage::XlsxPackage(std::span<const std::uint8_t> bytes, const PackageLimits& limits, PackageMessages messages)
    : messages_(std::move(messages)), zip_(bytes, limits, messages_) {}

// Declared [[noreturn]], so no check that calls it needs code after the call.
void XlsxPackage::fail(PackageFault fault) const { throw WorkbookError(messages_(fault)); }

void XlsxPackage::load(XmlPart& p, const std::string& part) const {
    // An empty optional means the part is absent; here that is a fault, whereas has() only asks.
    auto text = zip_.read(part);
    if (!text) fail({K::PartMissing, part});
    p.part = part;
    // The in-place parse leaves the nodes of p.doc pointing into p.text, so the text must stay
    // alive and unchanged as long as the document is used.
    p.text = std::move(*text);
    // Every node pugixml makes starts at a '<', so this count is at least the node count, and an
    // oversized part is refused before memory goes to its DOM.
    if (std::size_t(std::count(p.text.begin(), p.text.end(), '<')) > kMaxTags) fail({K::PartTooManyElements, part});
    const auto r = p.doc.load_buffer_inplace(p.text.data(), p.text.size(), kParseFlags);
    // max with 0 keeps a negative offset from wrapping into a huge unsigned number in the fault.
    if (!r) fail({K::PartMalformed, part, r.description(), std::uint64_t(std::max<std::ptrdiff_t>(r.offset, 0))});
    // Only top-level children are checked, the one place a document type declaration can stand.
    for (auto n : p.doc.children())
        if (n.type() == pugi::node_doctype) fail({K::PartDocType, part});
    // A part that holds only a declaration or comments parses but has no root element.
    if (!p.root()) fail({K::PartEmpty, part});
    const std::string_view n = p.root().name();
    const auto colon = n.find(':');
    // A root "x:worksheet" gives "x:", so name("row") later builds "x:row"; a root without a
    // prefix gives "".
    p.prefix = colon == std::string_view::npos ? "" : std::string(n.substr(0, colon + 1));
    // Written back as UTF-8 whatever it was read as.
    for (auto c : p.doc.children())
        if (c.type() == pugi::node_declaration && c.attribute("encoding")) c.attribute("encoding") = "UTF-8";
}

void locateParts(const XlsxPackage& package, SheetChoice choice, WorkbookParts& w) {
    std::string workbook;
    {
        XmlPart rels;
        package.load(rels, "_rels/.rels");
        eachRelationship(rels, [&](std::string_view, std::string_view type, const std::string& target) {
            // The first officeDocument relationship wins; an empty base resolves its target from
            // the package root.
            if (workbook.empty() && type.ends_with("/officeDocument")) workbook = resolvePartTarget("", target);
        });
    }
    if (workbook.empty()) package.fail({K::NoWorkbook});
    // One fault covers two cases: no such relationship, or a relationship naming a part the zip
    // lacks, which is then reported by that name.
    if (!package.has(workbook)) package.fail({K::NoWorkbook, workbook});
    package.load(w.workbook, workbook);
    package.load(w.workbookRels, relsPartOf(workbook));

    const auto root = w.workbook.root();
    const std::string_view d1904 = attributeNamed(childNamed(root, "workbookPr"), "date1904").value();
    // Only "1" or "true" set date1904; a missing attribute or any other value leaves it false.
    w.date1904 = d1904 == "1" || d1904 == "true";
    std::vector<std::string_view> sheetIds;
    eachChildNamed(childNamed(root, "sheets"), "sheet", [&](pugi::xml_node s) {
        // Sheets without an id are left out, and activeTab below is taken as an index into this
        // list.
        if (auto id = attributeNamed(s, "id")) sheetIds.emplace_back(id.value());
    });
    if (sheetIds.empty()) package.fail({K::NoSheets});
    std::size_t chosen = 0;
    if (choice == SheetChoice::Active) {
        const int active =
            attributeNamed(childNamed(childNamed(root, "bookViews"), "workbookView"), "activeTab").as_int(0);
        // With three sheets, activeTab 2 picks the third. A missing, zero, negative or too large
        // value keeps index 0, which is also what First uses.
        if (active > 0 && std::size_t(active) < sheetIds.size()) chosen = std::size_t(active);
    }

    // Targets of the workbook's relationships are resolved against the workbook's folder, not
    // against the package root.
    const std::string base = partFolder(workbook);
    eachRelationship(w.workbookRels, [&](std::string_view id, std::string_view type, const std::string& target) {
        const auto take = [&](std::string& part) {
            // Keeps the first relationship of each kind, so a later duplicate is ignored.
            if (part.empty()) part = resolvePartTarget(base, target);
        };
        // If the chosen id belongs to a relationship of another type, w.sheet stays empty and the
        // check below fails with NotAWorksheet.
        if (type.ends_with("/worksheet") && id == sheetIds[chosen]) take(w.sheet);
        if (type.ends_with("/sharedStrings")) take(w.sharedStrings);
        if (type.ends_with("/styles")) take(w.styles);
        if (type.ends_with("/calcChain")) take(w.calcChain);
    });
    if (w.sheet.empty()) package.fail({K::NotAWorksheet});
    if (!package.has(w.sheet)) package.fail({K::SheetMissing, w.sheet});
}

std::vector<std::string> readSharedStrings(const XlsxPackage& package, const std::string& part, std::size_t maxChars) {
    std::vector<std::string> out;
    XmlPart p;
    package.load(p, part);
    eachChildNamed(p.root(), "si", [&](pugi::xml_node si) {
        out.push_back(itemText(si));
        // The texts stay in order so that a cell's index k reads out[k]. The length is counted by
        // utf8Chars rather than in bytes, and out.size() is the 1-based position of the text that
        // is too long.
        if (utf8Chars(out.back()) > maxChars) package.fail({K::SharedStringTooLong, part, {}, out.size(), maxChars});
    });
    return out;
}

// One flag per xf of cellXfs, in order, so a cell's s attribute indexes the result directly.
// Custom codes are judged once into custom and checked before the built-in table, so a workbook
// that defines id 14 as "0.00" gets no date. An xf whose numFmtId doesn't parse is still pushed,
// as false, to keep positions aligned.
std::vector<bool> readDateStyles(const XmlPart& styles) {
    std::vector<bool> out;
    const auto root = styles.root();
    std::map<long long, bool> custom;
    eachChildNamed(childNamed(root, "numFmts"), "numFmt", [&](pugi::xml_node n) {
        long long id = 0;
        if (parseInt(attributeNamed(n, "numFmtId").value(), id))
            custom[id] = dateFormatCode(attributeNamed(n, "formatCode").value());
    });
    eachChildNamed(childNamed(root, "cellXfs"), "xf", [&](pugi::xml_node n) {
        long long id = 0;
        bool date = false;
        if (parseInt(attributeNamed(n, "numFmtId").value(), id)) {
            auto it = custom.find(id);
            date = it != custom.end() ? it->second : builtinDateFormat(id);
        }
        out.push_back(date);
    });
    return out;
}

pugi::xml_node sheetDataOf(const XlsxPackage& package, const XmlPart& sheet) {
    auto data = childNamed(sheet.root(), "sheetData");
    // A worksheet without sheetData is refused, not read as empty.
    if (!data) package.fail({K::NoSheetData, sheet.part});
    return data;
}

int nextRow(const XlsxPackage& package, const XmlPart& sheet, const pugi::xml_node& row, int previous) {
    long long n = previous + 1;
    const auto a = attributeNamed(row, "r");
    // Without r the row follows the previous one, so 5 gives 6; with r it must parse and be
    // greater, so a repeated or backward row fails. Both cases are capped at kMaxRow.
    if ((a && (!parseInt(a.value(), n) || n <= previous)) || n > kMaxRow)
        package.fail({K::RowOrder, sheet.part, a.value(), std::uint64_t(std::max(n, 0LL))});
    return int(n);
}

int nextColumn(const XlsxPackage& package, const XmlPart& sheet, const pugi::xml_node& cell, int row, int previous) {
    const auto a = attributeNamed(cell, "r");
    if (!a) {
        // A cell without an address past kMaxColumn would have no column to take, so it fails as
        // out of order.
        if (previous >= kMaxColumn) package.fail({K::CellOrder, sheet.part, {}, std::uint64_t(row)});
        return previous + 1;
    }
    const auto ref = cellAddress(a.value());
    if (!ref) package.fail({K::CellAddress, sheet.part, a.value(), std::uint64_t(row)});
    if (ref->row != row) package.fail({K::CellOutOfRow, sheet.part, a.value(), std::uint64_t(row)});
    // In row 3, after column 2, "B3" fails as CellOrder and "C4" as CellOutOfRow.
    if (ref->col <= previous) package.fail({K::CellOrder, sheet.part, a.value(), std::uint64_t(row)});
    return ref->col;
}

CellFault readCellValue(const pugi::xml_node& c, const std::vector<std::string>& sharedStrings,
                        const std::vector<bool>& dateStyles, Cell& out) {
    // Resetting first means every early return leaves an empty cell. None with no value means the
    // cell holds nothing; the other results mean it holds a value that can't be read.
    out = Cell{};
    const std::string_view t = attributeNamed(c, "t").value();
    // text().get() gives "" when there is no v child, so *v tests for an empty value.
    const char* v = childNamed(c, "v").text().get();
    if (t == "s") {
        long long k = -1;
        if (!*v) return CellFault::None;
        // With four strings, "3" reads the fourth; "4", "-1" and "3.0" are faults.
        if (!parseInt(v, k) || k < 0 || std::size_t(k) >= sharedStrings.size()) return CellFault::SharedString;
        out.kind = CellKind::Text;
        out.text = sharedStrings[std::size_t(k)];
    } else if (t == "inlineStr") {
        out.kind = CellKind::Text;
        // An inline string keeps its text in an is element, shaped like a shared string item, not
        // in v.
        out.text = itemText(childNamed(c, "is"));
    } else if (t == "str") {
        out.kind = CellKind::Text;
        out.text = decodeCellText(v);
    } else if (t == "b") {
        if (!*v) return CellFault::None;
        out.kind = CellKind::Boolean;
        // Only "1" and "true" are true; any other non-empty value, "0" or "yes" alike, is false.
        out.number = std::string_view(v) == "1" || std::string_view(v) == "true" ? 1 : 0;
    } else if (t == "e") {
        out.kind = CellKind::Error;
        out.text = v;
    } else if (t == "d") {
        // An ISO 8601 date as text.
        DateParts p;
        if (!*v) return CellFault::None;
        // Year, month and day must match at least; a value without a time matches three fields,
        // and the time fields keep the values DateParts starts with. A failed encode is a Date
        // fault as well.
        if (std::sscanf(v, "%4d-%2d-%2dT%2d:%2d:%2d", &p.year, &p.month, &p.day, &p.hour, &p.minute, &p.second) < 3 ||
            !encodeDateTime(p, out.number))
            return CellFault::Date;
        out.kind = CellKind::Number;
        // The date becomes a serial number marked as a date, the same form a numeric cell with a
        // date style takes.
        out.date = true;
    } else {
        if (!*v) return CellFault::None;
        // Any other or missing type is read as a number; text that is not a finite number is a
        // fault, not a zero.
        if (!parseDouble(v, out.number)) return CellFault::Number;
        out.kind = CellKind::Number;
        long long s = 0;
        // A style index that is missing, doesn't parse or lies outside the table leaves the number
        // undated rather than failing.
        out.date = parseInt(attributeNamed(c, "s").value(), s) && s >= 0 && std::size_t(s) < dateStyles.size() &&
                   dateStyles[std::size_t(s)];
    }
    return CellFault::None;
}

}  // namespace excel
