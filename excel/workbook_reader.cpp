/*
 * Reads the first sheet of an Excel workbook into a Sheet of cells, either .xlsx or legacy .xls,
 * chosen by the file's first bytes. Every cell passes through SheetBuilder, which enforces the
 * ReadLimits on rows, columns, text length and total text, records the sheet's extent and stores
 * only cells within the kept columns. The .xlsx path unpacks the archive with XlsxPackage and
 * walks the sheet XML. The .xls path runs the freexl library in an isolated child process, which
 * serializes its Sheet into a byte string; the parent decodes that string and checks it again
 * through a fresh SheetBuilder. Failures throw WorkbookError with a message for the user.
 */
#include "excel/workbook_reader.h"
#include "excel/isolated_child.h"
#include "excel/xlsx_package.h"

#include <freexl.h>

#include <bit>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <new>
#include <system_error>

namespace excel {

namespace {

// Upper bound on the archive entries that XlsxPackage accepts.
constexpr std::uint64_t kMaxParts = 10000;
// The compound file signature that every .xls begins with.
constexpr std::uint8_t kCfbMagic[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Marked noreturn, so callers can use it in branches that must not fall through.
[[noreturn]] void fail(const std::string& why) { throw WorkbookError(why); }

// Cell position as shown in messages: (3, 5) gives "3-5".
std::string rowColumn(int row, int column) { return std::to_string(row) + "-" + std::to_string(column); }

// Stores a value found at row, column, keeping the extent and the limits.
class SheetBuilder {
public:
    // Keeps a reference to the limits, so they must outlive the builder.
    explicit SheetBuilder(const ReadLimits& l) : limits_(l) {}

    // Empty cells are ignored without any check. The limits are checked and the extent grown
    // before the kept-columns test. A cell in a dropped column therefore still fails on the size
    // limits and still widens lastColumn, though it is not stored. Text and error cells are
    // measured in UTF-8 characters, not bytes.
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
        // Cells past keepColumns stop here: they count in the extent but not in the stored rows or
        // in the text total.
        if (column > limits_.keepColumns) return;
        // Many cells may name one long shared string: the copies are bounded as a whole.
        textBytes_ += c.text.size();
        // The total is in bytes and is reported in whole megabytes: a 64 MiB limit (67108864 >>
        // 20) prints 64.
        if (textBytes_ > limits_.maxUnpackedBytes)
            fail("текст ячеек листа больше " + std::to_string(limits_.maxUnpackedBytes >> 20) + " МБ");
        // Rows and cells grow on demand and are 1-based. A cell at (3, 2) makes rows hold three
        // rows and the third row two cells; the gaps are default Cells.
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
    // Moves the sheet out; call it once, after the last put or extent.
    Sheet take() { return std::move(sheet_); }

private:
    const ReadLimits& limits_;
    Sheet sheet_;
    // Running byte total of text over the stored cells, the bound the comment in put refers to.
    std::uint64_t textBytes_ = 0;
};

// ---- .xlsx -------------------------------------------------------------------------------

std::string packageMessage(const PackageFault& f, std::uint64_t megabytes) {
    using K = PackageFault::Kind;
    // The fault's detail in parentheses, or nothing when the fault carries none.
    const auto address = [&] { return f.detail.empty() ? std::string() : " (" + f.detail + ")"; };
    // Maps each package fault to a user message; megabytes is the unpacked limit already shifted
    // to MB.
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
        // Both faults share one message, since readXlsx gives the part limit and the total limit
        // the same value.
        case K::PartTooLarge:
            return "распакованная книга больше " + std::to_string(megabytes) + " МБ";
        case K::PartUnopened:
            return "архив книги повреждён (" + f.part + " не открывается)";
        case K::PartUnreadable:
            return "архив книги повреждён (" + f.part + ": " + f.detail + ")";
        case K::PartSize:
            return "архив книги повреждён (размер части " + f.part + ")";
        case K::PartMissing:
            return "в книге нет части " + f.part;
        case K::PartTooManyElements:
            return "часть книги " + f.part + " слишком велика";
        case K::PartMalformed:
            return "часть книги " + f.part + " повреждена (" + f.detail + ")";
        case K::PartEmpty:
            return "часть книги " + f.part + " повреждена (она пуста)";
        case K::PartDocType:
            return "часть книги " + f.part + " содержит объявление DTD";
        case K::NoWorkbook:
            return "в книге нет описания листов";
        case K::NoSheets:
            return "в книге нет листов";
        case K::NotAWorksheet:
            return "первый лист книги не является листом с ячейками";
        case K::SheetMissing:
            return "в книге нет первого листа (" + f.part + ")";
        case K::NoSheetData:
            return "часть книги " + f.part + " повреждена (нет данных листа)";
        case K::SharedStringTooLong:
            return "в общей строке " + std::to_string(f.position) + " больше " + std::to_string(f.limit) + " символов";
        case K::RowOrder:
            return "строка листа повреждена" + address();
        case K::CellAddress:
        // Cell faults leave the switch and get the generic cell message below, with the detail
        // appended when there is one.
        case K::CellOutOfRow:
        case K::CellOrder:
            break;
    }
    return "ячейка листа повреждена" + address();
}

// Days between the 1904 and the 1900 date systems.
constexpr double k1904Offset = 1462;

// ---- .xls --------------------------------------------------------------------------------

struct XlsCloser {
    // Deleter for the freexl handle; unique_ptr calls it only for a non-null handle.
    void operator()(const void* h) const { freexl_close(h); }
};

}  // namespace

// 1-based lookup. Any position outside the stored rows returns a reference to one shared static
// empty cell, so callers need no bounds checks. This includes columns dropped by keepColumns and
// cells never written.
const Cell& Sheet::cell(int row, int column) const {
    static const Cell kEmpty;
    if (row < 1 || column < 1 || std::size_t(row) > rows.size()) return kEmpty;
    const auto& r = rows[std::size_t(row - 1)];
    return std::size_t(column) > r.size() ? kEmpty : r[std::size_t(column - 1)];
}

Sheet readXlsx(std::span<const std::uint8_t> bytes, const ReadLimits& limits) {
    // The archive size is checked before unpacking. Each part and the whole unpacked size are then
    // bounded by the same maxUnpackedBytes, and faults are worded by packageMessage with that
    // limit in MB.
    if (bytes.size() > limits.maxUnpackedBytes)
        fail("книга больше " + std::to_string(limits.maxUnpackedBytes >> 20) + " МБ");
    const XlsxPackage pkg(
        bytes,
        PackageLimits{
            .maxParts = kMaxParts, .maxPartBytes = limits.maxUnpackedBytes, .maxTotalBytes = limits.maxUnpackedBytes},
        [mb = limits.maxUnpackedBytes >> 20](const PackageFault& f) { return packageMessage(f, mb); });
    WorkbookParts parts;
    // Only the first sheet is located and read.
    locateParts(pkg, SheetChoice::First, parts);
    std::vector<std::string> strings;
    // The shared strings part is optional, and each string in it is held to maxCellChars.
    if (!parts.sharedStrings.empty()) strings = readSharedStrings(pkg, parts.sharedStrings, limits.maxCellChars);
    std::vector<bool> dateStyles;
    // Without a styles part, dateStyles stays empty when it reaches readCellValue.
    if (!parts.styles.empty()) {
        XmlPart styles;
        pkg.load(styles, parts.styles);
        dateStyles = readDateStyles(styles);
    }

    XmlPart ws;
    pkg.load(ws, parts.sheet);
    SheetBuilder b(limits);
    eachCell(
        pkg, ws, sheetDataOf(pkg, ws), [](const pugi::xml_node&, int) {},
        [&](const pugi::xml_node& c, int row, int column) {
            Cell cell;
            // Any fault reported by readCellValue refuses the whole workbook, not just the cell.
            if (readCellValue(c, strings, dateStyles, cell) != CellFault::None)
                fail("ячейка " + rowColumn(row, column) + " повреждена");
            // Empty text becomes Empty, so SheetBuilder skips it and it does not widen the extent.
            if (cell.kind == CellKind::Text && cell.text.empty()) cell.kind = CellKind::Empty;
            // A date written as text names its day whatever the date system.
            if (cell.date && parts.date1904 && std::string_view(attributeNamed(c, "t").value()) != "d")
                cell.number += k1904Offset;
            b.put(row, column, std::move(cell));
        });
    return b.take();
}

namespace {

// Runs only inside the child process. Opens the file by path and reads the first sheet cell by
// cell over the dimensions freexl reports, 0-based there and 1-based in the Sheet.
Sheet readXlsHere(const std::filesystem::path& path, const ReadLimits& limits) {
    const void* raw = nullptr;
    const int rc = freexl_open(path.c_str(), &raw);
    // The handle is owned before rc is checked, so once freexl has set it, every exit path closes
    // it.
    std::unique_ptr<const void, XlsCloser> h(raw);
    if (rc != FREEXL_OK) fail("книга .xls повреждена или не поддерживается (код " + std::to_string(rc) + ")");
    unsigned int sheets = 0;
    // A sheet count of zero is refused like a failed query.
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
                    // Null or empty text leaves the cell Empty, so put skips it.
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
                    // A null text becomes "" and then fails the parse below.
                    const char* t = v.value.text_value ? v.value.text_value : "";
                    bool ok;
                    if (v.type == FREEXL_CELL_TIME) {
                        // Only the clock is parsed for a time; its date part is fixed at
                        // 1899-12-30 before encoding.
                        ok = std::sscanf(t, "%2d:%2d:%2d", &p.hour, &p.minute, &p.second) == 3;
                        p.year = 1899, p.month = 12, p.day = 30;
                    } else {
                        // The three date fields must parse; the time fields are optional and
                        // otherwise keep DateParts' defaults.
                        ok = std::sscanf(t, "%4d-%2d-%2d %2d:%2d:%2d", &p.year, &p.month, &p.day, &p.hour, &p.minute,
                                         &p.second) >= 3;
                    }
                    // Unparsable text, or a value encodeDateTime refuses, rejects the workbook.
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
    // Little-endian: 0x01020304 appends the bytes 04 03 02 01.
    for (int k = 0; k < 4; ++k) out += char((v >> (8 * k)) & 0xFF);
}

// Layout: 'S', lastRow, lastColumn, then for each nonempty stored cell its 1-based row and column,
// one kind byte, one date byte, the double's bits as low and high words, the text length and the
// text bytes. All integers go through putU32, so each cell adds 22 bytes plus its text.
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
            // The kind travels as one byte; deserializeSheet refuses any value above Error.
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

// Reads the child's bytes front to back. Every read is bounds-checked, so truncated output throws
// instead of reading past the end.
class Unpacker {
public:
    explicit Unpacker(std::string_view b) : b_(b) {}
    bool done() const { return pos_ == b_.size(); }
    std::string_view take(std::size_t n) {
        // Written as remaining < n, so no sum of pos_ and n can overflow.
        if (b_.size() - pos_ < n) fail("книга .xls не читается (обмен данными)");
        auto v = b_.substr(pos_, n);
        pos_ += n;
        return v;
    }
    std::uint32_t u32() {
        auto v = take(4);
        std::uint32_t x = 0;
        // Inverse of putU32: byte 3 goes in first, so 04 03 02 01 reads back as 0x01020304.
        for (int k = 3; k >= 0; --k) x = (x << 8) | static_cast<unsigned char>(v[std::size_t(k)]);
        return x;
    }

private:
    std::string_view b_;
    std::size_t pos_ = 0;
};

// The child's output is checked like file data. The extent must fit kMaxRow and kMaxColumn, every
// cell must lie within it and have a known kind, and each cell goes through put again, so the
// limits hold in the parent too.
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
    // Restores the extent of columns beyond keepColumns, whose cells the child never sent.
    b.extent(int(lastRow), int(lastColumn));
    return b.take();
}

// Bound the time and memory a damaged .xls may keep the library busy with.
constexpr unsigned kXlsSeconds = 120;
constexpr unsigned kXlsCpuSeconds = 60;
// Memory is the base plus 8 per byte of the limit: with a 64 MiB limit, 256 + 512 gives 768 MiB.
constexpr std::uint64_t kXlsMemoryBase = 256ull << 20;
constexpr std::uint64_t kXlsMemoryPerByte = 8;

}  // namespace

