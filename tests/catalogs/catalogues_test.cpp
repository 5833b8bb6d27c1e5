/*
 * Checks how the conductor, clearance and end-equipment catalogues are read from a data folder,
 * together with how conductor entries are pushed into line spans and how line files are opened.
 * The helpers write a two-entry conductor catalogue out of alphabetical order and, on request, the
 * clearance and equipment files. The load report is checked through its found and damaged flags
 * and its error texts. Most tests compare the catalogues or line set in memory before and after a
 * damaged read, to show that nothing was half-loaded.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "catalogs/catalogues.h"
#include "model/bytes.h"
#include "model/files.h"
#include "model/line_file.h"
#include "test_util.h"

using namespace catalogs;
using testutil::TempDir;
using testutil::writeBytes;

namespace {

// Entry 1 "АС" comes before entry 2 "А", so a sorted load puts "А" first. `CatFrz[1]` = 52279 is
// the value a matching span's `Frz` takes.
ConductorCatalog unsortedCatalog() {
    ConductorCatalog c;
    c.CatCount = 2;
    c.Cat[1].Mark = "АС";
    c.Cat[1].SAlNom = 150;
    c.Cat[1].SStNom = 24;
    c.Cat[1].D = 1.71f;
    c.Cat[1].R20 = 0.2039f;
    c.Cat[1].TMax = 90;
    c.CatFrz[1] = 52279;
    c.Cat[2].Mark = "А";
    c.Cat[2].SAlNom = 50;
    return c;
}

// The conductor file is always written. The clearance and equipment files are written only when
// their flags are set.
void writeData(const std::filesystem::path& dir, bool clearance, bool ko) {
    SaveConductorCatalogue(dir / "glld.cat", unsortedCatalog());
    if (clearance) {
        ClearanceTables t;
        t.GabGround[4][1] = 6;
        SaveClearanceCatalogue(dir / "hdg7.cat", t);
    }
    if (ko) SaveKOCatalogue(dir / kKOFileName, std::vector<model::TyKO>(2));
}

}  // namespace

TEST(LoadCatalogues, LoadsAllThreeAndSorts) {
    TempDir dir;
    writeData(dir.path, true, true);
    Catalogues cats;
    auto rep = LoadCatalogues(cats, dir.path, "glld.cat");
    EXPECT_TRUE(rep.errors.empty());
    // "А" in slot 1 shows the conductors were sorted after loading.
    EXPECT_EQ(cats.conductors.Cat[1].Mark, "А");
    EXPECT_EQ(cats.clearances.GabGround[4][1], 6);
    EXPECT_EQ(cats.KOCat.size(), 2u);
}

TEST(LoadCatalogues, MissingClearanceFileStopsBeforeEquipmentAndSorting) {
    TempDir dir;
    writeData(dir.path, false, true);
    Catalogues cats;
    auto rep = LoadCatalogues(cats, dir.path, "glld.cat");
    EXPECT_TRUE(rep.conductorFileFound);
    EXPECT_FALSE(rep.clearanceFileFound);
    // The equipment list stays empty and entry 1 stays "АС", which shows the load stopped at the
    // missing clearance file.
    EXPECT_TRUE(cats.KOCat.empty());
    EXPECT_EQ(cats.conductors.Cat[1].Mark, "АС");  // file order
}

TEST(LoadCatalogues, DamagedFilesAreReportedAndChangeNothing) {
    TempDir dir;
    writeData(dir.path, true, true);
    Catalogues cats;
    LoadCatalogues(cats, dir.path, "glld.cat");
    const auto before = cats.conductors.Cat[1];
    // The count byte announces five entries, but only three bytes follow.
    writeBytes(dir.path / "glld.cat", {5, 1, 2, 3});                     // five entries announced, none there
    // 471 bytes hold one whole 470-byte record and one stray byte.
    writeBytes(dir.path / kKOFileName, std::vector<std::uint8_t>(471));  // one whole record, then a cut
    auto rep = LoadCatalogues(cats, dir.path, "glld.cat");
    // The conductor error comes first and the equipment error second.
    ASSERT_EQ(rep.errors.size(), 2u);
    EXPECT_NE(rep.errors[0].find("glld.cat"), std::string::npos);
    EXPECT_NE(rep.errors[1].find("not a whole number of 470-byte records"), std::string::npos);
    // The damaged conductor file leaves the loaded catalogue as it was: two entries with entry 1
    // unchanged.
    EXPECT_EQ(cats.conductors.CatCount, 2);
    EXPECT_EQ(cats.conductors.Cat[1], before);
    EXPECT_EQ(cats.KOCat.size(), 1u);  // the whole record before the cut
}

// A number outside its plausible range makes its catalogue damaged, as a cut file does: the
// message names the file, the entry and the field, and the catalogue in memory stays as it
// was. Such a catalogue is not saved either.
TEST(LoadCatalogues, ImplausibleNumbersMakeACatalogueDamaged) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        std::function<void(ConductorCatalog&, ClearanceTables&, std::vector<model::TyKO>&)> spoil;
        const char* file;
        const char* named;  // in the message besides the file
    };
    const Case cases[] = {
        {"clearance NaN", [](auto&, auto& t, auto&) { t.GabGround[4][1] = nan; }, "hdg7.cat", "GabGround[4][1]"},
        {"clearance -1e30", [](auto&, auto& t, auto&) { t.GabObjects[2][0] = -1e30f; }, "hdg7.cat", "GabObjects[2][0]"},
        {"reserved NaN", [](auto&, auto& t, auto&) { t.GabLines[0][5] = nan; }, "hdg7.cat", "GabLines[0][5]"},
        {"wind of a region", [](auto&, auto& t, auto&) { t.WindByRegion[3] = 1e6f; }, "hdg7.cat", "WindByRegion[3]"},
        {"diameter", [](auto& c, auto&, auto&) { c.Cat[1].D = -1; }, "glld.cat", "entry 1 (АС 150/24)"},
        {"breaking force", [](auto& c, auto&, auto&) { c.CatFrz[2] = inf; }, "glld.cat", "CatFrz[2]"},
        {"resistance", [](auto& c, auto&, auto&) { c.Cat[2].R20 = nan; }, "glld.cat", "R20"},
        {"long-term current", [](auto&, auto&, auto& k) { k[1].DDTN[3] = -5; }, kKOFileName, "DDTN[3]"},
        {"kind", [](auto&, auto&, auto& k) { k[0].KOType = 7; }, kKOFileName, "KOType"},
    };
    // Each case starts from a fresh folder and a full load. It spoils one value in a copy of the
    // data and writes it raw, since the save functions throw `FileError` on it. The reload must
    // then give one error naming the file and the field, and raise only that file's damaged flag.
    // The clearance and equipment catalogues in memory must stay equal to before, and so must the
    // conductor entries when the conductor file is the damaged one.
    for (const auto& c : cases) {
        TempDir dir;
        writeData(dir.path, true, true);
        Catalogues cats;
        LoadCatalogues(cats, dir.path, "glld.cat");
        const Catalogues before = cats;
        ConductorCatalog conductors = unsortedCatalog();
        ClearanceTables tables;
        // The tables are read back from the file just written, so only the spoiled element
        // differs.
        LoadClearanceCatalogue(tables, dir.path / "hdg7.cat");
        std::vector<model::TyKO> ko(2);
        c.spoil(conductors, tables, ko);
        const auto path = dir.path / c.file;
        // Written as they are: the saves refuse them.
        if (path.filename() == "glld.cat") {
            EXPECT_THROW(SaveConductorCatalogue(path, conductors), model::FileError) << c.what;
            writeBytes(path, serializeConductorCatalog(conductors));
        } else if (path.filename() == "hdg7.cat") {
            EXPECT_THROW(SaveClearanceCatalogue(path, tables), model::FileError) << c.what;
            writeBytes(path, serializeClearanceCatalog(tables));
        } else {
            EXPECT_THROW(SaveKOCatalogue(path, ko), model::FileError) << c.what;
            writeBytes(path, serializeKOCatalog(ko));
        }
        const auto rep = LoadCatalogues(cats, dir.path, "glld.cat");
        ASSERT_EQ(rep.errors.size(), 1u) << c.what;
        EXPECT_NE(rep.errors[0].find(c.file), std::string::npos) << rep.errors[0];
        EXPECT_NE(rep.errors[0].find(c.named), std::string::npos) << rep.errors[0];
        EXPECT_EQ(rep.conductorDamaged, path.filename() == "glld.cat") << c.what;
        EXPECT_EQ(rep.clearanceDamaged, path.filename() == "hdg7.cat") << c.what;
        EXPECT_EQ(rep.koDamaged, path.filename() == kKOFileName) << c.what;
        EXPECT_EQ(cats.clearances, before.clearances) << c.what;
        EXPECT_EQ(cats.KOCat, before.KOCat) << c.what;
        if (rep.conductorDamaged) {
            for (int j = 1; j <= 2; ++j) EXPECT_EQ(cats.conductors.Cat[j], before.conductors.Cat[j]) << c.what;
        }
    }
    // A reserved element that is a number, whatever it is, is no damage.
    TempDir dir;
    writeData(dir.path, true, true);
    ClearanceTables t;
    // Any number in a reserved slot, even −123456, loads without error.
    t.GabLines[3][7] = -123456;
    writeBytes(dir.path / "hdg7.cat", serializeClearanceCatalog(t));
    Catalogues cats;
    EXPECT_TRUE(LoadCatalogues(cats, dir.path, "glld.cat").errors.empty());
}

TEST(LoadCatalogues, AnEquipmentCatalogueCutShortKeepsItsWholeEntriesAndIsDamaged) {
    TempDir dir;
    writeData(dir.path, true, true);
    std::vector<model::TyKO> ko(3);
    for (std::size_t k = 0; k < ko.size(); ++k) ko[k].FullName = "КО " + std::to_string(k);
    auto bytes = serializeKOCatalog(ko);
    // Cutting the last 100 bytes breaks only the third entry, so the first two stay whole.
    bytes.resize(bytes.size() - 100);  // the last entry cut
    writeBytes(dir.path / kKOFileName, bytes);
    Catalogues cats;
    const auto rep = LoadCatalogues(cats, dir.path, "glld.cat");
    EXPECT_TRUE(rep.koDamaged);
    ASSERT_EQ(rep.errors.size(), 1u);
    EXPECT_NE(rep.errors[0].find(kKOFileName), std::string::npos) << rep.errors[0];
    ASSERT_EQ(cats.KOCat.size(), 2u);
    EXPECT_EQ(cats.KOCat[1].FullName, "КО 1");
    // Damaged: not written over by a save of the window.
    EXPECT_EQ(rep.damaged, std::vector<std::filesystem::path>{dir.path / kKOFileName});
}

TEST(LoadCatalogues, MissingConductorFileLeavesAnEmptyCatalogue) {
    TempDir dir;
    Catalogues cats;
    auto rep = LoadCatalogues(cats, dir.path, "glld.cat");
    EXPECT_FALSE(rep.conductorFileFound);
    EXPECT_EQ(cats.conductors.CatCount, 0);
    model::LineSet set;
    // With no conductor file, new spans get a default-constructed conductor.
    useForNewSpans(set, cats);
    EXPECT_EQ(set.NewSpanConductor, model::TyConductor{});
}

TEST(ConductorRefresh, MatchingSpansTakeTheCatalogueEntry) {
    auto cat = unsortedCatalog();
    std::vector<model::TyLine> lines(2);
    lines[1].SpanCount = 2;
    lines[1].Spans.resize(3);
    // This span's conductor differs from entry 1 only in `R20` and `TMax`, so after the refresh it
    // takes the whole entry and `Frz` 52279.
    auto& same = lines[1].Spans[1];
    same.Pr = cat.Cat[1];
    same.Pr.R20 = 0.3f;  // stale data
    same.Pr.TMax = 70;
    same.Frz = 1;
    // A section of 151 matches no entry, so this span keeps its data and `Frz`.
    auto& other = lines[1].Spans[2];
    other.Pr = cat.Cat[1];
    other.Pr.SAlNom = 151;  // no entry with this section
    other.Pr.R20 = 0.3f;
    other.Frz = 1;
    RefreshConductors(lines, cat);
    EXPECT_EQ(same.Pr, cat.Cat[1]);
    EXPECT_EQ(same.Frz, 52279);
    EXPECT_EQ(other.Pr.R20, 0.3f);
    EXPECT_EQ(other.Frz, 1);
}

TEST(OpenLineFile, MissingNameGivesOneDefaultLineAndWritesNothing) {
    TempDir dir;
    model::LineSet set;
    // A fixed clock keeps the line's time-based fields the same on every run.
    set.Now = [] { return 46000.0; };
    auto out = OpenLineFile(set, dir.path / "new.ksr", unsortedCatalog());
    EXPECT_EQ(out, OpenOutcome::MissingFileDefaultLine);
    EXPECT_EQ(set.LineCount, 1);
    EXPECT_EQ(set.CurLine, 1);
    EXPECT_EQ(set.line(1).SpanCount, 1);
    // A missing file yields one line with one span in memory and creates no file on disk.
    EXPECT_FALSE(std::filesystem::exists(dir.path / "new.ksr"));
}

TEST(OpenLineFile, ReadsRefreshesAndResetsTheCurrentSpans) {
    TempDir dir;
    auto cat = unsortedCatalog();
    model::LineSet file;
    file.Now = [] { return 46000.0; };
    // The new-span conductor gets `TMax` = 60, so spans written to the file differ from the
    // catalogue's 90.
    file.NewSpanConductor = cat.Cat[1];
    file.NewSpanConductor.TMax = 60;
    model::AddLine(file);
    model::AddLine(file);
    model::WriteLineFile(dir.path / "a.ksr", file);

    model::LineSet set;
    set.CurSpan[2] = 9;
    OpenLineFile(set, dir.path / "a.ksr", cat);
    EXPECT_EQ(set.LineCount, 2);
    EXPECT_EQ(set.CurLine, 1);
    // Opening resets the stale current span 9 to 1, and the spans take the catalogue's `TMax` and
    // `Frz`.
    EXPECT_EQ(set.CurSpan[2], 1);
    EXPECT_EQ(set.span(2, 1).Pr.TMax, 90);
    EXPECT_EQ(set.span(2, 1).Frz, 52279);
}

TEST(OpenLineFile, DamagedFileLeavesTheLineSetAsItWas) {
    TempDir dir;
    model::LineSet set;
    set.Now = [] { return 46000.0; };
    model::AddLine(set);
    set.line(1).NameFrom = "в памяти";
    auto good = model::serializeLineFile(set);
    // Dropping the last 10 bytes makes the read fail at offset 0, while checking `LineCount` 1.
    good.resize(good.size() - 10);
    writeBytes(dir.path / "bad.ksr", good);
    model::LineSet before = set;
    try {
        OpenLineFile(set, dir.path / "bad.ksr", unsortedCatalog());
        FAIL();
    } catch (const model::FormatError& e) {
        EXPECT_NE(std::string(e.what()).find("bad.ksr: offset 0: LineCount 1 needs more bytes"), std::string::npos)
            << e.what();
    }
    // The failed open throws `FormatError` and leaves the lines and their count exactly as they
    // were.
    EXPECT_EQ(set.Lines, before.Lines);
    EXPECT_EQ(set.LineCount, 1);
}
