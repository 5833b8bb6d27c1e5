#include <gtest/gtest.h>

#include "catalogs/catalogues.h"
#include "model/bytes.h"
#include "model/files.h"
#include "model/line_file.h"
#include "test_util.h"

using namespace catalogs;
using testutil::TempDir;
using testutil::writeBytes;

namespace {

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
    EXPECT_TRUE(cats.KOCat.empty());
    EXPECT_EQ(cats.conductors.Cat[1].Mark, "АС");  // file order
}

TEST(LoadCatalogues, DamagedFilesAreReportedAndChangeNothing) {
    TempDir dir;
    writeData(dir.path, true, true);
    Catalogues cats;
    LoadCatalogues(cats, dir.path, "glld.cat");
    const auto before = cats.conductors.Cat[1];
    writeBytes(dir.path / "glld.cat", {5, 1, 2, 3});                     // five entries announced, none there
    writeBytes(dir.path / kKOFileName, std::vector<std::uint8_t>(471));  // not whole records
    auto rep = LoadCatalogues(cats, dir.path, "glld.cat");
    ASSERT_EQ(rep.errors.size(), 2u);
    EXPECT_NE(rep.errors[0].find("glld.cat"), std::string::npos);
    EXPECT_NE(rep.errors[1].find("not a whole number of 470-byte records"), std::string::npos);
    EXPECT_EQ(cats.conductors.CatCount, 2);
    EXPECT_EQ(cats.conductors.Cat[1], before);
    EXPECT_EQ(cats.KOCat.size(), 2u);
}

TEST(LoadCatalogues, MissingConductorFileLeavesAnEmptyCatalogue) {
    TempDir dir;
    Catalogues cats;
    auto rep = LoadCatalogues(cats, dir.path, "glld.cat");
    EXPECT_FALSE(rep.conductorFileFound);
    EXPECT_EQ(cats.conductors.CatCount, 0);
    model::LineSet set;
    useForNewSpans(set, cats);
    EXPECT_EQ(set.NewSpanConductor, model::TyConductor{});
}

TEST(ConductorRefresh, MatchingSpansTakeTheCatalogueEntry) {
    auto cat = unsortedCatalog();
    std::vector<model::TyLine> lines(2);
    lines[1].SpanCount = 2;
    lines[1].Spans.resize(3);
    auto& same = lines[1].Spans[1];
    same.Pr = cat.Cat[1];
    same.Pr.R20 = 0.3f;  // stale data
    same.Pr.TMax = 70;
    same.Frz = 1;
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
    set.Now = [] { return 46000.0; };
    auto out = OpenLineFile(set, dir.path / "new.ksr", unsortedCatalog());
    EXPECT_EQ(out, OpenOutcome::MissingFileDefaultLine);
    EXPECT_EQ(set.LineCount, 1);
    EXPECT_EQ(set.CurLine, 1);
    EXPECT_EQ(set.line(1).SpanCount, 1);
    EXPECT_FALSE(std::filesystem::exists(dir.path / "new.ksr"));
}

TEST(OpenLineFile, ReadsRefreshesAndResetsTheCurrentSpans) {
    TempDir dir;
    auto cat = unsortedCatalog();
    model::LineSet file;
    file.Now = [] { return 46000.0; };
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
    EXPECT_EQ(set.Lines, before.Lines);
    EXPECT_EQ(set.LineCount, 1);
}
