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

struct Config {
    std::string FileName;  // current line file
    std::string CatFile = "glld.cat";
    std::string RezFile = "ksr.rez";
    std::int32_t WinLeft = 0, WinTop = 0, WinWidth = 0, WinHeight = 0, WinPage = 0;
    float Reserved788 = 90, Reserved792 = 90, Reserved796 = 80;
    std::array<std::uint8_t, 8> Reserved800{};
    float TDop = kDefaultTDop;
    bool operator==(const Config&) const = default;
};

std::vector<std::uint8_t> serializeConfig(const Config& c);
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
};

// Reads dataFolder/ksr.cfg (defaults written at once when missing or unreadable) and
// dataFolder/LODL.txt (missing: the data folder is the line folder).
LoadedConfig LoadConfig(const std::filesystem::path& dataFolder);
// The record of dataFolder/ksr.cfg, or the defaults when it is missing or unreadable;
// writes nothing (the batch tool leaves the data folder alone).
Config PeekConfig(const std::filesystem::path& dataFolder);
void SaveConfig(const std::filesystem::path& dataFolder, const Config& c, const FolderFile& f);

// The folder of the running executable.
std::filesystem::path executableFolder();
// The folder holding ksr.cfg, LODL.txt and the catalogues: the program folder when it is
// writable, else the per-user data folder, seeded on first use with the reference files
// found in the program folder.
std::filesystem::path resolveDataFolder(const std::filesystem::path& programFolder);
// The same with the per-user folder and the writability of the program folder given.
std::filesystem::path resolveDataFolder(const std::filesystem::path& programFolder,
                                        const std::filesystem::path& userFolder, bool programFolderWritable);
// The per-user data folder ($XDG_DATA_HOME/ksr or ~/.local/share/ksr).
std::filesystem::path userDataFolder();
// Files copied into a fresh per-user data folder.
extern const char* const kReferenceFiles[];

}  // namespace model
