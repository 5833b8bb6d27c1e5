/*
 * Reads, repairs and writes ksr.cfg, a fixed-size binary settings record, and LODL.txt, a two-line
 * text file naming the line folder and a file index. It also picks the folder the program keeps
 * its data in. LoadConfig goes through readConfig, which classes the record as missing, sound or
 * damaged: a missing one is written with defaults together with LODL.txt, a damaged one is renamed
 * aside and replaced by the repaired record. resolveDataFolder chooses between the program folder
 * and a per-user folder, and seeds the user folder with the reference files and the line folder
 * only where they are absent.
 */
#include "model/config.h"

#include <unistd.h>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "model/bytes.h"
#include "model/files.h"
#include "model/format.h"
#include "model/numbers.h"
#include "model/text.h"

namespace model {

// ksr.cfg is among them: LoadConfig writes a missing one together with an empty LODL.txt,
// which would lose the seeded line folder.
const char* const kReferenceFiles[] = {"glld.cat", "hdg7.cat", "hdg6.cat", "концевое оборудование.cat",
                                       "ksr.cfg",  "LODL.txt", nullptr};

namespace {

// The open file's path as the field can hold it. A path that is too long, or has a
// character CP1251 lacks, is not stored cut: the next start would open another file, so
// none is stored.
std::string storableFileName(const std::string& path) {
    // charCount counts characters, not bytes; each takes one byte in CP1251, so 255 of them fit
    // the field. The conversion is done only to see whether it throws.
    if (charCount(path) > 255) return {};
    try {
        utf8ToCp1251(path);
    } catch (const TextError&) {
        return {};
    }
    return path;
}

}  // namespace

std::vector<std::uint8_t> serializeConfig(const Config& c) {
    std::vector<std::uint8_t> out;
    ByteWriter w(out);
    // Field order and widths match parseConfig. The reserved fields are written back as read, so
    // parsing and then serializing keeps their bytes.
    w.sstr(storableFileName(c.FileName), 255);
    w.sstr(c.CatFile, 255);
    w.sstr(c.RezFile, 255);
    w.i32(c.WinLeft);
    w.i32(c.WinTop);
    w.i32(c.WinWidth);
    w.i32(c.WinHeight);
    w.i32(c.WinPage);
    w.f32(c.Reserved788);
    w.f32(c.Reserved792);
    w.f32(c.Reserved796);
    w.bytes(c.Reserved800.data(), 8);
    w.f32(c.TDop);
    return out;
}

Config parseConfig(std::span<const std::uint8_t> bytes, const std::string& fileName) {
    ByteReader r(bytes, fileName);
    // The size is checked before any field, so a file of the wrong length fails at offset 0 rather
    // than partway through.
    if (bytes.size() != kConfigSize)
        r.fail("a configuration record is " + std::to_string(kConfigSize) + " bytes, the file has " +
                   std::to_string(bytes.size()),
               0);
    Config c;
    c.FileName = r.sstr(255, "FileName");
    c.CatFile = r.sstr(255, "CatFile");
    c.RezFile = r.sstr(255, "RezFile");
    c.WinLeft = r.i32("WinLeft");
    c.WinTop = r.i32("WinTop");
    c.WinWidth = r.i32("WinWidth");
    c.WinHeight = r.i32("WinHeight");
    c.WinPage = r.i32("WinPage");
    c.Reserved788 = r.f32("Reserved788");
    c.Reserved792 = r.f32("Reserved792");
    c.Reserved796 = r.f32("Reserved796");
    r.bytes(c.Reserved800.data(), 8, "Reserved800");
    c.TDop = r.f32("TDop");
    return c;
}

std::optional<FolderFile> readFolderFile(const std::filesystem::path& path) {
    std::error_code ec;
    // No file gives nullopt. Otherwise the first line of the file is the folder, with trailing
    // slashes dropped, though a lone "/" stays. A missing or empty second line means index 1, and
    // one that is not an integer throws FormatError.
    if (!std::filesystem::exists(path, ec)) return std::nullopt;
    auto bytes = readWholeFile(path, std::uint64_t(1) << 20);
    const std::vector<std::string> lines = splitLines(std::string(bytes.begin(), bytes.end()));
    FolderFile f;
    f.LineFolder = lines.empty() ? "" : cp1251ToUtf8(lines[0]);
    while (!f.LineFolder.empty() && f.LineFolder.size() > 1 && f.LineFolder.back() == '/') f.LineFolder.pop_back();
    std::string second = lines.size() > 1 ? lines[1] : "";
    if (second.empty()) {
        f.FileIndex = 1;
    } else {
        auto p = StrToIntChecked(second);
        if (!p.ok()) throw FormatError(pathText(path) + ": line 2: \"" + second + "\" is not an integer");
        f.FileIndex = p.value;
    }
    return f;
}

void writeFolderFile(const std::filesystem::path& path, const FolderFile& f) {
    // The text is built before anything is written, so a folder that CP1251 cannot hold throws and
    // the file is left as it was.
    std::string text = utf8ToCp1251(f.LineFolder) + "\r\n" + std::to_string(f.FileIndex) + "\r\n";
    writeFileAtomically(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

bool isPlainCatalogueName(const std::string& name) {
    // Only a bare name ending in .cat, in any case, with at least one character before the
    // extension passes. Separators, colons, control characters and any ".." are refused: "a.CAT"
    // passes, "../x.cat" and ".cat" do not.
    if (name.size() <= 4 || name == ".." || name.find("..") != std::string::npos) return false;
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c == ':' || c < 0x20) return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".cat";
}

// NaN fails both comparisons, so it gives kDefaultTDop, as do values at or below 0 and above
// kMaxTDop.
float usableTDop(float stored) { return stored > 0 && stored <= kMaxTDop ? stored : kDefaultTDop; }

std::optional<std::string> tdopProblem(float stored) {
    if (usableTDop(stored) == stored) return std::nullopt;
    return "ksr.cfg: допустимая длительная температура провода TDop = " +
           (std::isfinite(stored) ? fmt("%g", double(stored)) : std::string("не число")) +
           fmt(" °C вне пределов (0; %g] °C; в расчётах используется %g °C", double(kMaxTDop), double(kDefaultTDop));
}

std::vector<std::string> repairConfig(Config& c) {
    std::vector<std::string> problems;
    // Only CatFile is replaced; TDop is left for tdopProblem to report, so the user's value stays
    // in the record.
    if (!isPlainCatalogueName(c.CatFile)) {
        problems.push_back("ksr.cfg: каталог проводов CatFile \"" + c.CatFile +
                           "\" — не имя файла *.cat в папке данных; используется " + kDefaultCatFile);
        c.CatFile = kDefaultCatFile;
    }
    return problems;
}

namespace {

enum class ConfigState { Missing, Sound, Damaged };

// Reads ksr.cfg: its record with the unusable values replaced, and what was wrong.
ConfigState readConfig(const std::filesystem::path& cfgPath, Config& c, std::vector<std::string>& problems) {
    // Reset first, so every return, including Missing and the wrong-size case, leaves defaults or
    // the parsed record in c.
    c = Config{};
    std::error_code ec;
    const auto st = std::filesystem::status(cfgPath, ec);
    // An error while checking the file counts as absence, which makes LoadConfig write defaults.
    if (ec || !std::filesystem::exists(st)) return ConfigState::Missing;
    // The size is checked only for a regular file; anything else reaches readWholeFile, and its
    // errors are sorted below.
    if (std::filesystem::is_regular_file(st)) {
        const auto size = std::filesystem::file_size(cfgPath, ec);
        if (!ec && size != kConfigSize) {
            problems.push_back("ksr.cfg: размер файла " + std::to_string(size) + " байт вместо " +
                               std::to_string(kConfigSize) + "; используются настройки по умолчанию");
            return ConfigState::Damaged;
        }
    }
    try {
        c = parseConfig(readWholeFile(cfgPath, kConfigSize), pathText(cfgPath));
    } catch (const FormatError& e) {
        c = Config{};
        problems.push_back(std::string("ksr.cfg повреждён (") + e.what() + "); используются настройки по умолчанию");
        return ConfigState::Damaged;
    } catch (const FileRefused& e) {
        problems.push_back(std::string(e.what()) + "; используются настройки по умолчанию");
        return ConfigState::Damaged;
    } catch (const FileError&) {
        return ConfigState::Missing;  // cannot be read: as if it were not there
    }
    problems = repairConfig(c);
    // Only a replaced CatFile makes the record Damaged. A TDop problem goes first in the list but
    // leaves it Sound, so the file is not rewritten for it.
    const ConfigState state = problems.empty() ? ConfigState::Sound : ConfigState::Damaged;
    // Said, but the user's value stays in the record and its file.
    if (auto p = tdopProblem(c.TDop)) problems.insert(problems.begin(), *p);
    return state;
}

}  // namespace

LoadedConfig LoadConfig(const std::filesystem::path& dataFolder) {
    LoadedConfig lc;
    const auto cfgPath = dataFolder / "ksr.cfg";
    // Missing writes both files with defaults and an empty folder. Damaged writes the repaired
    // record and leaves LODL.txt alone. Without LODL.txt, the data folder is used with index 1.
    switch (readConfig(cfgPath, lc.config, lc.problems)) {
        case ConfigState::Missing:
            lc.folder = FolderFile{"", 0};
            SaveConfig(dataFolder, lc.config, lc.folder);
            lc.wroteDefaults = true;
            break;
        case ConfigState::Damaged: {
            // Kept for whoever wants to look at it, then replaced by a sound record.
            std::error_code ec;
            // A failed rename is ignored: keptAs stays empty and the damaged file is overwritten.
            std::filesystem::rename(cfgPath, dataFolder / kBadConfigName, ec);
            if (!ec) lc.keptAs = dataFolder / kBadConfigName;
            writeFileAtomically(cfgPath, serializeConfig(lc.config));
            lc.wroteDefaults = true;
            break;
        }
        case ConfigState::Sound:
            break;
    }
    auto folder = readFolderFile(dataFolder / "LODL.txt");
    if (folder)
        lc.folder = *folder;
    else
        lc.folder = FolderFile{dataFolder.string(), 1};
    return lc;
}

// Reads and repairs the record as LoadConfig does, but writes, renames and reads no file besides
// ksr.cfg.
Config PeekConfig(const std::filesystem::path& dataFolder, std::vector<std::string>* problems) {
    Config c;
    std::vector<std::string> found;
    readConfig(dataFolder / "ksr.cfg", c, found);
    if (problems) *problems = std::move(found);
    return c;
}

void SaveConfig(const std::filesystem::path& dataFolder, const Config& c, const FolderFile& f) {
    writeFileAtomically(dataFolder / "ksr.cfg", serializeConfig(c));
    writeFolderFile(dataFolder / "LODL.txt", f);
}

std::filesystem::path executableFolder() {
    std::error_code ec;
    // /proc/self/exe names the running binary on Linux; without it the current directory stands
    // in.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path();
    return exe.parent_path();
}

std::filesystem::path userDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Only an absolute XDG_DATA_HOME is used; then HOME, then the temporary directory.
    if (xdg && *xdg == '/') return std::filesystem::path(xdg) / "ksr";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::filesystem::path(home) / ".local" / "share" / "ksr";
    return std::filesystem::temp_directory_path() / "ksr";
}

std::filesystem::path programFolder(const std::filesystem::path& exeFolder) {
    std::filesystem::path prefix;
    // /usr/bin and /usr/lib/ksr both give /usr/share/ksr when that directory exists; any other
    // folder, or a missing share directory, gives exeFolder.
    if (exeFolder.filename() == "bin") prefix = exeFolder.parent_path();
    // A helper program of the package (PREFIX/lib/ksr/ksr-pdf) shares the tool's files.
    if (exeFolder.filename() == "ksr" && exeFolder.parent_path().filename() == "lib")
        prefix = exeFolder.parent_path().parent_path();
    if (!prefix.empty()) {
        std::error_code ec;
        auto shared = prefix / "share" / "ksr";
        if (std::filesystem::is_directory(shared, ec)) return shared;
    }
    return exeFolder;
}

bool isInstalledProgramFolder(const std::filesystem::path& programFolder) {
    auto p = programFolder.lexically_normal();
    // A trailing separator is dropped first, so "/usr/share/ksr/" matches as well.
    if (!p.has_filename()) p = p.parent_path();
    return p.filename() == "ksr" && p.parent_path().filename() == "share";
}

std::filesystem::path resolveDataFolder(const std::filesystem::path& programFolder) {
    // An installed program keeps its folder as the package left it, even when run by root.
    const bool writable = !isInstalledProgramFolder(programFolder) && ::access(programFolder.c_str(), W_OK) == 0;
    return resolveDataFolder(programFolder, userDataFolder(), writable);
}

std::filesystem::path resolveDataFolder(const std::filesystem::path& programFolder, const std::filesystem::path& user,
                                        bool programFolderWritable) {
    // A writable program folder is used as it is, with no seeding.
    if (programFolderWritable) return programFolder;
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(user, ec);
    // Each copy is made under a temporary name and renamed into place, so a start that is
    // killed halfway leaves no half file that a later start would take as the user's own.
    for (int i = 0; kReferenceFiles[i]; ++i) {
        auto dst = user / kReferenceFiles[i];
        auto src = programFolder / kReferenceFiles[i];
        // A file already in the user folder is never replaced. When exists or is_regular_file
        // fails, the file is skipped.
        if (fs::exists(dst, ec) || !fs::is_regular_file(src, ec)) continue;
        auto part = dst;
        part += ".seeding";
        if (fs::copy_file(src, part, fs::copy_options::overwrite_existing, ec)) fs::rename(part, dst, ec);
        // ec comes from the rename, or from copy_file when the copy failed; either way the partial
        // copy is removed.
        if (ec) fs::remove(part, ec);
    }
    // The working folder comes back only when it is gone altogether: the user's own files in it
    // are never touched.
    const auto lines = user / kSeededLineFolder, src = programFolder / kSeededLineFolder;
    if (!fs::exists(lines, ec) && fs::is_directory(src, ec)) {
        auto part = user / (std::string(kSeededLineFolder) + ".seeding");
        // A .seeding folder left by an interrupted start is cleared first.
        fs::remove_all(part, ec);
        fs::copy(src, part, fs::copy_options::recursive, ec);
        if (!ec) fs::rename(part, lines, ec);
        if (ec) fs::remove_all(part, ec);
    }
    // The user folder is returned even when creating or seeding it failed.
    return user;
}

}  // namespace model
