#pragma once
// The working data of the program: configuration, folder file, catalogues, the line set
// and the open file, with whether it has unsaved changes. The window and the batch tool
// each hold one Session; every command works on it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "catalogs/catalogues.h"
#include "engine/context.h"
#include "model/config.h"
#include "model/files.h"
#include "model/line_set.h"

namespace app {

class Session {
public:
    // programFolder: where the reference files were installed; dataFolder: where settings
    // and catalogues are read and written.
    Session(std::filesystem::path programFolder, std::filesystem::path dataFolder);

    std::filesystem::path programFolder, dataFolder;
    model::Config config;               // FileName is the open file; empty when none is open
    model::FolderFile folder;           // LineFolder as stored (may be relative), FileIndex
    std::vector<std::string> fileList;  // "*.ksr" names of the line folder
    catalogs::Catalogues cats;
    model::LineSet set;
    bool twoPointMethod = false;  // "По двум замерам"
    // "Учитывать температуру воздуху,  скорость и направление ветра" of page "Исходные
    // данные": the Excel export computes the line at clear sky and 0.6 m/s across it
    // instead of the spans' own design weather. The page's check box keeps it.
    bool useSourceConditions = false;
    // Files that exist but could not be read: never written over.
    std::vector<std::filesystem::path> unreadable;
    // What was wrong with ksr.cfg when it was loaded (each value replaced by its default)
    // and where the damaged file was kept; the window says it once at start-up.
    std::vector<std::string> configProblems;
    std::filesystem::path configKeptAs;
    // The one message of configProblems; empty when the configuration was sound.
    std::string configMessage() const;
    // Damaged catalogues the calculations depend on (the conductor catalogue refreshes the
    // spans' conductors, the clearance tables judge every clearance).
    std::filesystem::path damagedConductorCatalogue, damagedClearanceCatalogue;
    // Why no calculation may run (a damaged catalogue it depends on); none when they may.
    std::optional<std::string> calculationBlocked() const;

    engine::CalcContext context() const;
    // The line folder as a path: a relative one (as the build writes it) is taken from the
    // data folder, or the program folder when it is not found there.
    std::filesystem::path lineFolder() const;
    std::filesystem::path openFile() const { return config.FileName; }

    // Reads ksr.cfg and LODL.txt (defaults written when missing) and scans the folder.
    void loadConfig();
    void saveConfig() const;
    // Loads the three catalogues of the rules edition in force; returns the messages of
    // damaged files.
    std::vector<std::string> loadCatalogues();
    std::vector<std::string> setRulesEdition(int edition);
    void scanFolder();

    // Unsaved changes. Edits mark the set modified at once (the title shows it); whether
    // it really differs from the file is decided by comparing with what was opened or
    // saved, so a calculation that stored the same stress asks nothing.
    void markModified() { setDirty(true); }
    bool modifiedMark() const { return dirty_; }
    bool hasUnsavedChanges();
    // The set now equals the open file (after opening or saving it).
    void markSaved();
    // Told whenever the modified mark or the open file changes (the window's title).
    std::function<void()> onStateChanged;

    // Replaces the line set by the file (conductors refreshed from the catalogue). A file
    // that cannot be read throws and leaves everything as it was.
    void open(const std::filesystem::path& file);
    // Writes the set to file atomically, holding the line file lock; it becomes the open file.
    void saveTo(const std::filesystem::path& file);
    // The open file was changed on disk (by another program or command) since it was
    // opened or last saved here; false when it is gone or nothing is open.
    bool changedOnDisk() const;
    // The open file as it is on disk now is the one the set came from.
    void rememberStamp();
    // Nothing is open any more: an empty set and no file name.
    void close();
    // False when path was not read correctly at start-up and must not be replaced.
    bool mayWrite(const std::filesystem::path& path) const;

private:
    void setDirty(bool d);
    bool dirty_ = false;
    std::uint64_t savedDigest_ = 0;
    std::optional<model::FileStamp> stamp_;  // of the open file when it was opened or saved
};

// A fingerprint of the line set as the file would hold it.
std::uint64_t lineSetDigest(const model::LineSet& set);

// The batch tool's session: the data folder's configuration (read only) and catalogues,
// and the line file, conductors refreshed. Missing clearance tables and a damaged conductor
// or clearance catalogue throw (one line naming the file): nothing is calculated on stale
// data. Other damaged catalogues and configuration problems are returned as warnings.
struct BatchLoad {
    std::vector<std::string> catalogueErrors;
    std::vector<std::string> configWarnings;
};
BatchLoad openBatchSession(Session& s, const std::filesystem::path& lineFile, int rulesEdition);
// The same without a line file, for commands that may make a new one.
BatchLoad openBatchCatalogues(Session& s, int rulesEdition);

}  // namespace app
