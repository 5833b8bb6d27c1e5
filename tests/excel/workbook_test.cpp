/*
 * Tests the Workbook editor against the shipped line and summary templates and against packages
 * built from parts: cell addresses, numbers from typed text, value and formula round trips, the
 * cell kinds other writers produce, refusal of damaged or mangled files, atomic saving and block
 * paste. Most checks edit, rebuild the workbook from its own toBytes output through reopened, and
 * read back, so they test the saved image rather than the state in memory. Packages come from
 * testutil::workbookParts and zipOf, and the damage cases change that part map before zipping.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>

#include "excel/export.h"
#include "excel/workbook.h"
#include "excel_test_util.h"
#include "model/files.h"

using excel::Cell;
using excel::CellKind;
using excel::Workbook;
using excel::WorkbookError;
using testutil::TempDir;
using testutil::workbookParts;
using testutil::zipOf;

namespace {

// KSR_DATA_DIR is a build-time macro naming the folder that holds the templates.
const std::filesystem::path kData = KSR_DATA_DIR;

// Each call opens the template anew, so no test sees another's edits.
Workbook lineTemplate() { return Workbook::open(kData / excel::kLineTemplate); }

// The name "reopened" is what a WorkbookError from this copy would carry.
Workbook reopened(const Workbook& wb) { return Workbook::fromBytes(wb.toBytes(), "reopened"); }

// "test.xlsx" is the name DamagedFilesAreRefused looks for in every error message.
Workbook fromParts(const std::map<std::string, std::string>& parts) {
    return Workbook::fromBytes(zipOf(parts), "test.xlsx");
}

}  // namespace

TEST(Workbook, CellAddresses) {
    EXPECT_EQ(excel::columnName(1), "A");
    EXPECT_EQ(excel::columnName(20), "T");
    // Letters count without a zero digit: 27 = 1·26 + 1 gives "AA"; 16384 is the last column,
    // "XFD".
    EXPECT_EQ(excel::columnName(27), "AA");
    EXPECT_EQ(excel::columnName(16384), "XFD");
    EXPECT_EQ(excel::cellName(33, 6), "F33");
    // Lower case is accepted and the result is row first, then column; 1048576 and 16384 are the
    // upper bounds, so XFE1 and A1048577 below are one past each.
    EXPECT_EQ(excel::parseCellRef("xfd1048576"), (excel::CellRef{1048576, 16384}));
    for (const char* bad : {"", "A", "5", "A0", "XFE1", "A1048577", "A1B", "$A$1"})
        EXPECT_THROW(excel::parseCellRef(bad), std::invalid_argument) << bad;
    // Corners are put in order: Q62:A35 gives first = row 35 column 1 and last = row 62 column 17.
    auto r = excel::parseRange("Q62:A35");
    EXPECT_EQ(r.first, (excel::CellRef{35, 1}));
    EXPECT_EQ(r.last, (excel::CellRef{62, 17}));
}

// A typed text is a number when a spreadsheet would read it as one.
TEST(Workbook, NumberFromText) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // Blanks around the text and a comma as decimal mark are accepted; inner blanks, digit
    // grouping, hex, nan and inf, a sign alone or doubled, and an exponent without digits or
    // mantissa give no value.
    const Case cases[] = {{"  450", 450}, {"450 ", 450},     {"12,5", 12.5},   {"12.5", 12.5}, {"-3", -3},
                          {"+7", 7},      {"1e3", 1000},     {"2.5E-1", 0.25}, {".5", 0.5},    {"500000", 500000},
                          {"", {}},       {"   ", {}},       {"-", {}},        {"1,2,3", {}},  {"1.2.3", {}},
                          {"nan", {}},    {"inf", {}},       {"0x10", {}},     {"12 А", {}},   {"1e", {}},
                          {"e5", {}},     {"АС-150/24", {}}, {"1 000", {}},    {"--1", {}}};
    for (const auto& c : cases) EXPECT_EQ(excel::numberFromText(c.text), c.value) << '"' << c.text << '"';
}

// Values written into the copy of a template read back as what they are, through the
// file image; texts keep blanks, control characters and what looks like an escape.
TEST(Workbook, ValuesRoundTrip) {
    Workbook wb = lineTemplate();
    struct Case {
        const char* text;
        CellKind kind;
        double number;
        std::string shown;
    };
    // setText stores a text that reads as a number as a number and an empty text as an empty cell;
    // every other text must come back byte for byte, including blanks, control characters, a
    // literal _x0041_ and XML special characters.
    const Case cases[] = {
        {"  450", CellKind::Number, 450, ""},
        {"12,5", CellKind::Number, 12.5, ""},
        {"ВЛ 110кВ ПС А-ПС Б", CellKind::Text, 0, "ВЛ 110кВ ПС А-ПС Б"},
        {" blank around ", CellKind::Text, 0, " blank around "},
        {"tab\tand\x01control", CellKind::Text, 0, "tab\tand\x01control"},
        {"_x0041_ literal", CellKind::Text, 0, "_x0041_ literal"},
        {"a<b & \"c\"", CellKind::Text, 0, "a<b & \"c\""},
        {"", CellKind::Empty, 0, ""},
    };
    // Cases go down column F (6) from row 5, one row each.
    int row = 5;
    for (const auto& c : cases) wb.setText(row++, 6, c.text);
    Workbook back = reopened(wb);
    row = 5;
    for (const auto& c : cases) {
        Cell got = back.cell(row++, 6);
        EXPECT_EQ(got.kind, c.kind) << c.text;
        if (c.kind == CellKind::Number) {
            EXPECT_EQ(got.number, c.number) << c.text;
        }
        if (c.kind == CellKind::Text) {
            EXPECT_EQ(got.text, c.shown);
        }
    }
}

// Formulas survive edits around them, keep the cached result the program writes, and a
// plain value written over one replaces it.
TEST(Workbook, FormulasAndClearing) {
    Workbook wb = lineTemplate();
    // The test relies on the template's F33 holding a MIN over the odd rows 5 to 31 of column F.
    ASSERT_EQ(wb.cell("F33").formula, "MIN(F5,F7,F9,F11,F13,F15,F17,F19,F21,F23,F25,F27,F29,F31)");
    wb.setNumber(5, 6, 450);
    // setFormulaResult sets the cached result of an existing formula; on F5, which holds a plain
    // number, it throws logic_error.
    wb.setFormulaResult(33, 6, 450.0);
    wb.setFormulaResult(35, 17, "ДДТН при +25 °С ограничивает провод ВЛ; ");
    EXPECT_THROW(wb.setFormulaResult(5, 6, 1.0), std::logic_error);
    // A NaN is refused with invalid_argument instead of being written.
    EXPECT_THROW(wb.setNumber(5, 6, std::nan("")), std::invalid_argument);
    wb.setNumber(34, 6, 7);
    // Values and formulas inside A35:P62 go; column Q lies outside and keeps its formulas.
    wb.clear("A35:P62");
    Workbook back = reopened(wb);
    Cell f33 = back.cell("F33");
    EXPECT_EQ(f33.formula, "MIN(F5,F7,F9,F11,F13,F15,F17,F19,F21,F23,F25,F27,F29,F31)");
    EXPECT_TRUE(f33.isNumber());
    EXPECT_EQ(f33.number, 450);
    Cell q35 = back.cell("Q35");
    EXPECT_FALSE(q35.formula.empty());
    EXPECT_EQ(q35.text, "ДДТН при +25 °С ограничивает провод ВЛ; ");
    EXPECT_TRUE(back.cell("F34").formula.empty());
    EXPECT_EQ(back.cell("F34").number, 7);
    // The cleared block: values and formulas gone, Q (outside) kept.
    for (const char* a : {"A35", "A37", "B37", "C50"}) EXPECT_EQ(back.cell(a).kind, CellKind::Empty) << a;
    EXPECT_TRUE(back.cell("B37").formula.empty());
    EXPECT_FALSE(back.cell("Q36").formula.empty());
    // Texts untouched by the edits stay.
    EXPECT_EQ(back.cell("A1").text, "Допустимые токовые нагрузки ВЛ, ошиновки и концевого оборудования");
    // The template's O4 holds 25; PasteBlock reads the same value at O38.
    EXPECT_EQ(back.cell("O4").number, 25);
}

// Reading what other writers produce: shared and inline strings, formula strings,
// booleans, errors, cells and rows without addresses, a namespace prefix.
TEST(Workbook, ReadsCellKinds) {
    // Cells without r take the next column (B2 after A2, E2 after D2) and a row without r is the
    // next row, 3; rPh runs are left out, so B2 reads "inline" and shared string 1 joins its runs
    // into "shared".
    auto parts = workbookParts(
        "<sheetData><row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c><c t=\"inlineStr\"><is><r><t>in</t></r><r><t>line</t>"
        "</r><rPh><t>x</t></rPh></is></c><c r=\"D2\" t=\"b\"><v>1</v></c><c t=\"e\"><v>#N/A</v></c></row>"
        "<row><c r=\"A3\"><f>1+1</f><v>2</v></c><c r=\"B3\" t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v></c>"
        "<c r=\"C3\" s=\"0\"/></row></sheetData>",
        "<si><t>zero</t></si><si><r><t>sh</t></r><r><t>ared</t></r></si>");
    Workbook wb = fromParts(parts);
    EXPECT_EQ(wb.cell("A2").text, "shared");
    EXPECT_EQ(wb.cell("B2").text, "inline");
    EXPECT_EQ(wb.cell("D2").kind, CellKind::Boolean);
    EXPECT_EQ(wb.cell("E2").kind, CellKind::Error);
    EXPECT_EQ(wb.cell("E2").text, "#N/A");
    EXPECT_EQ(wb.cell("A3").number, 2);
    EXPECT_EQ(wb.cell("B3").text, "ab");
    // The formula text comes back with its XML escape decoded.
    EXPECT_EQ(wb.cell("B3").formula, "\"a\"&\"b\"");
    // A cell with only a style, and a cell past every row, both read as Empty.
    EXPECT_EQ(wb.cell("C3").kind, CellKind::Empty);
    EXPECT_EQ(wb.cell("Z99").kind, CellKind::Empty);

    // New cells go in address order between existing ones.
    wb.setText("C2", "between");
    wb.setText("A1", "first row");
    wb.setText("B4", "5");
    Workbook back = reopened(wb);
    EXPECT_EQ(back.cell("C2").text, "between");
    EXPECT_EQ(back.cell("A1").text, "first row");
    EXPECT_EQ(back.cell("B4").number, 5);
    EXPECT_EQ(back.cell("D2").kind, CellKind::Boolean);

    // A sheet written with a prefix keeps it for the elements added.
    auto prefixed = workbookParts("");
    // The whole sheet uses the x: prefix bound to the main namespace.
    prefixed["xl/worksheets/sheet1.xml"] =
        std::string("<?xml version=\"1.0\"?><x:worksheet xmlns:x=\"") + testutil::kMain +
        "\"><x:sheetData><x:row r=\"1\"><x:c r=\"A1\"><x:v>3</x:v></x:c></x:row></x:sheetData></x:worksheet>";
    Workbook px = fromParts(prefixed);
    // The added cell has to carry the same prefix to be read back.
    px.setText("B1", "two");
    Workbook pback = reopened(px);
    EXPECT_EQ(pback.cell("A1").number, 3);
    EXPECT_EQ(pback.cell("B1").text, "two");
}

// Whatever is wrong with a file, reading it ends in one WorkbookError naming it.
TEST(Workbook, DamagedFilesAreRefused) {
    const std::string okSheet = "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>";
    struct Case {
        const char* what;
        std::function<void(std::map<std::string, std::string>&)> damage;
    };
    // Each case breaks one thing in an otherwise readable package.
    const Case cases[] = {
        {"no content types", [](auto& p) { p.erase("[Content_Types].xml"); }},
        {"no package relationships", [](auto& p) { p.erase("_rels/.rels"); }},
        {"no workbook relationship", [](auto& p) { p["_rels/.rels"] = "<Relationships/>"; }},
        {"workbook missing", [](auto& p) { p.erase("xl/workbook.xml"); }},
        {"no sheets", [](auto& p) { p["xl/workbook.xml"] = "<workbook><sheets/></workbook>"; }},
        {"sheet relationship missing",
         [](auto& p) {
             p["xl/_rels/workbook.xml.rels"] =
                 "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>";
         }},
        {"sheet missing", [](auto& p) { p.erase("xl/worksheets/sheet1.xml"); }},
        {"sheet XML cut", [](auto& p) { p["xl/worksheets/sheet1.xml"].resize(60); }},
        {"no sheetData", [](auto& p) { p["xl/worksheets/sheet1.xml"] = "<worksheet/>"; }},
        {"rows out of order",
         [](auto& p) {
             // Row numbers have to ascend; 3 then 2 is refused.
             p["xl/worksheets/sheet1.xml"] =
                 "<worksheet><sheetData><row r=\"3\"/><row r=\"2\"/></sheetData></worksheet>";
         }},
        {"cell in the wrong row",
         [](auto& p) {
             p["xl/worksheets/sheet1.xml"] =
                 "<worksheet><sheetData><row r=\"3\"><c r=\"A4\"/></row></sheetData></worksheet>";
         }},
        {"cell address malformed",
         [](auto& p) {
             p["xl/worksheets/sheet1.xml"] =
                 "<worksheet><sheetData><row r=\"3\"><c r=\"A3\"/><c r=\"3B\"/></row></sheetData></worksheet>";
         }},
        {"shared strings malformed", [](auto& p) { p["xl/sharedStrings.xml"] = "<sst><si>"; }},
    };
    for (const auto& c : cases) {
        // A fresh part map per case, so damages never add up.
        auto parts = workbookParts(okSheet);
        c.damage(parts);
        try {
            fromParts(parts);
            ADD_FAILURE() << c.what << ": read without an error";
        } catch (const WorkbookError& e) {
            // The message has to name the file given to fromBytes.
            EXPECT_NE(std::string(e.what()).find("test.xlsx"), std::string::npos) << c.what << ": " << e.what();
        }
    }
    // Cells that cannot be read are refused when read.
    Workbook wb = fromParts(workbookParts(
        "<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>5</v></c><c r=\"B1\"><v>12abc</v></c></row></sheetData>"));
    EXPECT_THROW(wb.cell("A1"), WorkbookError);
    EXPECT_THROW(wb.cell("B1"), WorkbookError);
    EXPECT_THROW(Workbook::fromBytes({}, "empty.xlsx"), WorkbookError);
    EXPECT_THROW(Workbook::open(kData / "no such.xlsx"), WorkbookError);
}

// A template cut at any length or with a byte changed is refused or read, never more.
TEST(Workbook, CutAndFlippedImages) {
    const auto bytes = model::readWholeFile(kData / excel::kLineTemplate);
    // Every 7th length from 0 (empty) upward; each shorter image has to be refused.
    for (std::size_t n = 0; n < bytes.size(); n += 7) {
        std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
        EXPECT_THROW(Workbook::fromBytes(cut, "cut"), WorkbookError) << n;
    }
    for (std::size_t i = 0; i < bytes.size(); i += 13) {
        auto flipped = bytes;
        // XOR with 0x5a changes each chosen byte; the only outcome allowed is a successful read or
        // a WorkbookError, and reading 40 by 20 cells, an edit and toBytes exercise everything
        // after the load.
        flipped[i] ^= 0x5a;
        try {
            Workbook wb = Workbook::fromBytes(flipped, "flipped");
            for (int r = 1; r <= 40; ++r)
                for (int c = 1; c <= 20; ++c) wb.cell(r, c);
            wb.setText("B5", "x");
            wb.toBytes();
        } catch (const WorkbookError&) {
        }
    }
}

// Saving goes through a temporary file and a rename: a failed save leaves no file and no
// temporary file behind, a good one replaces the old file whole.
TEST(Workbook, SaveIsAtomic) {
    TempDir dir;
    Workbook wb = lineTemplate();
    wb.setText("B5", "ВЛ 1");
    // Saving into a folder that does not exist throws model::FileError, not WorkbookError.
    EXPECT_THROW(wb.save(dir.path / "missing folder" / "x.xlsx"), model::FileError);
    const auto target = dir.path / "x.xlsx";
    { std::ofstream(target) << "old"; }
    wb.save(target);
    EXPECT_EQ(Workbook::open(target).cell("B5").text, "ВЛ 1");
    // Exactly one entry in the folder means no temporary file was left behind.
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path)) ++files;
    EXPECT_EQ(files, 1);
}

// Pasting a head block brings its values, and only the merged areas that lie inside it.
TEST(Workbook, PasteBlock) {
    Workbook line = lineTemplate();
    line.setText("A5", "112");
    line.setText("B5", "ВЛ 110кВ ПС А-ПС Б");
    line.setText("T5", "текст");
    Workbook summary = Workbook::open(kData / excel::kSummaryTemplate);
    // The A1:T5 block lands with its top-left at row 35 column 1, so source row 5 becomes row 39;
    // the second identical paste checks merged areas are not added twice.
    summary.paste(line, excel::parseRange("A1:T5"), 35, 1);
    summary.paste(line, excel::parseRange("A1:T5"), 35, 1);  // twice: nothing doubles
    Workbook back = reopened(summary);
    EXPECT_EQ(back.cell("A35").text, "Допустимые токовые нагрузки ВЛ, ошиновки и концевого оборудования");
    // The text "112" was stored as a number, and comes back as one after the paste.
    EXPECT_EQ(back.cell("A39").number, 112);
    EXPECT_EQ(back.cell("B39").text, "ВЛ 110кВ ПС А-ПС Б");
    EXPECT_EQ(back.cell("T39").text, "текст");
    EXPECT_EQ(back.cell("O38").number, 25);
    // Row 40 lies past the pasted block, and the summary's own A1 stays empty.
    EXPECT_EQ(back.cell("A40").kind, CellKind::Empty);
    EXPECT_EQ(back.cell("A1").kind, CellKind::Empty);
}
