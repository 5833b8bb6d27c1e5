#include "excel/workbook_reader.h"
#include "excel/isolated_child.h"
#include "excel/package_paths.h"
#include "excel/package_xml.h"
#include "excel/package_zip.h"

#include <freexl.h>

#include <bit>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <pugixml.hpp>
#include <set>
#include <system_error>

namespace excel {

namespace {

// A DOM node costs some fifty bytes, so the number of tags of one part is bounded too:
// the largest sheet within the row limit and the 33 columns of an import fits easily.
constexpr std::size_t kMaxTags = 20'000'000;
constexpr std::uint64_t kMaxParts = 10000;
// The compound file signature that every .xls begins with.
constexpr std::uint8_t kCfbMagic[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

[[noreturn]] void fail(const std::string& why) { throw WorkbookError(why); }

std::string rowColumn(int row, int column) { return std::to_string(row) + "-" + std::to_string(column); }

std::size_t utf8Chars(std::string_view s) {
    return std::size_t(
        std::count_if(s.begin(), s.end(), [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) != 0x80; }));
}

// Stores a value found at row, column, keeping the extent and the limits.
class SheetBuilder {
public:
    explicit SheetBuilder(const ReadLimits& l) : limits_(l) {}

    void put(int row, int column, Cell c) {
        if (c.empty()) return;
        if (row > limits_.maxRows)
            fail("на листе больше " + std::to_string(limits_.maxRows) + " строк (строка " + std::to_string(row) + ")");
        if (column > limits_.maxColumns)
            fail("на листе больше " + std::to_string(limits_.maxColumns) + " столбцов (столбец " +
                 std::to_string(column) + ")");
        if ((c.kind == CellKind::Text || c.kind == CellKind::Error) && utf8Chars(c.text) > limits_.maxCellChars)
            fail("в ячейке " + rowColumn(row, column) + " больше " + std::to_string(limits_.maxCellChars) +
                 " символов");
        sheet_.lastRow = std::max(sheet_.lastRow, row);
        sheet_.lastColumn = std::max(sheet_.lastColumn, column);
        if (column > limits_.keepColumns) return;
        // Many cells may name one long shared string: the copies are bounded as a whole.
        textBytes_ += c.text.size();
        if (textBytes_ > limits_.maxUnpackedBytes)
            fail("текст ячеек листа больше " + std::to_string(limits_.maxUnpackedBytes >> 20) + " МБ");
        if (sheet_.rows.size() < std::size_t(row)) sheet_.rows.resize(std::size_t(row));
        auto& r = sheet_.rows[std::size_t(row - 1)];
        if (r.size() < std::size_t(column)) r.resize(std::size_t(column));
        r[std::size_t(column - 1)] = std::move(c);
    }
    // The extent of a sheet whose cells beyond the kept columns were dropped elsewhere.
    void extent(int lastRow, int lastColumn) {
        sheet_.lastRow = std::max(sheet_.lastRow, lastRow);
        sheet_.lastColumn = std::max(sheet_.lastColumn, lastColumn);
    }
    Sheet take() { return std::move(sheet_); }

private:
    const ReadLimits& limits_;
    Sheet sheet_;
    std::uint64_t textBytes_ = 0;
};

// ---- .xlsx -------------------------------------------------------------------------------

std::string lower(std::string s) {
    for (auto& ch : s) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// The package with the reader's limits and messages; a part it is asked for must be there.
class Package {
public:
    Package(std::span<const std::uint8_t> bytes, const ReadLimits& limits)
        : zip_(bytes,
               PackageLimits{.maxParts = kMaxParts,
                             .maxPartBytes = limits.maxUnpackedBytes,
                             .maxTotalBytes = limits.maxUnpackedBytes},
               [mb = limits.maxUnpackedBytes >> 20](const PackageFault& f) { return message(f, mb); }) {}

    bool has(const std::string& name) const { return zip_.has(name); }

    std::string read(const std::string& name) const {
        auto text = zip_.read(name);
        if (!text) fail("в книге нет части " + name);
        return std::move(*text);
    }

private:
    static std::string message(const PackageFault& f, std::uint64_t megabytes) {
        using K = PackageFault::Kind;
        switch (f.kind) {
            case K::NoSource:
                return "архив книги не читается";
            case K::NotZip:
                return "архив книги повреждён (" + f.detail + ")";
            case K::TooManyParts:
                return "архив книги повреждён (число частей)";
            case K::BadEntry:
                return "архив книги повреждён (часть " + f.detail + ")";
            case K::DuplicatePart:
                return "архив книги повреждён (часть " + f.part + " повторяется)";
            case K::TooLarge:
            case K::PartTooLarge:
                return "распакованная книга больше " + std::to_string(megabytes) + " МБ";
            case K::PartUnopened:
                return "архив книги повреждён (" + f.part + " не открывается)";
            case K::PartUnreadable:
                return "архив книги повреждён (" + f.part + ": " + f.detail + ")";
            case K::PartSize:
                break;
        }
        return "архив книги повреждён (размер части " + f.part + ")";
    }

    ZipPackage zip_;
};

struct XmlPart {
    std::string text;
    pugi::xml_document doc;
};

void parseXml(XmlPart& p, const std::string& name) {
    if (std::size_t(std::count(p.text.begin(), p.text.end(), '<')) > kMaxTags)
        fail("часть книги " + name + " слишком велика");
    // Document type declarations are kept as nodes only to be refused: entities are never
    // expanded, internal or external.
    const auto r = p.doc.load_buffer_inplace(p.text.data(), p.text.size(),
                                             pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_doctype);
    if (!r) fail("часть книги " + name + " повреждена (" + r.description() + ")");
    for (auto n : p.doc.children())
        if (n.type() == pugi::node_doctype) fail("часть книги " + name + " содержит объявление DTD");
}

bool parseDouble(std::string_view s, double& v) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}

bool parseInt(std::string_view s, long long& v) {
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// The built-in number formats that show a date or a time.
bool builtinDateFormat(long long id) {
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// A format code shows a date or time when its first section holds d, m, y, h or s outside
// quoted text, escapes and colour or condition brackets.
bool dateFormatCode(std::string_view code) {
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
            case '\\':
            case '_':
            case '*':
                ++i;
                break;
            case ';':
                return false;
            case '[': {
                const auto end = code.find(']', i);
                if (end == std::string_view::npos) return false;
                // Elapsed time ([h], [mm], [ss]) is a time; colours and conditions are not.
                const auto inside = lower(std::string(code.substr(i + 1, end - i - 1)));
                if (!inside.empty() && inside.find_first_not_of("hms") == std::string::npos) return true;
                i = end;
                break;
            }
            default: {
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
    return false;
}

struct Styles {
    std::vector<bool> dateXf;  // by cell style index
};

Styles readStyles(const Package& pkg, const std::string& name) {
    Styles st;
    if (name.empty() || !pkg.has(name)) return st;
    XmlPart p;
    p.text = pkg.read(name);
    parseXml(p, name);
    auto root = childNamed(p.doc, "styleSheet");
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
        st.dateXf.push_back(date);
    });
    return st;
}

std::vector<std::string> readSharedStrings(const Package& pkg, const std::string& name, const ReadLimits& limits) {
    std::vector<std::string> out;
    if (name.empty() || !pkg.has(name)) return out;
    XmlPart p;
    p.text = pkg.read(name);
    parseXml(p, name);
    eachChildNamed(childNamed(p.doc, "sst"), "si", [&](pugi::xml_node si) {
        out.push_back(itemText(si));
        if (utf8Chars(out.back()) > limits.maxCellChars)
            fail("в общей строке " + std::to_string(out.size()) + " больше " + std::to_string(limits.maxCellChars) +
                 " символов");
    });
    return out;
}

struct WorkbookParts {
    std::string sheet, sharedStrings, styles;
    bool date1904 = false;
};

WorkbookParts locateParts(const Package& pkg) {
    WorkbookParts w;
    std::string workbook = "xl/workbook.xml";
    if (pkg.has("_rels/.rels")) {
        XmlPart rels;
        rels.text = pkg.read("_rels/.rels");
        parseXml(rels, "_rels/.rels");
        eachChildNamed(childNamed(rels.doc, "Relationships"), "Relationship", [&](pugi::xml_node r) {
            if (std::string_view(attributeNamed(r, "Type").value()).ends_with("/officeDocument"))
                workbook = resolvePartTarget("", attributeNamed(r, "Target").value());
        });
    }
    if (!pkg.has(workbook)) fail("в книге нет описания листов");
    const std::string base = partFolder(workbook);
    const std::string relsName = relsPartOf(workbook);

    XmlPart wb;
    wb.text = pkg.read(workbook);
    parseXml(wb, workbook);
    auto root = childNamed(wb.doc, "workbook");
    auto pr = childNamed(root, "workbookPr");
    const std::string d1904 = attributeNamed(pr, "date1904").value();
    w.date1904 = d1904 == "1" || d1904 == "true";
    auto first = childNamed(childNamed(root, "sheets"), "sheet");
    if (!first) fail("в книге нет листов");
    const std::string sheetId = attributeNamed(first, "id").value();

    std::map<std::string, std::string> targets;
    if (pkg.has(relsName)) {
        XmlPart rels;
        rels.text = pkg.read(relsName);
        parseXml(rels, relsName);
        eachChildNamed(childNamed(rels.doc, "Relationships"), "Relationship", [&](pugi::xml_node r) {
            const std::string target = resolvePartTarget(base, attributeNamed(r, "Target").value());
            const std::string_view type = attributeNamed(r, "Type").value();
            targets[attributeNamed(r, "Id").value()] = target;
            if (type.ends_with("/sharedStrings")) w.sharedStrings = target;
            if (type.ends_with("/styles")) w.styles = target;
        });
    }
    auto it = targets.find(sheetId);
    w.sheet = it != targets.end() ? it->second : base + "worksheets/sheet1.xml";
    if (w.sharedStrings.empty()) w.sharedStrings = base + "sharedStrings.xml";
    if (w.styles.empty()) w.styles = base + "styles.xml";
    if (!pkg.has(w.sheet)) fail("в книге нет первого листа (" + w.sheet + ")");
    return w;
}

// Days between the 1904 and the 1900 date systems.
constexpr double k1904Offset = 1462;

Cell xlsxCell(pugi::xml_node c, const std::vector<std::string>& strings, const Styles& styles, bool date1904, int row,
              int column) {
    Cell cell;
    const std::string_view t = attributeNamed(c, "t").value();
    const char* v = childNamed(c, "v").text().get();
    const auto bad = [&] { fail("ячейка " + rowColumn(row, column) + " повреждена"); };
    if (t == "s") {
        long long k = -1;
        if (!*v) return cell;
        if (!parseInt(v, k) || k < 0 || std::size_t(k) >= strings.size()) bad();
        cell.kind = CellKind::Text;
        cell.text = strings[std::size_t(k)];
    } else if (t == "inlineStr") {
        cell.kind = CellKind::Text;
        cell.text = itemText(childNamed(c, "is"));
    } else if (t == "str") {
        cell.kind = CellKind::Text;
        cell.text = decodeCellText(v);
    } else if (t == "b") {
        if (!*v) return cell;
        cell.kind = CellKind::Boolean;
        cell.number = std::string_view(v) == "1" || std::string_view(v) == "true" ? 1 : 0;
    } else if (t == "e") {
        cell.kind = CellKind::Error;
        cell.text = v;
    } else if (t == "d") {
        // An ISO 8601 date as text: kept as a date cell.
        DateParts p;
        if (!*v) return cell;
        if (std::sscanf(v, "%4d-%2d-%2dT%2d:%2d:%2d", &p.year, &p.month, &p.day, &p.hour, &p.minute, &p.second) < 3 ||
            !encodeDateTime(p, cell.number))
            bad();
        cell.kind = CellKind::Number;
        cell.date = true;
    } else {
        if (!*v) return cell;
        if (!parseDouble(v, cell.number)) bad();
        cell.kind = CellKind::Number;
        long long s = 0;
        if (parseInt(attributeNamed(c, "s").value(), s) && s >= 0 && std::size_t(s) < styles.dateXf.size() &&
            styles.dateXf[std::size_t(s)]) {
            cell.date = true;
            if (date1904) cell.number += k1904Offset;
        }
    }
    if (cell.kind == CellKind::Text && cell.text.empty()) cell.kind = CellKind::Empty;
    return cell;
}

// ---- .xls --------------------------------------------------------------------------------

struct XlsCloser {
    void operator()(const void* h) const { freexl_close(h); }
};

}  // namespace

const Cell& Sheet::cell(int row, int column) const {
    static const Cell kEmpty;
    if (row < 1 || column < 1 || std::size_t(row) > rows.size()) return kEmpty;
    const auto& r = rows[std::size_t(row - 1)];
    return std::size_t(column) > r.size() ? kEmpty : r[std::size_t(column - 1)];
}

namespace {

long long daysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

const long long kEpoch = daysFromCivil(1899, 12, 30);

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

bool encodeDateTime(const DateParts& p, double& serial) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (p.year < 1 || p.year > 9999 || p.month < 1 || p.month > 12 || p.day < 1) return false;
    if (p.day > kDays[p.month - 1] + (p.month == 2 && leap(p.year) ? 1 : 0)) return false;
    if (p.hour < 0 || p.hour > 23 || p.minute < 0 || p.minute > 59 || p.second < 0 || p.second > 59) return false;
    const double days = double(daysFromCivil(p.year, unsigned(p.month), unsigned(p.day)) - kEpoch);
    const double time = (p.hour * 3600.0 + p.minute * 60.0 + p.second) / 86400.0;
    // Before the epoch the fraction counts forward from the day's start all the same.
    serial = days + time;
    return true;
}

DateParts decodeDateTime(double serial) {
    DateParts p;
    if (!std::isfinite(serial) || std::fabs(serial) > 3e6) return p;
    long long secs = std::llround(serial * 86400.0);
    long long days = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
    long long rest = secs - days * 86400;
    long long z = days + kEpoch + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    p.day = int(doy - (153 * mp + 2) / 5 + 1);
    p.month = int(mp < 10 ? mp + 3 : mp - 9);
    p.year = int(yoe + era * 400 + (p.month <= 2));
    p.hour = int(rest / 3600);
    p.minute = int(rest / 60 % 60);
    p.second = int(rest % 60);
    return p;
}

Sheet readXlsx(std::span<const std::uint8_t> bytes, const ReadLimits& limits) {
    if (bytes.size() > limits.maxUnpackedBytes)
        fail("книга больше " + std::to_string(limits.maxUnpackedBytes >> 20) + " МБ");
    Package pkg(bytes, limits);
    const WorkbookParts parts = locateParts(pkg);
    const auto strings = readSharedStrings(pkg, parts.sharedStrings, limits);
    const Styles styles = readStyles(pkg, parts.styles);

    XmlPart ws;
    ws.text = pkg.read(parts.sheet);
    parseXml(ws, parts.sheet);
    SheetBuilder b(limits);
    int row = 0;
    eachChildNamed(childNamed(childNamed(ws.doc, "worksheet"), "sheetData"), "row", [&](pugi::xml_node r) {
        long long n = 0;
        if (auto a = attributeNamed(r, "r")) {
            if (!parseInt(a.value(), n) || n <= row || n > kMaxRow)
                fail("строка листа повреждена (" + std::string(a.value()) + ")");
            row = int(n);
        } else {
            ++row;
        }
        if (row > kMaxRow) fail("строка листа повреждена");
        int column = 0;
        eachChildNamed(r, "c", [&](pugi::xml_node c) {
            if (auto a = attributeNamed(c, "r")) {
                const auto ref = cellAddress(a.value());
                if (!ref || ref->row != row || ref->col <= column)
                    fail("ячейка листа повреждена (" + std::string(a.value()) + ")");
                column = ref->col;
            } else {
                ++column;
            }
            if (column > kMaxColumn) fail("ячейка листа повреждена");
            b.put(row, column, xlsxCell(c, strings, styles, parts.date1904, row, column));
        });
    });
    return b.take();
}

namespace {

Sheet readXlsHere(const std::filesystem::path& path, const ReadLimits& limits) {
    const void* raw = nullptr;
    const int rc = freexl_open(path.c_str(), &raw);
    std::unique_ptr<const void, XlsCloser> h(raw);
    if (rc != FREEXL_OK) fail("книга .xls повреждена или не поддерживается (код " + std::to_string(rc) + ")");
    unsigned int sheets = 0;
    if (freexl_get_info(raw, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets < 1) fail("в книге нет листов");
    if (freexl_select_active_worksheet(raw, 0) != FREEXL_OK) fail("первый лист книги не читается");
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(raw, &rows, &columns) != FREEXL_OK) fail("первый лист книги не читается");
    SheetBuilder b(limits);
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(raw, r, c, &v) != FREEXL_OK)
                fail("ячейка " + rowColumn(int(r) + 1, int(c) + 1) + " повреждена");
            Cell cell;
            switch (v.type) {
                case FREEXL_CELL_INT:
                    cell.kind = CellKind::Number;
                    cell.number = v.value.int_value;
                    break;
                case FREEXL_CELL_DOUBLE:
                    cell.kind = CellKind::Number;
                    cell.number = v.value.double_value;
                    if (!std::isfinite(cell.number))
                        fail("ячейка " + rowColumn(int(r) + 1, int(c) + 1) + " повреждена");
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    if (v.value.text_value && *v.value.text_value) {
                        cell.kind = CellKind::Text;
                        cell.text = v.value.text_value;
                    }
                    break;
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME: {
                    // The library gives dates as text: "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS", "HH:MM:SS".
                    DateParts p;
                    const char* t = v.value.text_value ? v.value.text_value : "";
                    bool ok;
                    if (v.type == FREEXL_CELL_TIME) {
                        ok = std::sscanf(t, "%2d:%2d:%2d", &p.hour, &p.minute, &p.second) == 3;
                        p.year = 1899, p.month = 12, p.day = 30;
                    } else {
                        ok = std::sscanf(t, "%4d-%2d-%2d %2d:%2d:%2d", &p.year, &p.month, &p.day, &p.hour, &p.minute,
                                         &p.second) >= 3;
                    }
                    if (!ok || !encodeDateTime(p, cell.number))
                        fail("ячейка " + rowColumn(int(r) + 1, int(c) + 1) + " повреждена");
                    cell.kind = CellKind::Number;
                    cell.date = true;
                    break;
                }
                default:
                    break;
            }
            b.put(int(r) + 1, int(c) + 1, std::move(cell));
        }
    }
    return b.take();
}

