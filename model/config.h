#pragma once
// "ksr.cfg" (an 812-byte record) and the folder file "LODL.txt", and where they live.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace model {

inline constexpr std::size_t kConfigSize = 812;
inline constexpr float kDefaultTDop = 70;  // permissible long-term conductor temperature, °C
inline constexpr float kMaxTDop = 250;     // °C, above any long-term conductor temperature there is
inline constexpr const char* kDefaultCatFile = "glld.cat";
inline constexpr const char* kBadConfigName = "ksr.cfg.bad";

struct Config {
    std::string FileName;  // current line file
    std::string CatFile = kDefaultCatFile;
    std::string RezFile = "ksr.rez";
    std::int32_t WinLeft = 0, WinTop = 0, WinWidth = 0, WinHeight = 0, WinPage = 0;
    float Reserved788 = 90, Reserved792 = 90, Reserved796 = 80;
    std::array<std::uint8_t, 8> Reserved800{};
    float TDop = kDefaultTDop;
    bool operator==(const Config&) const = default;
};

std::vector<std::uint8_t> serializeConfig(const Config& c);

// A catalogue name the configuration may hold: a plain file name ending in ".cat", with no
// folder part and no "..", so the catalogue is only ever read and written in the data folder.
bool isPlainCatalogueName(const std::string& name);
// Puts back the default of a value the program cannot use (CatFile not a plain "*.cat"
// name); returns one message per value replaced.
std::vector<std::string> repairConfig(Config& c);
// The long-term conductor temperature the calculations use: the stored one when it is a
// temperature above 0 and at most 250 °C, else 70 (the file keeps what the user set).
float usableTDop(float stored);
// What is said of a stored TDop the calculations cannot use; none when they can.
std::optional<std::string> tdopProblem(float stored);
// Throws FormatError when the image is not a whole record.
Config parseConfig(std::span<const std::uint8_t> bytes, const std::string& fileName);

struct FolderFile {
    std::string LineFolder;
    int FileIndex = 1;
};

// Reads "LODL.txt"; nullopt when it does not exist. A second line that is not an integer
// throws FormatError; an empty one counts as 1.
std::optional<FolderFile> readFolderFile(const std::filesystem::path& path);
void writeFolderFile(const std::filesystem::path& path, const FolderFile& f);

// Result of LoadConfig: the record, the folder file and whether defaults were written.
struct LoadedConfig {
    Config config;
    FolderFile folder;
    bool wroteDefaults = false;
    // What was wrong with a ksr.cfg that was there (its size, TDop, CatFile), each with the
    // default used instead; empty when it was sound or missing. A TDop out of range alone
    // leaves the file as it is.
    std::vector<std::string> problems;
    // Where the damaged file was kept before a sound one was written; empty when it was not.
    std::filesystem::path keptAs;
};

// Reads dataFolder/ksr.cfg and dataFolder/LODL.txt (missing: the data folder is the line
// folder). A missing or unreadable ksr.cfg is replaced by the defaults at once, without a
// word; a damaged one (not 812 bytes, CatFile unusable) is kept as "ksr.cfg.bad",
// its usable values are kept and a sound file is written.
LoadedConfig LoadConfig(const std::filesystem::path& dataFolder);
// The record of dataFolder/ksr.cfg, or the defaults when it is missing or unreadable; the
// values the program cannot use are replaced as LoadConfig does and said in problems.
// Writes nothing (the batch tool leaves the data folder alone).
Config PeekConfig(const std::filesystem::path& dataFolder, std::vector<std::string>* problems = nullptr);
void SaveConfig(const std::filesystem::path& dataFolder, const Config& c, const FolderFile& f);

// The folder of the running executable.
std::filesystem::path executableFolder();
// The program folder, where the reference files are (catalogues, templates, the demo
// network): PREFIX/share/ksr for a program installed in PREFIX/bin (or PREFIX/lib/ksr, a
// helper of the tool), else the executable's own folder (a build folder).
std::filesystem::path programFolder(const std::filesystem::path& exeFolder = executableFolder());
// Whether a program folder is an installed one (…/share/ksr): nothing is written there.
bool isInstalledProgramFolder(const std::filesystem::path& programFolder);
// The folder holding ksr.cfg, LODL.txt, the catalogues and the working folder: the program
// folder when it is a writable build folder, else the per-user data folder, seeded on first
// use with the reference files and the demo network found in the program folder.
std::filesystem::path resolveDataFolder(const std::filesystem::path& programFolder);
// The same with the per-user folder and the writability of the program folder given.
std::filesystem::path resolveDataFolder(const std::filesystem::path& programFolder,
                                        const std::filesystem::path& userFolder, bool programFolderWritable);
// The per-user data folder ($XDG_DATA_HOME/ksr or ~/.local/share/ksr).
std::filesystem::path userDataFolder();
// Files copied into a fresh per-user data folder.
extern const char* const kReferenceFiles[];
// The working folder a fresh per-user data folder starts with (the demo network).
inline constexpr const char* kSeededLineFolder = "demo";

}  // namespace model
