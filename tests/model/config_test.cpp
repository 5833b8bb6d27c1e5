/*
 * Tests how the program's settings record (ksr.cfg) and its folder file (LODL.txt) are loaded,
 * saved, repaired and reported, and how the data folder is chosen. Each test works in a fresh
 * TempDir as the data folder, writing raw files and then calling LoadConfig, which returns the
 * record, the folder file, whether defaults were written, the problems found and where a bad file
 * was kept. PeekConfig is the read-only counterpart: it must yield the same record and problem
 * texts while writing nothing. resolveDataFolder and programFolder are driven over fake install
 * trees.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "model/bytes.h"
#include "model/config.h"
#include "model/files.h"
#include "test_util.h"

using namespace model;
namespace fs = std::filesystem;

namespace {
using testutil::TempDir;
// Binary mode keeps "\r\n" exactly as written, so the tests control every byte on disk.
void writeText(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }
}  // namespace

TEST(Config, FirstStartWritesDefaultsBeforeReadingTheFolderFile) {
    TempDir dir;
    // Only the folder file exists, with no ksr.cfg beside it; a first start overwrites this folder
    // file too.
    writeText(dir.path / "LODL.txt", "/some/where\r\n5\r\n");  // replaced by the defaults
    auto lc = LoadConfig(dir.path);
    EXPECT_TRUE(lc.wroteDefaults);
    // 812 bytes is the size of one serialized record.
    EXPECT_EQ(fs::file_size(dir.path / "ksr.cfg"), 812u);
    auto bytes = readWholeFile(dir.path / "LODL.txt");
    // The default folder file: an empty folder line and index 0, with CRLF endings.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "\r\n0\r\n");
    EXPECT_EQ(lc.folder.LineFolder, "");
    EXPECT_EQ(lc.folder.FileIndex, 0);
    EXPECT_EQ(lc.config.CatFile, "glld.cat");
    EXPECT_EQ(lc.config.RezFile, "ksr.rez");
    EXPECT_EQ(lc.config.TDop, 70);
    EXPECT_EQ(lc.config.Reserved788, 90);
    EXPECT_EQ(lc.config.Reserved796, 80);
}

TEST(Config, StoredSettingsAreKept) {
    TempDir dir;
    Config c;
    c.FileName = (dir.path / "сеть.ksr").string();
    c.WinWidth = 1200;
    c.TDop = 65;
    SaveConfig(dir.path, c, FolderFile{"/data/lines", 3});
    auto lc = LoadConfig(dir.path);
    EXPECT_FALSE(lc.wroteDefaults);
    // Comparing whole records checks that every field, including the Cyrillic file name, comes
    // back unchanged.
    EXPECT_EQ(lc.config, c);
    EXPECT_EQ(lc.folder.LineFolder, "/data/lines");
    EXPECT_EQ(lc.folder.FileIndex, 3);
}

TEST(Config, AnOpenFilePathTheFieldCannotHoldIsNotStoredCut) {
    // Stored cut, the next start would open another file, or the save would fail.
    for (const std::string& name : {std::string("/home/u/Café/сеть.ksr"), "/data/" + std::string(260, 'x') + ".ksr"}) {
        TempDir dir;
        Config c;
        c.FileName = name;
        SaveConfig(dir.path, c, FolderFile{"/data/lines", 0});
        // A name the field cannot hold comes back empty rather than cut short; the substr only
        // shortens the failure message.
        EXPECT_EQ(LoadConfig(dir.path).config.FileName, "") << name.substr(0, 20);
    }
}

TEST(Config, FolderFileRules) {
    TempDir dir;
    SaveConfig(dir.path, Config{}, FolderFile{"x", 0});
    fs::remove(dir.path / "LODL.txt");
    // With LODL.txt gone, the data folder itself becomes the line folder.
    EXPECT_EQ(LoadConfig(dir.path).folder.LineFolder, dir.path.string());  // missing: the data folder

    writeText(dir.path / "LODL.txt", "/lines\r\n\r\n");
    // An empty index line reads as 1, not 0.
    EXPECT_EQ(LoadConfig(dir.path).folder.FileIndex, 1);      // empty second line
    writeText(dir.path / "LODL.txt", "/lines\xC0\r\n2\r\n");  // CP1251 on disk
    // The byte on disk is decoded from CP1251, so the name comes back as UTF-8 Cyrillic.
    EXPECT_EQ(LoadConfig(dir.path).folder.LineFolder, "/linesА");
    writeText(dir.path / "LODL.txt", "/lines\r\nzwei\r\n");
    // A non-numeric index is an error, unlike a damaged ksr.cfg, which is replaced.
    EXPECT_THROW(LoadConfig(dir.path), FormatError);
}

TEST(Config, DamagedConfigIsReplacedByDefaults) {
    TempDir dir;
    // A file of the wrong size counts as damaged: it becomes the default record, rewritten at 812
    // bytes.
    writeText(dir.path / "ksr.cfg", std::string(100, 'x'));
    auto lc = LoadConfig(dir.path);
    EXPECT_TRUE(lc.wroteDefaults);
    EXPECT_EQ(lc.config, Config{});
    EXPECT_EQ(fs::file_size(dir.path / "ksr.cfg"), 812u);
    // A missing file gives the defaults instead of an error.
    EXPECT_EQ(PeekConfig(dir.path / "absent"), Config{});
}

TEST(Config, InstalledProgramUsesASeededUserFolder) {
    TempDir program, home;
    for (const char* f : {"glld.cat", "hdg7.cat"}) {
        writeText(program.path / f, f);
    }
    fs::create_directories(program.path / "demo");
    writeText(program.path / "demo" / "a.ksr", "demo");
    const auto user = home.path / "ksr";
    // With true, the program folder is used as is and no user folder is made; with false, the
    // catalogues and the demo folder are copied into the user folder.
    EXPECT_EQ(resolveDataFolder(program.path, user, true), program.path);
    EXPECT_FALSE(fs::exists(user));
    EXPECT_EQ(resolveDataFolder(program.path, user, false), user);
    EXPECT_TRUE(fs::exists(user / "glld.cat"));
    EXPECT_TRUE(fs::exists(user / "hdg7.cat"));
    EXPECT_TRUE(fs::exists(user / "demo" / "a.ksr"));
    // The user's own edits are never replaced by the installed copies, and a working folder
    // the user emptied stays empty; only a file or folder that is gone comes back.
    writeText(user / "glld.cat", "edited");
    fs::remove(user / "hdg7.cat");
    fs::rename(user / "demo" / "a.ksr", user / "demo" / "mine.ksr");
    // A later call restores only what is missing: hdg7.cat comes back, the edited glld.cat stays,
    // and demo is left as it is because the folder still exists.
    resolveDataFolder(program.path, user, false);
    auto bytes = readWholeFile(user / "glld.cat");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "edited");
    EXPECT_TRUE(fs::exists(user / "hdg7.cat"));
    EXPECT_FALSE(fs::exists(user / "demo" / "a.ksr"));
    fs::remove_all(user / "demo");
    resolveDataFolder(program.path, user, false);
    EXPECT_TRUE(fs::exists(user / "demo" / "a.ksr"));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(user)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    // The sorted listing shows that no temporary or partly copied entries were left behind.
    EXPECT_EQ(names, (std::vector<std::string>{"demo", "glld.cat", "hdg7.cat"}));  // nothing half copied
}

TEST(Config, InstalledProgramFindsItsFilesUnderShareAndNeverWritesThere) {
    TempDir root;
    for (const char* d : {"usr/bin", "usr/lib/ksr", "usr/share/ksr", "build", "opt/bin", "opt/lib/ksr"})
        fs::create_directories(root.path / d);
    writeText(root.path / "usr/share/ksr/glld.cat", "installed");
    struct Case {
        const char* exe;
        const char* program;
        bool installed;
    };
    // The helper in lib/ksr shares the tool's files; a bin or lib/ksr without share/ksr
    // beside it is a folder of its own.
    for (const auto& c : {Case{"usr/bin", "usr/share/ksr", true}, Case{"usr/lib/ksr", "usr/share/ksr", true},
                          Case{"build", "build", false}, Case{"opt/bin", "opt/bin", false},
                          Case{"opt/lib/ksr", "opt/lib/ksr", false}}) {
        // usr/bin and usr/lib/ksr map to usr/share/ksr because that folder exists beside them;
        // under opt it does not, so each folder stands for itself.
        EXPECT_EQ(programFolder(root.path / c.exe), root.path / c.program) << c.exe;
        EXPECT_EQ(isInstalledProgramFolder(root.path / c.program), c.installed) << c.exe;
    }

    // Even when the installed folder is writable (run by root) the data go to the user's folder.
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied, because setenv may invalidate the pointer getenv returned; the variable is restored
    // before any check so a failure cannot leak it.
    const std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", (root.path / "home").c_str(), 1);
    const auto data = resolveDataFolder(root.path / "usr/share/ksr");
    const auto build = resolveDataFolder(root.path / "build");
    if (old)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(data, root.path / "home" / "ksr");
    EXPECT_TRUE(fs::exists(data / "glld.cat"));
    EXPECT_EQ(build, root.path / "build");
    // share/ksr still holds only its one installed file.
    EXPECT_EQ(std::distance(fs::directory_iterator(root.path / "usr/share/ksr"), fs::directory_iterator()), 1);
}

TEST(Config, ValuesTheProgramCannotUseAreReplacedAndTheFileKeptAside) {
    struct Case {
        const char* name;
        std::function<void(Config&)> damage;  // applied to a sound record
        std::size_t size;                     // of the file written; 812 for the record
        const char* said;                     // in the one problem reported
        Config expected;                      // what the program then uses
    };
    // Fields other than the defaults make it visible whether a repair kept them or fell back to
    // Config{}.
    Config sound;
    sound.FileName = "/lines/net.ksr";
    sound.TDop = 80;
    sound.CatFile = "мои провода.cat";
    auto with = [&](auto f) {
        Config c = sound;
        f(c);
        return c;
    };
    // A truncated file loses the whole record; a bad CatFile resets only that field and keeps the
    // rest of the sound record.
    const Case cases[] = {
        {"size", [](Config&) {}, 500, "размер файла 500 байт вместо 812", Config{}},
        {"CatFile up", [](Config& c) { c.CatFile = "../glld.cat"; }, 812, "CatFile \"../glld.cat\"",
         with([](Config& c) { c.CatFile = kDefaultCatFile; })},
        {"CatFile absolute", [](Config& c) { c.CatFile = "/etc/passwd.cat"; }, 812, "CatFile \"/etc/passwd.cat\"",
         with([](Config& c) { c.CatFile = kDefaultCatFile; })},
        {"CatFile not .cat", [](Config& c) { c.CatFile = "glld.txt"; }, 812, "не имя файла *.cat",
         with([](Config& c) { c.CatFile = kDefaultCatFile; })},
    };
    for (const Case& c : cases) {
        TempDir dir;
        Config damaged = sound;
        c.damage(damaged);
        auto bytes = serializeConfig(damaged);
        // Cuts the bytes to 500 in the size case; the CatFile cases keep all 812.
        bytes.resize(c.size);
        writeText(dir.path / "ksr.cfg", std::string(bytes.begin(), bytes.end()));
        writeText(dir.path / "LODL.txt", "/lines\r\n2\r\n");

        std::vector<std::string> peeked;
        EXPECT_EQ(PeekConfig(dir.path, &peeked), c.expected) << c.name;  // the batch tool: a warning
        EXPECT_FALSE(fs::exists(dir.path / "ksr.cfg.bad")) << c.name;    // and nothing written

        auto lc = LoadConfig(dir.path);
        ASSERT_EQ(lc.problems.size(), 1u) << c.name;
        EXPECT_NE(lc.problems[0].find(c.said), std::string::npos) << lc.problems[0];
        EXPECT_EQ(peeked, lc.problems) << c.name;
        EXPECT_EQ(lc.config, c.expected) << c.name;
        EXPECT_EQ(lc.folder.LineFolder, "/lines") << c.name;  // the folder file is not touched
        // The bad file is kept byte for byte as ksr.cfg.bad, and the repaired record takes its
        // place.
        EXPECT_EQ(lc.keptAs, dir.path / "ksr.cfg.bad");
        EXPECT_EQ(readWholeFile(dir.path / "ksr.cfg.bad"), bytes) << c.name;
        EXPECT_EQ(readWholeFile(dir.path / "ksr.cfg"), serializeConfig(c.expected)) << c.name;
        // The second load finds the repaired file, so the problem is reported only once.
        EXPECT_TRUE(LoadConfig(dir.path).problems.empty()) << c.name;  // said once
    }
}

TEST(Config, ALongTermTemperatureIsUsedAsSetOrSaidAndLeftInTheFile) {
    struct Case {
        float stored;
        float used;
        const char* said;  // empty: nothing to say
    };
    for (const Case& c :
         {Case{30, 30, ""}, Case{0.5f, 0.5f, ""}, Case{250, 250, ""}, Case{300, 70, "TDop = 300 °C"},
          Case{0, 70, "TDop = 0 °C"}, Case{-5, 70, "TDop = -5 °C"}, Case{std::nanf(""), 70, "TDop = не число"}}) {
        SCOPED_TRACE(c.stored);
        TempDir dir;
        Config cfg;
        cfg.TDop = c.stored;
        SaveConfig(dir.path, cfg, FolderFile{"/x", 1});
        const auto bytes = readWholeFile(dir.path / "ksr.cfg");
        EXPECT_EQ(usableTDop(c.stored), c.used);
        std::vector<std::string> peeked;
        const Config seen = PeekConfig(dir.path, &peeked);
        const auto lc = LoadConfig(dir.path);
        if (*c.said) {
            ASSERT_EQ(lc.problems.size(), 1u);
            EXPECT_NE(lc.problems[0].find(c.said), std::string::npos) << lc.problems[0];
            EXPECT_NE(lc.problems[0].find("используется 70 °C"), std::string::npos) << lc.problems[0];
            EXPECT_EQ(peeked, lc.problems);
        } else {
            EXPECT_TRUE(lc.problems.empty());
        }
        // The file and the record keep the user's value; nothing is put aside.
        EXPECT_EQ(readWholeFile(dir.path / "ksr.cfg"), bytes);
        EXPECT_FALSE(fs::exists(dir.path / "ksr.cfg.bad"));
        // NaN never equals itself, so the NaN case is checked with isnan, and exact equality is
        // used only for the others.
        EXPECT_EQ(std::isnan(lc.config.TDop), std::isnan(c.stored));
        if (!std::isnan(c.stored)) {
            EXPECT_EQ(lc.config.TDop, c.stored);
        }
        // PeekConfig also keeps the stored value; the comparison fails only for NaN.
        EXPECT_EQ(seen.TDop == c.stored, !std::isnan(c.stored));
    }
}

TEST(Config, CatalogueNamesStayInTheDataFolder) {
    for (const char* good : {"glld.cat", "мои провода.cat", "GLLD.CAT", "a.cat"})
        EXPECT_TRUE(isPlainCatalogueName(good)) << good;
    // Rejects empty and bare extensions, parent references, absolute paths, subfolders, drive
    // prefixes, other extensions and control characters; the uppercase .CAT above is accepted.
    for (const char* bad : {"", ".cat", "..", "../glld.cat", "x/../glld.cat", "/etc/glld.cat", "sub/glld.cat",
                            "C:\\glld.cat", "c:glld.cat", "glld.cat.txt", "glld", "gl\nld.cat"})
        EXPECT_FALSE(isPlainCatalogueName(bad)) << bad;
}

TEST(Config, ASoundConfigurationSaysNothing) {
    TempDir dir;
    Config c;
    c.TDop = 40;
    SaveConfig(dir.path, c, FolderFile{"/x", 1});
    auto lc = LoadConfig(dir.path);
    EXPECT_TRUE(lc.problems.empty());
    EXPECT_FALSE(lc.wroteDefaults);
    // A valid record reports nothing, writes no defaults and keeps no bad copy.
    EXPECT_FALSE(fs::exists(dir.path / "ksr.cfg.bad"));
}