// The sheet as the child process hands it over: the extent, then every kept cell.
void putU32(std::string& out, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out += char((v >> (8 * k)) & 0xFF);
}

std::string serializeSheet(const Sheet& s) {
    std::string out = "S";
    putU32(out, std::uint32_t(s.lastRow));
    putU32(out, std::uint32_t(s.lastColumn));
    for (std::size_t r = 0; r < s.rows.size(); ++r)
        for (std::size_t c = 0; c < s.rows[r].size(); ++c) {
            const Cell& cell = s.rows[r][c];
            if (cell.empty()) continue;
            putU32(out, std::uint32_t(r + 1));
            putU32(out, std::uint32_t(c + 1));
            out += char(cell.kind);
            out += char(cell.date ? 1 : 0);
            const auto bits = std::bit_cast<std::uint64_t>(cell.number);
            putU32(out, std::uint32_t(bits));
            putU32(out, std::uint32_t(bits >> 32));
            putU32(out, std::uint32_t(cell.text.size()));
            out += cell.text;
        }
    return out;
}

class Unpacker {
public:
    explicit Unpacker(std::string_view b) : b_(b) {}
    bool done() const { return pos_ == b_.size(); }
    std::string_view take(std::size_t n) {
        if (b_.size() - pos_ < n) fail("книга .xls не читается (обмен данными)");
        auto v = b_.substr(pos_, n);
        pos_ += n;
        return v;
    }
    std::uint32_t u32() {
        auto v = take(4);
        std::uint32_t x = 0;
        for (int k = 3; k >= 0; --k) x = (x << 8) | static_cast<unsigned char>(v[std::size_t(k)]);
        return x;
    }

private:
    std::string_view b_;
    std::size_t pos_ = 0;
};

