// What the commands promise when the data are not what they should be: values no
// calculation can use are refused before it starts, naming span and field; a damaged
// catalogue stops what depends on it; a damaged ksr.cfg is said once and kept aside; a
// file changed on disk is not written over unasked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "app/calculations.h"
#include "app/curves.h"
#include "app/edits.h"
#include "app/excel_export.h"
#include "app/file_commands.h"
#include "built_files.h"
#include "engine/error.h"
#include "model/files.h"
#include "model/line_file.h"
#include "scripted_asker.h"
#include "test_util.h"

namespace fs = std::filesystem;
using app::Answer;
using testutil::demoFile;
using testutil::ScriptedAsker;

namespace {

struct Env {
    testutil::TempDir data, lines;
    // Members are built in declaration order, so both temporary folders exist before the session
    // is given the data folder's path.
    app::Session s{data.path, data.path};
    ScriptedAsker asker;
    app::InPlaceWorker worker;
    Env() {
        fs::copy_file(demoFile(), lines.path / "demo.ksr");
        testutil::seedDataFolder(data.path, lines.path);
        s.loadConfig();
        s.loadCatalogues();
        s.open(demo());
        s.setCurrentLine(1);
        s.setCurrentSpan(4);
    }
    fs::path demo() const { return lines.path / "demo.ksr"; }
    // Dereferences what app::currentSpan returns without a check, so it needs the current span
    // that the constructor sets.
    const model::TySpan& span() const { return *app::currentSpan(s); }
    void change(const std::function<void(model::TySpan&)>& edit) { s.editSpan("test", 1, 4, edit); }
};

// Each message text ends with a newline, so one find searches every message; no messages give an
// empty string, on which every expected find fails.
std::string joined(const std::vector<app::Message>& m) {
    std::string t;
    for (const auto& x : m) t += x.text + "\n";
    return t;
}

}  // namespace

// Each command runs in a fresh Env with the same out-of-range current, and must name the value,
// its range and the span, must leave the line file as it was and must create neither output file.
TEST(Hardening, EveryCalculationRefusesValuesItCannotUseBeforeItStarts) {
    // Followed by the span's two support numbers and " (", this is the prefix that must name the
    // span in the text.
    const std::string where = "Пролёт ";
    struct Case {
        const char* name;
        // For the export this is the last question the asker was shown, because that command's
        // refusal reaches the user as a question.
        std::function<std::string(Env&)> run;  // what the command said
    };
    const Case cases[] = {
        {"span calculation", [](Env& e) { return joined(app::calculateSpan(e.s, e.asker).messages); }},
        {"span report from the menu", [](Env& e) { return joined(app::reportSpan(e.s).messages); }},
        {"line calculation", [](Env& e) { return joined(app::calculateLine(e.s, e.asker, e.worker).messages); }},
        {"temperature report",
         [](Env& e) {
             // The temperature report would write ksrras.txt into the lines folder; after a
             // refusal that file must not exist.
             return joined(app::permissibleTemperatures(e.s, e.worker, false, e.lines.path / "ksrras.txt").messages);
         }},
        {"series",
         [](Env& e) {
             return joined(
                 app::calculationSeries(e.s, {2, 2, 2, 1, 1, 10}, e.lines.path / "111.txt", e.worker).messages);
         }},
        {"curves", [](Env& e) { return joined(app::lineCurves(*app::currentLine(e.s), e.s.context(), 1).messages); }},
        {"export",
         [](Env& e) {
             // The export's return value is not used; if nothing was asked, the empty string fails
             // the expected find.
             app::exportExcel(e.s, e.asker, e.worker, app::ExportKind::Line, 1);
             return e.asker.asked.empty() ? std::string() : e.asker.asked.back();
         }},
    };
    for (const Case& c : cases) {
        Env e;
        // 1e6 A is above the 100000 A bound that the expected message names.
        e.change([](model::TySpan& sp) { sp.Iv = 1e6f; });  // a current no line carries
        // The edit only lives in the session, so the file read here is what was on disk before the
        // command; if it is unchanged afterwards, the refusal did not save.
        const auto before = model::readWholeFile(e.demo());
        const std::string said = c.run(e);
        // The message prints 1e6 as "1e+06".
        EXPECT_NE(said.find("ток линии Iv = 1e+06 А, допустимо 0 ≤ Iv ≤ 100000 А"), std::string::npos)
            << c.name << ": " << said;
        EXPECT_NE(said.find(where + e.span().Nop1 + " - " + e.span().Nop2 + " ("), std::string::npos) << said;
        EXPECT_EQ(model::readWholeFile(e.demo()), before) << c.name;
        // Both output files are checked after every case, not only after the commands that would
        // write them.
        EXPECT_FALSE(fs::exists(e.lines.path / "ksrras.txt")) << c.name;
        EXPECT_FALSE(fs::exists(e.lines.path / "111.txt")) << c.name;
    }
}

