// "ksr full-calc" is the window's "Полный расчёт" (the same routine, the same states), and
// "ksr dump" reads every kind of file the program keeps.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/session.h"
#include "app/span_commands.h"
#include "app/worker.h"
#include "built_files.h"
#include "catalogs/clearance_catalog.h"
#include "catalogs/conductor_catalog.h"
#include "cli/commands.h"
#include "cli/options.h"
#include "cli/pdf_output.h"
#include "engine/measurements.h"
#include "model/bytes.h"
#include "model/files.h"
#include "model/line_file.h"
#include "model/line_set.h"
#include "test_util.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const fs::path kBuild = KSR_BUILD_DIR;
const fs::path kDemo = testutil::demoFile();

struct Outcome {
    int code = 0;
    std::string out, err;
};
Outcome ksr(std::vector<std::string> args) {
    args.insert(args.end(), {"--data", kBuild.string()});
    std::ostringstream out, err;
    Outcome r;
    r.code = cli::run(args, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// The demo network with span 3's latest measurement at the height of the chord: its sag is 0.
fs::path withZeroSag(const fs::path& folder) {
    model::LineSet set;
    model::ReplaceLines(set, model::ReadLineFile(kDemo));
    model::TySpan& s = set.span(1, 3);
    const int m = engine::latestMeasurement(s);
    s.Zam[m].Hmid += float(engine::measuredSagAt(s, m));
    const fs::path file = folder / "net.ksr";
    model::WriteLineFile(file, set);
    return file;
}

}  // namespace

TEST(FullCalcCommand, GivesTheStatesOfTheWindowsFullCalculation) {
    testutil::TempDir tmp;
    const fs::path file = withZeroSag(tmp.path);
    const auto bytes = model::readWholeFile(file);

    // What the window's command leaves in the line, by method.
    for (const char* method : {"one", "two"}) {
        app::Session s(kBuild, kBuild);
        app::openBatchSession(s, file, 7);
        s.twoPointMethod = std::string(method) == "two";
        app::InPlaceWorker worker;
        ASSERT_TRUE(app::fullCalculation(s, worker).messages.empty());

        const Outcome r = ksr({"full-calc", file.string(), "--line", "1", "--method", method, "--json"});
        ASSERT_EQ(r.code, 0) << r.err;
        const json j = json::parse(r.out);
        ASSERT_EQ(j["spans"].size(), 12u);
        for (int k = 1; k <= 12; ++k) {
            const auto& sp = s.set.span(1, k);
            const json& row = j["spans"][std::size_t(k - 1)];
            EXPECT_EQ(row["Si"].get<float>(), sp.Si) << method << " " << k;
            EXPECT_EQ(row["Tv"].get<float>(), sp.Tv);
            EXPECT_EQ(row["V"].get<float>(), sp.V);
            EXPECT_EQ(row["Bg"].get<float>(), sp.Bg);
        }
        // The zero sag leaves span 3 as it was in the one-point method, and says so.
        const bool one = std::string(method) == "one";
        EXPECT_EQ(j["spans"][2]["zeroSag"], one);
        EXPECT_EQ(r.err.find("note: пролёт 3 (43 - 44)") != std::string::npos, one) << r.err;
    }
    // Without --save nothing is written; with it, the states go into the file named.
    EXPECT_EQ(model::readWholeFile(file), bytes);
    const fs::path out = tmp.path / "out.ksr";
    const Outcome text = ksr({"full-calc", file.string(), "--line", "1", "--save", out.string()});
    ASSERT_EQ(text.code, 0) << text.err;
    EXPECT_NE(text.out.find("    1 41 - 42"), std::string::npos) << text.out;
    EXPECT_EQ(model::readWholeFile(file), bytes);
    model::LineSet saved;
    model::ReplaceLines(saved, model::ReadLineFile(out));
    EXPECT_EQ(saved.span(1, 1).Tv, 25);
    EXPECT_NE(model::readWholeFile(out), bytes);
    // Saved over the line file itself, as --save of the reports does.
    EXPECT_EQ(ksr({"full-calc", file.string(), "--line", "1", "--save", file.string()}).code, 0);
    EXPECT_EQ(model::readWholeFile(file), model::readWholeFile(out));
}

TEST(DumpCommand, CataloguesAndTheConfigurationAsTheyAreRead) {
    const Outcome cat = ksr({"dump", (kBuild / "glld.cat").string()});
    ASSERT_EQ(cat.code, 0) << cat.err;
    catalogs::ConductorCatalog c;
    ASSERT_TRUE(catalogs::LoadConductorCatalogue(c, kBuild / "glld.cat"));
    const json jc = json::parse(cat.out);
    ASSERT_EQ(jc["CatCount"], c.CatCount);
    EXPECT_EQ(jc["Cat"][0]["Mark"], c.Cat[1].Mark);
    EXPECT_EQ(jc["Cat"][0]["D"].get<float>(), c.Cat[1].D);
    EXPECT_EQ(jc["CatFrz"].size(), 255u);
    EXPECT_EQ(jc["CatFrz"][0].get<float>(), c.CatFrz[1]);

    catalogs::ClearanceTables t;
    ASSERT_TRUE(catalogs::LoadClearanceCatalogue(t, kBuild / "hdg6.cat"));
    const json jt = json::parse(ksr({"dump", (kBuild / "hdg6.cat").string()}).out);
    EXPECT_EQ(jt["GabGround"][3][1].get<float>(), t.GabGround[3][1]);
    EXPECT_EQ(jt["GabLines"][4].size(), 24u);
    EXPECT_EQ(jt["WindByRegion"][0].get<float>(), t.WindByRegion[1]);

    const json jk = json::parse(ksr({"dump", (kBuild / "концевое оборудование.cat").string()}).out);
    EXPECT_GT(jk["Count"], 0);
    EXPECT_EQ(jk["KOCat"][0]["DDTN"].size(), 13u);

    testutil::TempDir tmp;
    model::Config cfg;
    cfg.TDop = 80;
    cfg.CatFile = "мой.cat";
    model::writeFileAtomically(tmp.path / "ksr.cfg", model::serializeConfig(cfg));
    const json jcfg = json::parse(ksr({"dump", (tmp.path / "ksr.cfg").string()}).out);
    EXPECT_EQ(jcfg["TDop"], 80);
    EXPECT_EQ(jcfg["CatFile"], "мой.cat");

    // The kind a name does not say is given with --as; the wrong kind is a damaged file.
    fs::copy_file(kBuild / "hdg7.cat", tmp.path / "tables.bin");
    EXPECT_EQ(ksr({"dump", (tmp.path / "tables.bin").string(), "--as", "clearances"}).code, 0);
    EXPECT_THROW(ksr({"dump", (tmp.path / "tables.bin").string()}), model::FormatError);
    EXPECT_THROW(ksr({"dump", (tmp.path / "tables.bin").string(), "--as", "tables"}), cli::UsageError);
}

// The report file or line file a command replaced before its --pdf document failed goes back
// as it was: the old contents, or no file where there was none; a kept one stays new.
TEST(RestorableOutput, PutsTheFileBackUnlessKept) {
    struct Case {
        const char* name;
        bool existed, kept;
        std::optional<std::string> after;
    } cases[] = {
        {"replaced, then the command failed", true, false, "old"},
        {"new, then the command failed", false, false, std::nullopt},
        {"replaced and kept", true, true, "new"},
        {"new and kept", false, true, "new"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testutil::TempDir tmp;
        const fs::path file = tmp.path / "ksrras.txt";
        if (c.existed) model::writeFileAtomically(file, {'o', 'l', 'd'});
        {
            cli::Restorable r(file);
            model::writeFileAtomically(file, {'n', 'e', 'w'});
            if (c.kept) r.keep();
        }
        if (c.after) {
            const auto bytes = model::readWholeFile(file);
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), *c.after);
        } else {
            EXPECT_FALSE(fs::exists(file));
        }
        // Nothing left beside it.
        EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path), fs::directory_iterator()), c.after ? 1 : 0);
    }
}
