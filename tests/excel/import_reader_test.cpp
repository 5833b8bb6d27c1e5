// The workbook readers: what they read from .xlsx and .xls, and what they refuse.
#include <fstream>

#include "excel/workbook_reader.h"
#include "import_test_util.h"
#include "model/files.h"

using namespace excel;
using importtest::fixture;
using importtest::TempDir;

namespace {

// Runs readWorkbook and returns the WorkbookError message, or an empty string when the read
// succeeds. Any other exception type escapes and fails the test, so an empty result means the file
// passed the given limits.
std::string refusal(const std::filesystem::path& p, const ReadLimits& limits = {}) {
    try {
        readWorkbook(p, limits);
    } catch (const WorkbookError& e) {
        return e.what();
    }
    return "";
}

// Writes the bytes in binary mode so that cut or flipped packages reach the disk unchanged. The
// temporary stream is flushed and closed at the end of the statement, before the next read opens
// the file.
void writeFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

}  // namespace

// The writer puts a header row first, read back as "Заголовок 1", and the single data row ends up
// at sheet row 3. Column 5 is missing from the row, while column 6 still sets lastColumn to 6.
TEST(WorkbookReader, XlsxOfTheWriterGivesStringsNumbersBooleansAndDates) {
    TempDir d;
    const auto path = d.path / "a.xlsx";
    wb::writeXlsx(
        path, {{{1, std::string("текст")}, {2, 12.5}, {3, wb::Date{40739.5}}, {4, true}, {6, std::string("x")}}}, 2);
    const Sheet s = readWorkbook(path);
    EXPECT_EQ(s.lastRow, 3);
    EXPECT_EQ(s.lastColumn, 6);
    EXPECT_EQ(s.cell(1, 1).text, "Заголовок 1");
    EXPECT_EQ(s.cell(3, 1).kind, CellKind::Text);
    EXPECT_EQ(s.cell(3, 1).text, "текст");
    EXPECT_EQ(s.cell(3, 2).kind, CellKind::Number);
    EXPECT_EQ(s.cell(3, 2).number, 12.5);
    // The date flag sits beside the number rather than replacing it: 12.5 stays unflagged, while
    // the Date value keeps its serial 40739.5 and gains the flag.
    EXPECT_FALSE(s.cell(3, 2).date);
    EXPECT_TRUE(s.cell(3, 3).date);
    EXPECT_EQ(s.cell(3, 3).number, 40739.5);
    EXPECT_EQ(s.cell(3, 4).kind, CellKind::Boolean);
    // A column skipped inside the row and a position far beyond the extent both read as empty
    // cells instead of failing.
    EXPECT_TRUE(s.cell(3, 5).empty());
    EXPECT_TRUE(s.cell(99, 99).empty());
    // cellText renders a date as hour.minute.day.month.year. Serial 40739 is 15 July 2011 and the
    // .5 adds half a day, which gives 12.00.
    EXPECT_EQ(cellText(s.cell(3, 3)), "12.00.15.07.2011");
}

