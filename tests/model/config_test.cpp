#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "model/bytes.h"
#include "model/config.h"
#include "model/files.h"

using namespace model;
namespace fs = std::filesystem;

namespace {
struct TempDir {
    fs::path path =
        fs::temp_directory_path() / ("ksr_cfg_" + std::to_string(::getpid()) + "_" + std::to_string(::rand()));
    TempDir() { fs::create_directories(path); }
    ~TempDir() { fs::remove_all(path); }
};
void writeText(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }
}  // namespace

TEST(Config, FirstStartWritesDefaultsBeforeReadingTheFolderFile) {
    TempDir dir;
    writeText(dir.path / "LODL.txt", "/some/where\r\n5\r\n");  // replaced by the defaults
    auto lc = LoadConfig(dir.path);
    EXPECT_TRUE(lc.wroteDefaults);
    EXPECT_EQ(fs::file_size(dir.path / "ksr.cfg"), 812u);
    auto bytes = readWholeFile(dir.path / "LODL.txt");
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
    EXPECT_EQ(lc.config, c);
    EXPECT_EQ(lc.folder.LineFolder, "/data/lines");
    EXPECT_EQ(lc.folder.FileIndex, 3);
}

TEST(Config, FolderFileRules) {
    TempDir dir;
    SaveConfig(dir.path, Config{}, FolderFile{"x", 0});
    fs::remove(dir.path / "LODL.txt");
    EXPECT_EQ(LoadConfig(dir.path).folder.LineFolder, dir.path.string());  // missing: the data folder

    writeText(dir.path / "LODL.txt", "/lines\r\n\r\n");
    EXPECT_EQ(LoadConfig(dir.path).folder.FileIndex, 1);      // empty second line
    writeText(dir.path / "LODL.txt", "/lines\xC0\r\n2\r\n");  // CP1251 on disk
    EXPECT_EQ(LoadConfig(dir.path).folder.LineFolder, "/linesА");
    writeText(dir.path / "LODL.txt", "/lines\r\nzwei\r\n");
    EXPECT_THROW(LoadConfig(dir.path), FormatError);
}

TEST(Config, DamagedConfigIsReplacedByDefaults) {
    TempDir dir;
    writeText(dir.path / "ksr.cfg", std::string(100, 'x'));
    auto lc = LoadConfig(dir.path);
    EXPECT_TRUE(lc.wroteDefaults);
    EXPECT_EQ(lc.config, Config{});
    EXPECT_EQ(fs::file_size(dir.path / "ksr.cfg"), 812u);
    EXPECT_EQ(PeekConfig(dir.path / "absent"), Config{});
}

TEST(Config, InstalledProgramUsesASeededUserFolder) {
    TempDir program, home;
    for (const char* f : {"glld.cat", "hdg7.cat"}) {
        writeText(program.path / f, f);
    }
    const auto user = home.path / "ksr";
    EXPECT_EQ(resolveDataFolder(program.path, user, true), program.path);
    EXPECT_EQ(resolveDataFolder(program.path, user, false), user);
    EXPECT_TRUE(fs::exists(user / "glld.cat"));
    EXPECT_TRUE(fs::exists(user / "hdg7.cat"));
    // The user's own edits are never replaced by the installed copies.
    writeText(user / "glld.cat", "edited");
    resolveDataFolder(program.path, user, false);
    auto bytes = readWholeFile(user / "glld.cat");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "edited");
}