Sheet deserializeSheet(std::string_view bytes, const ReadLimits& limits) {
    Unpacker u(bytes);
    SheetBuilder b(limits);
    const auto lastRow = u.u32(), lastColumn = u.u32();
    if (lastRow > std::uint32_t(kMaxRow) || lastColumn > std::uint32_t(kMaxColumn))
        fail("книга .xls не читается (обмен данными)");
    while (!u.done()) {
        const auto row = u.u32(), column = u.u32();
        if (row < 1 || row > lastRow || column < 1 || column > lastColumn)
            fail("книга .xls не читается (обмен данными)");
        Cell c;
        const auto kind = static_cast<unsigned char>(u.take(1)[0]);
        if (kind > static_cast<unsigned char>(CellKind::Error)) fail("книга .xls не читается (обмен данными)");
        c.kind = static_cast<CellKind>(kind);
        c.date = u.take(1)[0] != 0;
        const std::uint64_t lo = u.u32(), hi = u.u32();
        c.number = std::bit_cast<double>(lo | (hi << 32));
        c.text = std::string(u.take(u.u32()));
        b.put(int(row), int(column), std::move(c));
    }
    b.extent(int(lastRow), int(lastColumn));
    return b.take();
}

// Bound the time and memory a damaged .xls may keep the library busy with.
constexpr unsigned kXlsSeconds = 120;
constexpr unsigned kXlsCpuSeconds = 60;
constexpr std::uint64_t kXlsMemoryBase = 256ull << 20;
constexpr std::uint64_t kXlsMemoryPerByte = 8;

}  // namespace