TEST(WorkbookReader, HandMadePartsTheWriterNeverProduces) {
    // Inline and rich strings, formula strings, errors, cells and rows without references,
    // prefixed element names, custom date formats, dates as text, the 1904 date system.
    const std::string styles =
        "<numFmts><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\\ hh:mm\"/>"
        "<numFmt numFmtId=\"165\" formatCode=\"[Red]0.00;&quot;day&quot;0\"/></numFmts>"
        "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/><xf numFmtId=\"14\"/>"
        "<xf numFmtId=\"2\"/><xf numFmtId=\"47\"/></cellXfs>";
    // The second shared string is built from runs joined as "со" + "ставная". Its rPh phonetic run
    // must be dropped, or the text would end in "x". Index 0, "общая", is the one H2 names.
    const std::string sst = "<si><t>общая</t></si><si><r><t>со</t></r><r><t>ставная</t></r><rPh><t>x</t></rPh></si>";
    // Row 2 has no r attribute, so it follows row 1. Its cells without r take the next column in
    // turn, and G2, H2 and J2 place themselves by their own references.
    const std::string data =
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> строка </t></is></c>"
        "<c t=\"inlineStr\"><is><r><t>бо</t></r><r><t>лд</t></r></is></c><c t=\"s\"><v>1</v></c>"
        "<c t=\"str\"><f>A1</f><v>формула</v></c><c t=\"e\"><v>#N/A</v></c><c t=\"b\"><v>0</v></c></row>"
        "<row><c s=\"1\"><v>100.25</v></c><c s=\"2\"><v>3</v></c><c s=\"3\"><v>1</v></c><c s=\"4\"><v>7</v></c>"
        "<c s=\"5\"><v>0.5</v></c><c r=\"G2\" t=\"d\"><v>2011-07-15T12:00:00</v></c>"
        "<c r=\"H2\" t=\"s\"><v>0</v></c><c r=\"J2\" s=\"1\"/></row>";
    // minimalPackage assembles the part map from the sheet data, styles, shared strings and
    // workbookPr. date1904="1" switches the whole workbook to the 1904 date system.
    auto parts = wb::minimalPackage(data, styles, sst, "<workbookPr date1904=\"1\"/>");
    // Some producers prefix the main namespace.
    std::string& sheet = parts["xl/worksheets/sheet1.xml"];
    // Adds an x: prefix, bound to namespace "m", to the four worksheet and sheetData tags. Each
    // find must succeed, because std::string::replace throws out_of_range at npos.
    for (auto [from, to] : {std::pair<std::string, std::string>{"<worksheet ", "<x:worksheet xmlns:x=\"m\" "},
                            {"</worksheet>", "</x:worksheet>"},
                            {"<sheetData>", "<x:sheetData>"},
                            {"</sheetData>", "</x:sheetData>"}})
        sheet.replace(sheet.find(from), from.size(), to);
    TempDir d;
    wb::writeZip(d.path / "h.xlsx", parts);
    const Sheet s = readWorkbook(d.path / "h.xlsx");
    // xml:space="preserve" keeps the spaces around the inline text.
    EXPECT_EQ(s.cell(1, 1).text, " строка ");
    EXPECT_EQ(s.cell(1, 2).text, "болд");
    EXPECT_EQ(s.cell(1, 3).text, "составная");
    EXPECT_EQ(s.cell(1, 4).text, "формула");
    // #N/A stays an Error cell, and a boolean false reads as the number 0.
    EXPECT_EQ(s.cell(1, 5).kind, CellKind::Error);
    EXPECT_EQ(s.cell(1, 6).kind, CellKind::Boolean);
    EXPECT_EQ(s.cell(1, 6).number, 0);
    // Style indexes map to formats: s=1 is custom 164, a date-time pattern; s=2 is 165, whose
    // sections hold only a colour and quoted text, so 3 stays a number; s=3 is built-in 14 and s=5
    // is built-in 47, both dates; s=4 is built-in 2, a plain number. Date-styled serials gain the
    // 1904 offset of 1462 days, so 100.25 reads as 1562.25. The ISO text at G2 names its calendar
    // day directly, so 2011-07-15T12:00:00 becomes 40739.5 with no offset.
    const struct {
        int column;
        bool date;
        double value;
    } cells[] = {{1, true, 100.25 + 1462}, {2, false, 3},     {3, true, 1 + 1462}, {4, false, 7},
                 {5, true, 0.5 + 1462},    {7, true, 40739.5}};  // a text date names its day
    for (const auto& c : cells) {
        EXPECT_EQ(s.cell(2, c.column).date, c.date) << c.column;
        EXPECT_EQ(s.cell(2, c.column).number, c.value) << c.column;
    }
    EXPECT_EQ(s.cell(2, 8).text, "общая");
    // A styled cell without a value is not used.
    EXPECT_EQ(s.lastColumn, 8);
    EXPECT_EQ(s.lastRow, 2);
}

// A DOCTYPE that declares an external entity is inserted before the root element. The reader must
// refuse the package with a message that mentions DTD, whatever the entity refers to.
TEST(WorkbookReader, RefusesDocumentTypesAndEntities) {
    TempDir d;
    auto parts = wb::minimalPackage("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&e;</t></is></c></row>");
    std::string& sheet = parts["xl/worksheets/sheet1.xml"];
    sheet.insert(sheet.find("<worksheet"), "<!DOCTYPE w [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>");
    wb::writeZip(d.path / "dtd.xlsx", parts);
    EXPECT_NE(refusal(d.path / "dtd.xlsx").find("DTD"), std::string::npos);
}

TEST(WorkbookReader, RefusesWhatExceedsTheLimits) {
    TempDir d;
    const auto path = d.path / "big.xlsx";
    // Each of the five rows has a number in column 1 and a 20-character string in column 6, so the
    // widest cell is 20 characters.
    std::vector<wb::Row> rows(5, wb::Row{{1, 1.0}, {6, std::string(20, 'a')}});
    wb::writeXlsx(path, rows, 6);
    struct Case {
        const char* name;
        ReadLimits limits;
        const char* says;
    };
    const Case cases[] = {
        {"rows", {.maxRows = 6}, "больше 6 строк"},
        {"columns", {.maxColumns = 5}, "больше 5 столбцов"},
        {"cell", {.maxCellChars = 19}, "больше 19 символов"},
    };
    for (const auto& c : cases) EXPECT_NE(refusal(path, c.limits).find(c.says), std::string::npos) << c.name;
    // Limits equal to the workbook's own size let it through, so each limit is inclusive. The rows
    // include the header, which takes the sheet to row 7: a limit of 6 refuses and 7 passes.
    EXPECT_EQ(refusal(path, {.maxRows = 7, .maxColumns = 6, .maxCellChars = 20}), "");
    // A package that packs small and unpacks large.
    const auto bomb = d.path / "bomb.xlsx";
    wb::writeXlsx(bomb, std::vector<wb::Row>(3000, wb::Row{{1, 1.0}, {2, 2.0}}), 2);
    // The file on disk must stay below the limit used next. This way the refusal can only come
    // from the unpacked size.
    ASSERT_LT(std::filesystem::file_size(bomb), 100000u);
    EXPECT_NE(refusal(bomb, {.maxUnpackedBytes = 100000}).find("распакованная книга больше"), std::string::npos);
    // One long shared string named by many cells: the copies count.
    const auto copies = d.path / "copies.xlsx";
    // A hundred cells all name one 1000-character shared string. The string table stays small, but
    // the cell text of the sheet adds up to 100000 characters, above the 60000 limit.
    wb::writeXlsx(copies, std::vector<wb::Row>(100, wb::Row{{1, std::string(1000, 'c')}}), 1);
    EXPECT_NE(refusal(copies, {.maxUnpackedBytes = 60000}).find("текст ячеек листа больше"), std::string::npos);
    // Columns beyond those kept still count for the extent.
    const Sheet s = readWorkbook(path, {.keepColumns = 2});
    EXPECT_EQ(s.lastColumn, 6);
    EXPECT_TRUE(s.cell(3, 6).empty());
    // The legacy .xls reader obeys maxUnpackedBytes as well, and its message contains "книга
    // больше".
    EXPECT_NE(refusal(fixture("one_measurement.xls"), {.maxUnpackedBytes = 1000}).find("книга больше"),
              std::string::npos);
}

