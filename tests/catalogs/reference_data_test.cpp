// The catalogues and demo network shipped beside the programs.
#include <gtest/gtest.h>

#include "catalogs/catalogues.h"
#include "model/line_file.h"
#include "model/text.h"

using namespace catalogs;

namespace {
// Loads the shipped catalogues on the first call through a function-local static; the load checks
// run inside whichever test calls it first, and later tests share the same object.
const Catalogues& shipped() {
    static Catalogues cats = [] {
        Catalogues c;
        auto rep = LoadCatalogues(c, KSR_DATA_DIR, "glld.cat");
        EXPECT_TRUE(rep.errors.empty());
        EXPECT_TRUE(rep.clearanceFileFound);
        return c;
    }();
    return cats;
}
}  // namespace

TEST(ReferenceData, ConductorCatalogueHoldsTheStandardConductors) {
    const auto& c = shipped().conductors;
    // A lower bound, so the test does not depend on the exact number of entries.
    EXPECT_GT(c.CatCount, 60);
    bool found = false;
    for (int j = 1; j <= c.CatCount; ++j) {
        // An entry is found by its key, mark plus nominal aluminium and steel sections, and then
        // checked against fixed values.
        if (c.Cat[j].Mark == "АС" && c.Cat[j].SAlNom == 150 && c.Cat[j].SStNom == 24) {
            found = true;
            EXPECT_FLOAT_EQ(c.Cat[j].R20, 0.2039f);
            EXPECT_FLOAT_EQ(c.Cat[j].TMax, 90);
            EXPECT_FLOAT_EQ(c.CatFrz[j], 52279);
            EXPECT_GT(c.CatSAl[j], 140);
            EXPECT_EQ(c.Cat[j].AlfaR, kLoadedAlfaR);
        }
        if (j > 1) {
            // The marks of the loaded entries must be in nondescending compareCp1251 order.
            EXPECT_LE(model::compareCp1251(c.Cat[j - 1].Mark, c.Cat[j].Mark), 0);
        }
    }
    EXPECT_TRUE(found);
}

TEST(ReferenceData, ClearanceTablesOfBothEditions) {
    const auto& t = shipped().clearances;
    EXPECT_FLOAT_EQ(t.GabGround[4][0], 7);  // 110 kV, populated
    EXPECT_FLOAT_EQ(t.GabGround[4][1], 6);  // 110 kV, unpopulated
    EXPECT_FLOAT_EQ(t.GabLines[4][0], 3);
    EXPECT_FLOAT_EQ(t.GabObjects[4][1], 7);  // road under a 110 kV line
    EXPECT_FLOAT_EQ(t.WindByRegion[2], 29);
    EXPECT_FLOAT_EQ(t.IceByRegion[3], 2.0f);
    Catalogues six;
    // Setting RulesEdition before loading selects the other edition's clearance tables.
    six.RulesEdition = 6;
    LoadCatalogues(six, KSR_DATA_DIR, "glld.cat");
    EXPECT_FLOAT_EQ(six.clearances.WindByRegion[1], 21);
    EXPECT_FLOAT_EQ(six.clearances.GabGround[0][0], 0);  // no 750 kV in that edition
}

TEST(ReferenceData, EquipmentAndDemoNetwork) {
    const auto& ko = shipped().KOCat;
    EXPECT_EQ(ko.size(), 14u);
    EXPECT_EQ(entriesOfKind(ko, model::KOMinelayer).size(), 3u);
    auto lines =
        model::ReadLineFile(std::filesystem::path(KSR_DATA_DIR) / "demo" / "ВЛ 110 кВ Северная - Заречная.ksr");
    ASSERT_EQ(lines.size(), 2u);
    const auto& l = lines[1];
    EXPECT_EQ(l.UIndex, 4);
    EXPECT_EQ(l.SpanCount, 12);
    int obstacles = 0, profiles = 0;
    for (int k = 1; k <= l.SpanCount; ++k) {
        obstacles += l.Spans[std::size_t(k)].PrepCount;
        // The comparison adds 1 for each span whose first ground point has X above 0.001.
        profiles += l.Spans[std::size_t(k)].Zem[1].X > 0.001f;
        EXPECT_GT(l.Spans[std::size_t(k)].Zam[1].DateTime, 0.001);
        EXPECT_GT(l.Spans[std::size_t(k)].Frz, 0);
    }
    EXPECT_GE(obstacles, 3);
    EXPECT_GE(profiles, 2);
    EXPECT_EQ(l.Switch1.KOType, model::KOSwitch);
    EXPECT_FALSE(l.Transformer2.FullName.empty());
}