// The library has read outside its buffers on damaged files (under a sanitizer, a stack
// buffer underflow), so it runs in a child process of its own with limits: a crash, a
// sanitizer's report, a hang or a runaway allocation there is a refused workbook, never a
// crash of the program.
Sheet readXls(const std::filesystem::path& path, const ReadLimits& limits) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) fail("файл не открывается");
    if (size > limits.maxUnpackedBytes) fail("книга больше " + std::to_string(limits.maxUnpackedBytes >> 20) + " МБ");
    {
        std::ifstream f(path, std::ios::binary);
        std::uint8_t head[8] = {};
        f.read(reinterpret_cast<char*>(head), sizeof head);
        if (f.gcount() != 8 || !std::equal(kCfbMagic, kCfbMagic + 8, head)) fail("файл не является книгой .xls");
    }
    ChildLimits child;
    child.wallSeconds = kXlsSeconds;
    child.cpuSeconds = kXlsCpuSeconds;
    // The library keeps the whole file and its cells; the kept cells come back as text
    // bounded by the limits, their count by the rows and columns an .xls can hold.
    child.memoryBytes = kXlsMemoryBase + kXlsMemoryPerByte * limits.maxUnpackedBytes;
    child.maxResultBytes = limits.maxUnpackedBytes + (std::uint64_t(1) << 30);
    const ChildResult r = runIsolated(
        [&]() -> std::string {
            try {
                return serializeSheet(readXlsHere(path, limits));
            } catch (const WorkbookError& e) {
                return std::string("E") + e.what();
            } catch (const std::bad_alloc&) {
                return "Eкнига .xls слишком велика для чтения";
            } catch (const std::exception&) {
                return "Eкнига .xls не читается";
            }
        },
        child);
    if (r.end == ChildEnd::TooLarge) fail("книга .xls слишком велика");
    if (r.end != ChildEnd::Finished || r.output.empty()) fail("книга .xls повреждена: её чтение прервано");
    if (r.output[0] == 'E') fail(r.output.substr(1));
    if (r.output[0] != 'S') fail("книга .xls не читается (обмен данными)");
    return deserializeSheet(std::string_view(r.output).substr(1), limits);
}