// Even with a breaking force of zero the span calculation asks exactly one question, and the
// scripted No then leaves it without a report.
TEST(Hardening, ABreakingForceOfZeroStillAsksItsQuestion) {
    Env e;
    e.change([](model::TySpan& sp) { sp.Frz = 0; });
    e.asker.answers = {Answer::No};
    auto r = app::calculateSpan(e.s, e.asker);
    EXPECT_FALSE(r.report);
    ASSERT_EQ(e.asker.asked.size(), 1u);
    EXPECT_EQ(e.asker.asked[0], app::kNoBreakingForceQuestion);
}

TEST(Hardening, SeriesSettingsThatLeaveThePlausibleRangeAreRefused) {
    Env e;
    // With dT = 10 the same three points are 25, 35 and 45 °C, which the calculation accepts.
    engine::SeriesSettings k{3, 1, 1, 200, 0, 0};  // 25 °C, 225 °C, 425 °C
    const std::string said = joined(app::calculationSeries(e.s, k, e.lines.path / "111.txt", e.worker).messages);
    EXPECT_NE(said.find("температура воздуха последней точки = 425 °C"), std::string::npos) << said;
    // The refused series leaves no output file.
    EXPECT_FALSE(fs::exists(e.lines.path / "111.txt"));
    k.dT = 10;
    // No messages means the settings were accepted and the file was written.
    EXPECT_TRUE(app::calculationSeries(e.s, k, e.lines.path / "111.txt", e.worker).messages.empty());
    EXPECT_TRUE(fs::exists(e.lines.path / "111.txt"));
}

TEST(Hardening, ANumberTooWideForItsSeriesColumnFillsItWithHashes) {
    Env e;
    // 100000 A is the top of the range the refusal test names, so this value passes the checks.
    e.change([](model::TySpan& sp) { sp.Iv = 100000; });  // within the range, yet heats the conductor past any column
    const auto r = app::calculationSeries(e.s, {1, 1, 1, 0, 0, 0}, e.lines.path / "111.txt", e.worker);
    // A value too wide for its column is printed as hashes; inf and nan must not appear anywhere
    // in the output.
    EXPECT_NE(r.bytes.find("| ######## |"), std::string::npos) << r.bytes;
    for (const char* bad : {"inf", "nan"}) EXPECT_EQ(r.bytes.find(bad), std::string::npos) << bad;
    // The file on disk is as long as the bytes the command returned.
    EXPECT_EQ(model::readWholeFile(e.lines.path / "111.txt").size(), r.bytes.size());
}

// Each catalogue is broken in a fresh Env, so one damaged file never hides the other.
TEST(Hardening, ADamagedCatalogueStopsTheCalculationsAndSaysWhichItIs) {
    for (const char* file : {"glld.cat", "hdg7.cat"}) {
        Env e;
        // The temporary stream truncates the file and is closed at the end of this statement, so
        // the bytes are on disk before the reload.
        std::ofstream(e.data.path / file, std::ios::binary) << "damaged";
        auto errors = e.s.loadCatalogues();
        ASSERT_FALSE(errors.empty()) << file;
        ASSERT_TRUE(e.s.calculationBlocked()) << file;
        // calculationBlocked is only dereferenced after the ASSERT above has checked it; its text
        // must contain the full path of the damaged file.
        EXPECT_NE(e.s.calculationBlocked()->find((e.data.path / file).string()), std::string::npos);
        const std::string said = joined(app::calculateSpan(e.s, e.asker).messages);
        EXPECT_NE(said.find((e.data.path / file).string()), std::string::npos) << said;
        EXPECT_NE(said.find("повреждён"), std::string::npos) << said;
        EXPECT_FALSE(app::calculateLine(e.s, e.asker, e.worker).report) << file;
    }
}

TEST(Hardening, ADamagedConfigurationIsSaidOnceAndKeptAside) {
    Env e;
    model::Config c;
    c.TDop = 500;
    // A catalogue name that climbs out of the data folder with "..", next to an out-of-range TDop.
    c.CatFile = "../../etc/x.cat";
    model::writeFileAtomically(e.data.path / "ksr.cfg", model::serializeConfig(c));
    e.s.loadConfig();
    const std::string m = e.s.configMessage();
    EXPECT_NE(m.find("TDop = 500"), std::string::npos) << m;
    EXPECT_NE(m.find("CatFile"), std::string::npos) << m;
    EXPECT_NE(m.find("ksr.cfg.bad"), std::string::npos) << m;
    EXPECT_EQ(e.s.config.TDop, 500);  // the user's value stays in the file
    // The calculations read context(), which takes the default while TDop is out of range, even
    // though config still holds 500.
    EXPECT_EQ(e.s.context().TDop, model::kDefaultTDop);
    // The bad catalogue name is replaced with glld.cat.
    EXPECT_EQ(e.s.config.CatFile, "glld.cat");
    EXPECT_TRUE(fs::exists(e.data.path / "ksr.cfg.bad"));
    // Loading again rereads ksr.cfg, where the earlier load has already replaced the catalogue
    // name.
    e.s.loadConfig();
    // Said again at each start while it stays out of range; the catalogue name was mended.
    EXPECT_EQ(e.s.configMessage().find("CatFile"), std::string::npos);
    EXPECT_NE(e.s.configMessage().find("TDop = 500"), std::string::npos);
}