// The library has read outside its buffers on damaged files (under a sanitizer, a stack
// buffer underflow), so it runs in a child process of its own with limits: a crash, a
// sanitizer's report, a hang or a runaway allocation there is a refused workbook, never a
// crash of the program.
Sheet readXls(const std::filesystem::path& path, const ReadLimits& limits) {
    // The size is checked before any child is started.
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) fail("файл не открывается");
    if (size > limits.maxUnpackedBytes) fail("книга больше " + std::to_string(limits.maxUnpackedBytes >> 20) + " МБ");
    {
        std::ifstream f(path, std::ios::binary);
        std::uint8_t head[8] = {};
        f.read(reinterpret_cast<char*>(head), sizeof head);
        // The signature is checked again here, so no file without it reaches freexl.
        if (f.gcount() != 8 || !std::equal(kCfbMagic, kCfbMagic + 8, head)) fail("файл не является книгой .xls");
    }
    ChildLimits child;
    child.wallSeconds = kXlsSeconds;
    child.cpuSeconds = kXlsCpuSeconds;
    // The library keeps the whole file and its cells; the kept cells come back as text
    // bounded by the limits, their count by the rows and columns an .xls can hold.
    child.memoryBytes = kXlsMemoryBase + kXlsMemoryPerByte * limits.maxUnpackedBytes;
    // The result may hold the text limit plus 1 GiB for the 22 fixed bytes that each serialized
    // cell adds.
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
    // Any end other than Finished, or an empty output, is reported as an interrupted read.
    if (r.end != ChildEnd::Finished || r.output.empty()) fail("книга .xls повреждена: её чтение прервано");
    // The child's own message is passed on unchanged.
    if (r.output[0] == 'E') fail(r.output.substr(1));
    if (r.output[0] != 'S') fail("книга .xls не читается (обмен данными)");
    return deserializeSheet(std::string_view(r.output).substr(1), limits);
}

