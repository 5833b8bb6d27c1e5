/*
 * Checks the binary catalogue formats for conductors, clearance tables and end equipment, and the
 * editing layer built on the conductor catalogue. Conductor images are built byte by byte with
 * catalogImage, then parsed, sorted, edited and serialised again, and each step is compared
 * against worked positions and sizes. The grid tests follow a conductor through its display cells,
 * single-cell edits, a whole-grid take-over and the semicolon text form. Exporting and then
 * importing must leave the serialised catalogue byte-identical. keysLostByChange is tested against
 * a line set whose spans and buses hold copies of catalogue entries.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "catalogs/clearance_catalog.h"
#include "catalogs/conductor_catalog.h"
#include "catalogs/conductor_grid.h"
#include "catalogs/ko_catalog.h"
#include "model/bytes.h"
#include "model/record_io.h"
#include "model/text.h"

using namespace catalogs;
using model::TyConductor;

namespace {

// Builds an entry with only the key fields set; AlfaR gets a value other than kLoadedAlfaR so a
// test can see that parsing overwrote it.
TyConductor conductor(const char* mark, float al, float st) {
    TyConductor c;
    c.Mark = mark;
    c.SAlNom = al;
    c.SStNom = st;
    c.AlfaR = 0.5f;  // replaced on load
    return c;
}

// Count byte, entries, and the requested number of 1020-byte tables.
std::vector<std::uint8_t> catalogImage(const std::vector<TyConductor>& entries, int tables, std::uint8_t count) {
    std::vector<std::uint8_t> out;
    model::ByteWriter w(out);
    // The count byte is written as given, not taken from entries.size(), so a test can make it
    // disagree with the entries that follow.
    w.u8(count);
    for (const auto& e : entries) model::writeConductor(w, e);
    for (int t = 0; t < tables; ++t)
        for (int j = 1; j <= kMaxCat; ++j) w.f32(float(t * 1000 + j));
    return out;
}

}  // namespace

TEST(ConductorCatalog, TwoEntriesWithoutTablesLoadAndSaveTo3195Bytes) {
    auto img = catalogImage({conductor("АС", 95, 16), conductor("АС", 70, 11)}, 0, 2);
    // One count byte, then 67 bytes per entry.
    ASSERT_EQ(img.size(), 1u + 2 * 67);
    auto cat = parseConductorCatalog(img, "glld.cat");
    EXPECT_EQ(cat.CatCount, 2);
    for (int j = 1; j <= kMaxCat; ++j) {
        EXPECT_EQ(cat.CatFrz[j], 0);
        EXPECT_EQ(cat.CatSAl[j], 0);
        EXPECT_EQ(cat.CatSSt[j], 0);
    }
    EXPECT_EQ(cat.Cat[1].AlfaR, kLoadedAlfaR);
    EXPECT_EQ(cat.Cat[2].AlfaR, kLoadedAlfaR);
    auto saved = serializeConductorCatalog(cat);
    // 3195 = 1 + 2*67 + 3*1020: the saver writes all three tables, zero-filled here, even though
    // the image had none.
    EXPECT_EQ(saved.size(), 3195u);
    auto again = parseConductorCatalog(saved, "glld.cat");
    // Parsing the saved bytes and saving again gives the same bytes, so the format is stable after
    // one round.
    EXPECT_EQ(serializeConductorCatalog(again), saved);
}

TEST(ConductorCatalog, LoadOrderSortsByMarkThenSectionAndMovesTheTables) {
    auto img = catalogImage({conductor("АС", 95, 16), conductor("А", 50, 0), conductor("АС", 70, 11)}, 3, 3);
    auto cat = parseConductorCatalog(img, "glld.cat");
    // Input slots are 1 АС 95/16, 2 А 50/0, 3 АС 70/11; sorted by mark and then by aluminium
    // section, they become А (old 2), АС 70 (old 3), АС 95 (old 1).
    SortLoadOrder(cat);
    EXPECT_EQ(cat.Cat[1].Mark, "А");
    EXPECT_EQ(cat.Cat[2].SAlNom, 70);
    EXPECT_EQ(cat.Cat[3].SAlNom, 95);
    // Tables were written as t*1000 + original index.
    EXPECT_EQ(cat.CatFrz[1], 2);
    EXPECT_EQ(cat.CatSAl[2], 1003);
    EXPECT_EQ(cat.CatSSt[3], 2001);
    EXPECT_EQ(cat.CatFrz[4], 4);  // entries past the count are untouched

    // Descending by mark alone; the sort must be stable, since the two АС entries stay 70 then 95,
    // and А lands in slot 3 with its table values.
    SortByMark(cat, false);
    EXPECT_EQ(cat.Cat[1].Mark, "АС");
    EXPECT_EQ(cat.Cat[1].SAlNom, 70);  // equal marks keep their order
    EXPECT_EQ(cat.Cat[3].Mark, "А");
    EXPECT_EQ(cat.CatFrz[3], 2);
}

TEST(ConductorCatalog, CountZeroAndShortFiles) {
    // Saved empty: count 0 and the three tables; reads as an empty catalogue.
    ConductorCatalog empty;
    // Even an empty catalogue saves a count byte of zero.
    auto saved = serializeConductorCatalog(empty);
    EXPECT_EQ(saved[0], 0);
    EXPECT_EQ(parseConductorCatalog(saved, "glld.cat").CatCount, 0);
    // An old file with count 0 and one entry after it reads that entry.
    auto one = catalogImage({conductor("М", 50, 0)}, 1, 0);
    auto cat = parseConductorCatalog(one, "glld.cat");
    EXPECT_EQ(cat.CatCount, 1);
    EXPECT_EQ(cat.Cat[1].Mark, "М");

    auto full = catalogImage({conductor("АС", 95, 16), conductor("А", 50, 0)}, 3, 2);
    // Valid cuts: after the entries, after the first table, the whole file.
    const std::size_t valid[] = {1 + 134, 1 + 134 + 1020, full.size()};
    for (std::size_t n = 0; n <= full.size(); ++n) {
        std::vector<std::uint8_t> cut(full.begin(), full.begin() + std::ptrdiff_t(n));
        bool ok = std::find(std::begin(valid), std::end(valid), n) != std::end(valid);
        if (ok)
            EXPECT_NO_THROW(parseConductorCatalog(cut, "glld.cat")) << n;
        else
            EXPECT_THROW(parseConductorCatalog(cut, "glld.cat"), model::FormatError) << n;
    }
}

TEST(ConductorCatalog, ListText) {
    // Both texts are 38 characters wide: the mark is right-aligned, followed by the aluminium and
    // steel sections padded to widths 4 and 3 (27+2+9 and 25+4+9).
    EXPECT_EQ(ConductorListText(conductor("АС", 95, 16)), std::string(27, ' ') + "АС-  95/ 16");
    EXPECT_EQ(ConductorListText(conductor("АСКС", 150, 24)), std::string(25, ' ') + "АСКС- 150/ 24");
}

TEST(ConductorGrid, CellsEditsAndSave) {
    ConductorCatalog cat;
    cat.CatCount = 1;
    cat.Cat[1] = conductor("АС", 150, 24);
    cat.Cat[1].D = 1.71f;
    cat.Cat[1].R20 = 0.2039f;
    cat.CatFrz[1] = 52279;
    auto g = conductorGrid(cat);
    // Row 0 is the header row and row 1 the single entry; each row has 12 cells.
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0][10], "Разр.ус.,Н");
    // Each column has its own display format; for example, R20 0.2039 is shown to three places as
    // "0.204", and CatFrz as a six-wide integer.
    EXPECT_EQ(g[1], (std::vector<std::string>{"АС", " 150", " 24", "   0.0", "  0.0", "1.71", "0.00", "0.204", "   0",
                                              "   0", " 52279", "     0"}));

    // A comma is read as a decimal point, and 0 means the text was taken.
    EXPECT_EQ(setConductorCell(cat, 1, 7, "0,21"), 0);
    EXPECT_FLOAT_EQ(cat.Cat[1].R20, 0.21f);
    // The result is the 1-based position of the first character that could not be read, here the x
    // at position 2.
    EXPECT_EQ(setConductorCell(cat, 1, 10, "5x"), 2);
    EXPECT_EQ(cat.CatFrz[1], 5);  // the partial value is stored
    // An overlong mark is cut to 30 characters rather than rejected.
    setConductorCell(cat, 1, 0, std::string(40, 'Z'));
    EXPECT_EQ(cat.Cat[1].Mark.size(), 30u);

    // Column 11 is TMax; the appended row 2 is a copy of row 1 with another mark, so taking the
    // grid must raise CatCount to 2.
    g[1][11] = "80";
    g.push_back(g[1]);
    g[2][0] = "А";
    cat.Cat[2].AlfaR = 0.004f;
    takeConductorGrid(cat, g);
    EXPECT_EQ(cat.CatCount, 2);
    EXPECT_EQ(cat.Cat[2].Mark, "А");
    EXPECT_EQ(cat.Cat[1].TMax, 80);
    EXPECT_EQ(cat.Cat[2].AlfaR, 0.004f);  // not in the grid, kept

    g[2][3] = "abc";
    g[1][11] = "85";
    // An unreadable cell in row 2 throws GridError, but row 1 has already been written into the
    // catalogue, so the take-over is not all-or-nothing.
    EXPECT_THROW(takeConductorGrid(cat, g), GridError);
    EXPECT_EQ(cat.Cat[1].TMax, 85);  // rows before the bad cell are taken over
}

TEST(ConductorGrid, TextExportAndImport) {
    Grid g = {{"Тип", "S"}, {"АС", "150"}, {"А", ""}};
    // The text has the column count, then the row count, then every cell followed by ";", with
    // each line ended by CRLF.
    auto bytes = exportGridText(g);
    std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text, "2\r\n3\r\n\xD2\xE8\xEF;S;\r\n\xC0\xD1;150;\r\n\xC0;;\r\n");
    // Import reverses export exactly, the empty cell included.
    EXPECT_EQ(importGridText(bytes, "glld_temp.txt"), g);

    // Fewer ";" than columns leaves the rest empty; missing rows stay empty.
    std::string shortText = "3\r\n3\r\nA;B;C;\r\nx;\r\n";
    auto imported = importGridText(std::vector<std::uint8_t>(shortText.begin(), shortText.end()), "glld_temp.txt");
    EXPECT_EQ(imported, (Grid{{"A", "B", "C"}, {"x", "", ""}, {"", "", ""}}));

    Grid wide = {{std::string(300, 'x')}};
    // A cell longer than 255 bytes is cut to 255 on export, so the size is the two count lines
    // plus 255 bytes plus CRLF.
    auto cut = exportGridText(wide);
    EXPECT_EQ(cut.size(), std::string("1\r\n1\r\n").size() + 255 + 2);

    // A count line that is not a number makes import throw FormatError.
    std::string bad = "many\r\n2\r\n";
    EXPECT_THROW(importGridText(std::vector<std::uint8_t>(bad.begin(), bad.end()), "glld_temp.txt"),
                 model::FormatError);
}

TEST(ConductorGrid, ExportedTextReadsBackEveryStoredValueExactly) {
    // The shipped catalogue, and values the display formats would round or cannot show.
    ConductorCatalog shipped;
    ASSERT_TRUE(LoadConductorCatalogue(shipped, std::filesystem::path(KSR_DATA_DIR) / "glld.cat"));
    // These values would be rounded, lose the sign of zero or fail to fit under the fixed display
    // formats, yet the round trip must still reproduce each float bit for bit.
    ConductorCatalog awkward;
    awkward.CatCount = 3;
    awkward.Cat[1] = conductor("АС", 240, 32);
    awkward.Cat[1].R20 = 0.1198f;
    awkward.Cat[1].D = 2.16f;
    awkward.CatFrz[1] = 75050.5f;
    awkward.Cat[2] = conductor("М", 1.0f / 3, 1e-7f);
    awkward.Cat[2].MAl = 3.4e38f;
    awkward.Cat[2].TMax = -0.0f;
    awkward.CatSAl[2] = 123456.789f;
    awkward.Cat[3] = conductor("АСКС", 0.1f, 16777217.0f);
    awkward.CatSSt[3] = 1.4e-45f;  // the smallest denormal
    for (const ConductorCatalog* original : {&shipped, &awkward}) {
        // The serialised bytes are compared rather than the floats, so negative zero and the
        // denormal must survive the text form exactly.
        const auto bytes = exportGridText(conductorExportGrid(*original));
        // The copy keeps fields that are absent from the grid, such as AlfaR, so only the grid
        // columns are under test.
        ConductorCatalog back = *original;
        takeConductorGrid(back, importGridText(bytes, "glld_temp.txt"));
        EXPECT_EQ(serializeConductorCatalog(back), serializeConductorCatalog(*original));
    }
    // exactNumber writes no padding or trailing zeros: 0.00403f prints as 0.00403, and 52279
    // prints with no fraction.
    EXPECT_EQ(exactNumber(0.00403f), "0.00403");
    EXPECT_EQ(exactNumber(52279), "52279");
    // The edit text shows the full R20 for the user to change, while the grid cell keeps its
    // three-place display.
    EXPECT_EQ(conductorEditText(awkward, 1, 7), "0.1198");
    EXPECT_EQ(conductorCell(awkward, 1, 7), "0.120");  // the display keeps its format
}

TEST(ConductorGrid, KeysThatSpansAndBusesWouldLose) {
    ConductorCatalog before;
    before.CatCount = 4;
    before.Cat[1] = conductor("АС", 240, 32);
    before.Cat[2] = conductor("АС", 150, 24);
    before.Cat[3] = conductor("А", 50, 0);
    before.Cat[4] = conductor("АС", 240, 32);  // a duplicate key is reported once
    model::LineSet set;
    set.Lines.resize(3);
    set.LineCount = 2;
    set.line(1).SpanCount = 2;
    set.line(1).Spans.resize(3);
    set.line(1).Spans[1].Pr = before.Cat[1];
    set.line(1).Spans[2].Pr = before.Cat[1];
    set.line(2).Bus3 = before.Cat[2];
    set.line(2).Bus3.R20 = 9;  // the key is mark and nominal sections only

    struct Case {
        const char* what;
        void (*change)(ConductorCatalog&);
        std::vector<std::string> lost;
    };
    // Each case edits a copy of before and lists, in order, the texts of used keys that no entry
    // of after still has.
    const Case cases[] = {
        {"nothing changed", [](ConductorCatalog&) {}, {}},
        {"values other than the key",
         [](ConductorCatalog& c) {
             c.Cat[1].R20 = 1;
             c.Cat[4].D = 3;
         },
         {}},
        {"an unused entry dropped", [](ConductorCatalog& c) { c.CatCount = 2; }, {}},
        {"a section renamed",
         [](ConductorCatalog& c) {
             c.Cat[1].SStNom = 31;
             c.Cat[4].SStNom = 31;
         },
         {"АС- 240/ 32"}},
        {"one of two duplicates kept", [](ConductorCatalog& c) { c.Cat[1].Mark = "АСО"; }, {}},
        {"a mark renamed and the bus entry gone",
         [](ConductorCatalog& c) {
             // Every mark changes, so both used keys go; А 50/0 disappears as well, but no span or
             // bus uses it, so it is not reported.
             for (int j = 1; j <= 4; ++j) c.Cat[j].Mark = "X";
         },
         {"АС- 240/ 32", "АС- 150/ 24"}},
    };
    for (const auto& k : cases) {
        ConductorCatalog after = before;
        k.change(after);
        std::vector<std::string> got;
        for (const auto& l : keysLostByChange(before, after, set)) got.push_back(l.text);
        EXPECT_EQ(got, k.lost) << k.what;
    }
    ConductorCatalog none;
    const auto lost = keysLostByChange(before, none, set);
    ASSERT_EQ(lost.size(), 2u);
    EXPECT_EQ(lost[0].spans, 2);
    EXPECT_EQ(lost[0].buses, 0);
    EXPECT_EQ(lost[1].spans, 0);
    EXPECT_EQ(lost[1].buses, 1);
}

TEST(ClearanceCatalog, ShortFileGetsDefaultRegionsAndSavesWhole) {
    ClearanceTables t;
    t.GabGround[3][1] = 7;
    t.GabObjects[4][1] = 7;
    t.WindByRegion[9] = 55;
    auto full = serializeClearanceCatalog(t);
    ASSERT_EQ(full.size(), kClearanceFileSize);
    // A file that ends right after the clearance tables; the cuts below show this is 1120 of the
    // 1200 bytes.
    std::vector<std::uint8_t> shortFile(full.begin(), full.begin() + kClearanceTablesSize);
    ClearanceTables prev;
    prev.WindByRegion[9] = 33;
    // prev supplies values for the region elements that a short file leaves alone.
    auto loaded = parseClearanceCatalog(shortFile, "hdg7.cat", prev);
    const float wind[] = {25, 29, 32, 36, 40, 45, 49};
    // Elements 1..7 of the wind and ice arrays come from built-in defaults, not from the file or
    // from prev.
    for (int k = 1; k <= 7; ++k) EXPECT_EQ(loaded.WindByRegion[k], wind[k - 1]);
    EXPECT_EQ(loaded.IceByRegion[1], 1.0f);
    EXPECT_EQ(loaded.IceByRegion[7], 4.0f);
    EXPECT_EQ(loaded.WindByRegion[9], 33);  // elements 8..10 keep their values
    EXPECT_EQ(loaded.GabGround[3][1], 7);
    EXPECT_EQ(serializeClearanceCatalog(loaded).size(), 1200u);
    // A full file replaces everything that prev held.
    EXPECT_EQ(parseClearanceCatalog(full, "hdg7.cat", prev), t);
    // Only 1120 and 1200 bytes are accepted; one byte either side of 1120, one byte short of 1200
    // and the empty file all throw.
    for (std::size_t n : {std::size_t(0), std::size_t(1119), std::size_t(1121), std::size_t(1199)}) {
        std::vector<std::uint8_t> cut(full.begin(), full.begin() + std::ptrdiff_t(n));
        EXPECT_THROW(parseClearanceCatalog(cut, "hdg7.cat", prev), model::FormatError) << n;
    }
}

TEST(KOCatalog, RecordsKindsAndSorting) {
    std::vector<model::TyKO> cat(3);
    cat[0].KOType = 1;
    cat[0].Inom = 1000;
    cat[0].Unom = 110000;
    cat[1].KOType = 0;
    cat[1].Inom = 630;
    cat[1].Unom = 220000;
    cat[2].KOType = 1;
    cat[2].Inom = 630;
    cat[2].Unom = 110000;
    cat[2].FullName = "РНДЗ";
    auto bytes = serializeKOCatalog(cat);
    // Records are a fixed 470 bytes with no count, so the number of records follows from the size.
    EXPECT_EQ(bytes.size(), 3u * 470);
    EXPECT_EQ(parseKOCatalog(bytes, "ko"), cat);
    // The result is 0-based vector indices in catalogue order; no match gives an empty list.
    EXPECT_EQ(entriesOfKind(cat, 1), (std::vector<int>{0, 2}));
    EXPECT_TRUE(entriesOfKind(cat, 3).empty());
    EXPECT_TRUE(parseKOCatalog({}, "ko").empty());
    // A size that is not a multiple of 470 throws.
    bytes.pop_back();
    EXPECT_THROW(parseKOCatalog(bytes, "ko"), model::FormatError);

    // A stable ascending sort by Inom: the two 630 A entries keep their order, and the 1000 A
    // entry goes last.
    SortKO(cat, KOSortKey::Inom, true);
    EXPECT_EQ(cat[0].Unom, 220000);  // 630 A entries keep their order
    EXPECT_EQ(cat[1].FullName, "РНДЗ");
    // Descending by Unom and still stable: 220000 comes first, then the 110000 entries in their
    // previous order.
    SortKO(cat, KOSortKey::Unom, false);
    EXPECT_EQ(cat[0].Unom, 220000);
    EXPECT_EQ(cat[1].FullName, "РНДЗ");
}

TEST(KOCatalog, ListCellsAndNamelessEntries) {
    model::TyKO k;
    struct Case {
        KOField field;
        const char* text;
        int errorPos;
    };
    // errorPos is 0 on success, or else the 1-based position of the first unread character; "12x"
    // fails at 3 but still stores 12.
    const Case cases[] = {
        {KOField::Mark, "ВМТ-110Б", 0}, {KOField::FullName, "Выключатель ВМТ-110Б-25/1250", 0},
        {KOField::Unom, "110", 0},      {KOField::Inom, "1250", 0},
        {KOField::Unom, "0,4", 0},      {KOField::Inom, "12x", 3},
        {KOField::Unom, "10.5", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(setKOField(k, c.field, c.text), c.errorPos) << c.text;
    EXPECT_EQ(k.Mark, "ВМТ-110Б");
    EXPECT_EQ(k.FullName, "Выключатель ВМТ-110Б-25/1250");
    // Unom is typed in kilovolts and multiplied by 1000: "0,4" stores 400, and the later "10.5"
    // stores 10500.
    EXPECT_EQ(k.Unom, 10500);  // kV typed, volts stored
    EXPECT_EQ(k.Inom, 12);     // the partial value
    EXPECT_EQ(setKOField(k, KOField::FullName, std::string(300, 'x')), 0);
    EXPECT_EQ(k.FullName.size(), 255u);
    // A mark whose bytes setKOField cannot take throws TextError instead of returning a position.
    EXPECT_THROW(setKOField(k, KOField::Mark, "\xE2\x88\x9E"), model::TextError);

    std::vector<model::TyKO> cat(4);
    cat[0].FullName = "РНДЗ";
    cat[1].Mark = "only a type";
    cat[2].FullName = "  ";
    cat[3].FullName = "ВМТ";
    // Entries with an empty or blank FullName are removed even when Mark is set; the number
    // removed is returned, and the survivors keep their order.
    EXPECT_EQ(dropNameless(cat), 2u);
    ASSERT_EQ(cat.size(), 2u);
    EXPECT_EQ(cat[1].FullName, "ВМТ");

    ConductorCatalog c;
    c.CatCount = 3;
    c.Cat[1] = conductor("", 1, 1);
    c.Cat[2] = conductor("АС", 2, 2);
    c.CatFrz[2] = 22;
    c.Cat[3] = conductor(" ", 3, 3);
    // For conductors the test is on Mark, and the table values move with their entry, so CatFrz[2]
    // = 22 becomes CatFrz[1].
    EXPECT_EQ(dropNameless(c), 2);
    EXPECT_EQ(c.CatCount, 1);
    EXPECT_EQ(c.Cat[1].Mark, "АС");
    EXPECT_EQ(c.CatFrz[1], 22);
}