TEST(Hardening, AFileChangedOnDiskIsNotWrittenOverUnasked) {
    Env e;
    // The session's edit changes NameTo, while the outside write below changes NameFrom, so each
    // side holds something the other lacks.
    app::setLineText(e.s, 1, model::LineText::NameTo, "ПС Изменённая");
    // Another program saves the file meanwhile.
    model::LineSet other;
    // The other copy is built from what is on disk, so it differs from the file only in NameFrom.
    model::ReplaceLines(other, model::ReadLineFile(e.demo()));
    other.line(1).NameFrom = "ПС Другая";
    model::WriteLineFile(e.demo(), other);
    const auto theirs = model::readWholeFile(e.demo());
    EXPECT_TRUE(e.s.changedOnDisk());

    e.asker.answers = {Answer::No};
    // With No, save returns false after exactly one question and leaves the other program's bytes
    // in place.
    EXPECT_FALSE(app::save(e.s, e.asker));
    ASSERT_EQ(e.asker.asked.size(), 1u);
    EXPECT_EQ(e.asker.asked[0], app::changedOnDiskQuestion(e.demo()));
    EXPECT_EQ(model::readWholeFile(e.demo()), theirs);

    // Cancel at the second question keeps the program open, so nothing is written and saveOnExit
    // returns false.
    e.asker.answers = {Answer::Yes, Answer::Cancel};  // leaving: save, then Cancel stays in the program
    EXPECT_FALSE(app::saveOnExit(e.s, e.asker));
    EXPECT_EQ(model::readWholeFile(e.demo()), theirs);

    e.asker.answers = {Answer::Yes};
    // Only an explicit Yes overwrites the newer file, and after that the session no longer reports
    // the file as changed on disk.
    EXPECT_TRUE(app::save(e.s, e.asker));
    EXPECT_FALSE(e.s.changedOnDisk());
    EXPECT_NE(model::readWholeFile(e.demo()), theirs);
}

TEST(Hardening, LeavingWithoutChangesLeavesANewerFileAsItIs) {
    Env e;
    model::LineSet other;
    model::ReplaceLines(other, model::ReadLineFile(e.demo()));
    other.line(1).NameFrom = "ПС Другая";
    model::WriteLineFile(e.demo(), other);
    const auto theirs = model::readWholeFile(e.demo());
    e.asker.answers = {Answer::Yes};
    EXPECT_TRUE(app::saveOnExit(e.s, e.asker));
    // With no unsaved edits only the exit question is asked: neither the save question nor the
    // changed-on-disk question.
    EXPECT_EQ(e.asker.asked, std::vector<std::string>{" Вы действительно хотите выйти из программы? "});
    EXPECT_EQ(model::readWholeFile(e.demo()), theirs);
}

// The unsaved flag follows the saved point in the history, not the number of commands.
TEST(Hardening, UnsavedChangesFollowTheHistory) {
    Env e;
    EXPECT_FALSE(e.s.hasUnsavedChanges());
    const std::string comment = e.span().Comm;
    // The new comment is always different from the old one, so the edit is a real change.
    e.change([&](model::TySpan& sp) { sp.Comm = comment == "x" ? "y" : "x"; });
    EXPECT_TRUE(e.s.hasUnsavedChanges());
    ASSERT_TRUE(e.s.undo());  // back to what the file holds
    EXPECT_FALSE(e.s.hasUnsavedChanges());
    EXPECT_EQ(e.span().Comm, comment);
    ASSERT_TRUE(e.s.redo());
    EXPECT_TRUE(e.s.hasUnsavedChanges());
    ASSERT_TRUE(app::save(e.s, e.asker));
    EXPECT_FALSE(e.s.hasUnsavedChanges());
    // Once the edit is saved, undoing it moves away from the saved point.
    ASSERT_TRUE(e.s.undo());  // the file holds the edit now; taking it back is a change
    EXPECT_TRUE(e.s.hasUnsavedChanges());
    // A command that changes nothing is not one: nothing to save, nothing to undo.
    const auto depth = e.s.history().size();
    e.change([](model::TySpan&) {});
    EXPECT_EQ(e.s.history().size(), depth);
}