TEST(WorkbookReader, DamagedFilesGiveAMessageNeverACrash) {
    TempDir d;
    const auto good = d.path / "good.xlsx";
    wb::writeXlsx(good, {wb::oneRow()}, 29);
    const auto bytes = model::readWholeFile(good);
    const std::string all(bytes.begin(), bytes.end());
    const auto cut = d.path / "cut.xlsx";
    // Every prefix in steps of 61 bytes, starting from an empty file, must be refused with a
    // message. n never reaches the full size, so the complete file is never written here.
    for (std::size_t n = 0; n < all.size(); n += 61) {
        writeFile(cut, all.substr(0, n));
        EXPECT_NE(refusal(cut), "") << n;
    }
    // A flipped byte inside compressed data fails its checksum.
    std::string flipped = all;
    flipped[all.size() / 3] = char(flipped[all.size() / 3] ^ 0x55);
    // Both a successful read and a WorkbookError are accepted here. Only a crash or any other
    // exception type fails the test.
    writeFile(cut, flipped);
    try {
        readWorkbook(cut);
    } catch (const WorkbookError&) {
    }
    const auto xls = model::readWholeFile(fixture("one_measurement.xls"));
    // Prefixes of the .xls fixture in steps of 257 bytes, the first one empty. As above, a read
    // may succeed or throw WorkbookError.
    for (std::size_t n = 0; n < xls.size(); n += 257) {
        writeFile(cut, std::string(xls.begin(), xls.begin() + std::ptrdiff_t(n)));
        try {
            readWorkbook(cut);
        } catch (const WorkbookError&) {
        }
    }
    // Bytes that match neither format get the format message. A path that does not exist gets the
    // open failure instead.
    writeFile(cut, "just text, not a workbook");
    EXPECT_EQ(refusal(cut), "файл не является книгой Excel (.xlsx или .xls)");
    EXPECT_EQ(refusal(d.path / "missing.xlsx"), "файл не открывается");
}

TEST(WorkbookReader, LegacyXlsGivesTextsNumbersAndDates) {
    const Sheet s = readWorkbook(fixture("one_measurement.xls"));
    EXPECT_EQ(s.lastRow, 6);
    EXPECT_EQ(s.lastColumn, 29);
    EXPECT_EQ(s.cell(3, 1).text, "14.30.15.07.2011");
    EXPECT_EQ(s.cell(3, 3).text, "2хАС/300/39");
    EXPECT_EQ(s.cell(3, 5).number, 300);
    EXPECT_TRUE(s.cell(4, 1).date);
    EXPECT_NEAR(s.cell(4, 1).number, 40740 + (9 * 60 + 15) / 1440.0, 1e-9);
    EXPECT_EQ(s.cell(4, 5).text, "250,5");
    EXPECT_TRUE(s.cell(5, 1).empty());
}

TEST(WorkbookReader, DatesEncodeOnlyRealCalendarDays) {
    double v = 0;
    EXPECT_TRUE(encodeDateTime({2011, 7, 15, 14, 30, 0}, v));
    EXPECT_DOUBLE_EQ(v, 40739 + 14.5 / 24);
    EXPECT_TRUE(encodeDateTime({2012, 2, 29, 0, 0, 0}, v));
    for (DateParts bad : {DateParts{2011, 2, 29}, DateParts{2011, 13, 1}, DateParts{2011, 4, 31},
                          DateParts{2011, 1, 1, 24}, DateParts{2011, 1, 1, 0, 60}, DateParts{0, 1, 1}})
        EXPECT_FALSE(encodeDateTime(bad, v)) << bad.year << "-" << bad.month << "-" << bad.day;
    const DateParts p = decodeDateTime(40739 + 14.5 / 24);
    EXPECT_EQ(p.year * 10000 + p.month * 100 + p.day, 20110715);
    EXPECT_EQ(p.hour * 100 + p.minute, 1430);
}