Sheet readWorkbook(const std::filesystem::path& path, const ReadLimits& limits) {
    // A FIFO, a device or a folder is refused without being opened (a FIFO would block).
    std::error_code sec;
    const auto st = std::filesystem::status(path, sec);
    if (!sec && std::filesystem::exists(st) && !std::filesystem::is_regular_file(st))
        fail("файл не является книгой Excel: это не обычный файл");
    std::ifstream f(path, std::ios::binary);
    if (!f) fail("файл не открывается");
    std::uint8_t head[8] = {};
    f.read(reinterpret_cast<char*>(head), sizeof head);
    const auto got = f.gcount();
    static const std::uint8_t kZip[4] = {'P', 'K', 3, 4};
    if (got == 8 && std::equal(kCfbMagic, kCfbMagic + 8, head)) {
        f.close();
        return readXls(path, limits);
    }
    if (got < 4 || !std::equal(kZip, kZip + 4, head)) fail("файл не является книгой Excel (.xlsx или .xls)");
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) fail("файл не открывается");
    if (size > limits.maxUnpackedBytes) fail("книга больше " + std::to_string(limits.maxUnpackedBytes >> 20) + " МБ");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    f.seekg(0);
    if (!f.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) fail("файл не читается");
    return readXlsx(bytes, limits);
}

std::string cellText(const Cell& c) {
    switch (c.kind) {
        case CellKind::Empty:
            return "";
        case CellKind::Text:
        case CellKind::Error:
            return c.text;
        case CellKind::Boolean:
            return c.number != 0 ? "ИСТИНА" : "ЛОЖЬ";
        case CellKind::Number:
            break;
    }
    if (c.date) {
        const DateParts p = decodeDateTime(c.number);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%02d.%02d.%02d.%02d.%04d", p.hour, p.minute, p.day, p.month, p.year);
        return buf;
    }
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, c.number);
    return std::string(buf, r.ptr);
}

}  // namespace excel