// Chooses the format by signature: the 8-byte CFB one goes to readXls, "PK\3\4" to readXlsx, and
// anything else is refused.
Sheet readWorkbook(const std::filesystem::path& path, const ReadLimits& limits) {
    // A FIFO, a device or a folder is refused without being opened (a FIFO would block).
    std::error_code sec;
    const auto st = std::filesystem::status(path, sec);
    // A status error falls through here; opening the file below then reports it.
    if (!sec && std::filesystem::exists(st) && !std::filesystem::is_regular_file(st))
        fail("файл не является книгой Excel: это не обычный файл");
    std::ifstream f(path, std::ios::binary);
    if (!f) fail("файл не открывается");
    std::uint8_t head[8] = {};
    f.read(reinterpret_cast<char*>(head), sizeof head);
    const auto got = f.gcount();
    static const std::uint8_t kZip[4] = {'P', 'K', 3, 4};
    if (got == 8 && std::equal(kCfbMagic, kCfbMagic + 8, head)) {
        // Closed before readXls reopens the file by path.
        f.close();
        return readXls(path, limits);
    }
    if (got < 4 || !std::equal(kZip, kZip + 4, head)) fail("файл не является книгой Excel (.xlsx или .xls)");
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) fail("файл не открывается");
    if (size > limits.maxUnpackedBytes) fail("книга больше " + std::to_string(limits.maxUnpackedBytes >> 20) + " МБ");
    // The whole archive is read into memory, bounded by the size check above.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    f.seekg(0);
    if (!f.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) fail("файл не читается");
    return readXlsx(bytes, limits);
}

// A cell as display text. Booleans become the spreadsheet's Russian words for true and false.
// Numbers use to_chars' shortest round-trip form: 0.5 gives "0.5", 3.0 gives "3".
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
        // Dates print hour, minute, day, month and four-digit year, with two-digit fields
        // separated by dots.
        std::snprintf(buf, sizeof buf, "%02d.%02d.%02d.%02d.%04d", p.hour, p.minute, p.day, p.month, p.year);
        return buf;
    }
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, c.number);
    return std::string(buf, r.ptr);
}

}  // namespace excel
