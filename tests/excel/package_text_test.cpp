// What the editor and the import reader share of an .xlsx: they read the texts of string
// cells alike, escapes decoded, and refuse the same damaged packages.
#include <gtest/gtest.h>

#include "excel/workbook.h"
#include "excel/workbook_reader.h"
#include "excel_test_util.h"

using testutil::workbookParts;
using testutil::zipOf;

namespace {

// The same stored text as a shared string (A1), an inline string (B1) and the cached
// result of a formula (C1).
std::vector<std::uint8_t> stringCells(const std::string& stored) {
    return zipOf(workbookParts(
        "<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
        "<c r=\"B1\" t=\"inlineStr\"><is><t>" +
            stored + "</t></is></c><c r=\"C1\" t=\"str\"><f>A1</f><v>" + stored + "</v></c></row></sheetData>",
        "<si><t>" + stored + "</t></si>"));
}

}  // namespace

TEST(PackageText, EscapedCharactersReadAsTextInBothReaders) {
    const struct {
        const char* stored;
        const char* text;
    } cases[] = {
        {"a_x000D_b", "a\rb"},
        {"_x000d__x0009_", "\r\t"},
        {"_x005F_x000D_", "_x000D_"},  // a literal escape stays one
        {"_x005F_", "_"},
        {"_x0416_", "Ж"},
        {"_xD83D__xDE00_", "\xF0\x9F\x98\x80"},  // both halves of a character beyond the first plane
        {"a_xD83D_b",
         "a\xEF\xBF\xBD"
         "b"},  // a half alone is no character
        {"_x00G1_ _x000D _x00D_", "_x00G1_ _x000D _x00D_"},
    };
    for (const auto& c : cases) {
        const auto bytes = stringCells(c.stored);
        const excel::Sheet imported = excel::readXlsx(bytes);
        const excel::Workbook edited = excel::Workbook::fromBytes(bytes, "t.xlsx");
        for (int col = 1; col <= 3; ++col) {
            EXPECT_EQ(imported.cell(1, col).text, c.text) << c.stored << " column " << col;
            EXPECT_EQ(edited.cell(1, col).text, c.text) << c.stored << " column " << col;
        }
    }
}

TEST(PackageText, RunsOfARichStringAreJoinedBeforeDecoding) {
    const auto bytes = zipOf(workbookParts("<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row></sheetData>",
                                           "<si><r><t>a_x00</t></r><r><t>0D_b</t></r><rPh><t>_x0041_</t></rPh></si>"));
    EXPECT_EQ(excel::readXlsx(bytes).cell(1, 1).text, "a\rb");
    EXPECT_EQ(excel::Workbook::fromBytes(bytes, "t.xlsx").cell(1, 1).text, "a\rb");
}

TEST(PackageText, WhatTheEditorWritesTheImportReadsBack) {
    const std::string texts[] = {"a\rb", "_x000D_", "\x01", "tab\there"};
    auto wb = excel::Workbook::fromBytes(stringCells(""), "t.xlsx");
    for (int col = 1; col <= 4; ++col) wb.setString(2, col, texts[col - 1]);
    const excel::Sheet s = excel::readXlsx(wb.toBytes());
    for (int col = 1; col <= 4; ++col) EXPECT_EQ(s.cell(2, col).text, texts[col - 1]) << col;
}

TEST(PackageText, BothReadersRefuseDamagedPackages) {
    auto twice = workbookParts("<sheetData/>");
    twice["XL/Workbook.xml"] = twice["xl/workbook.xml"];  // one part twice, case aside
    std::vector<std::uint8_t> cut = zipOf(workbookParts("<sheetData/>"));
    cut.resize(cut.size() / 2);
    auto unrelated = workbookParts("<sheetData/>");
    unrelated.erase("_rels/.rels");
    // An entity is neither fetched nor expanded: the document type is refused.
    auto entity = workbookParts("");
    entity["xl/worksheets/sheet1.xml"] =
        std::string(
            "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY xxe SYSTEM \"file:///etc/passwd\">]>"
            "<worksheet xmlns=\"") +
        testutil::kMain +
        "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&xxe;</t></is></c></row>"
        "</sheetData></worksheet>";
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"duplicate part", zipOf(twice)},
        {"cut short", cut},
        {"empty", {}},
        {"no package relationships", zipOf(unrelated)},
        {"external entity", zipOf(entity)},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(excel::readXlsx(c.bytes), excel::WorkbookError) << c.name;
        EXPECT_THROW(excel::Workbook::fromBytes(c.bytes, "t.xlsx"), excel::WorkbookError) << c.name;
    }
}
