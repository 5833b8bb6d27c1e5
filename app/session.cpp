#include "app/session.h"

#include <stdexcept>

#include "model/files.h"
#include "model/line_edits.h"
#include "model/line_file.h"
#include "model/text.h"

namespace app {

Session::Session(std::filesystem::path program, std::filesystem::path data)
    : programFolder(std::move(program)), dataFolder(std::move(data)) {}

engine::CalcContext Session::context() const {
    return engine::CalcContext{&cats.clearances, config.TDop, twoPointMethod};
}

std::filesystem::path Session::lineFolder() const {
    const std::filesystem::path stored = folder.LineFolder;
    if (stored.empty() || stored.is_absolute()) return stored;
    std::error_code ec;
    if (std::filesystem::is_directory(dataFolder / stored, ec)) return (dataFolder / stored).lexically_normal();
    return (programFolder / stored).lexically_normal();
}

void Session::loadConfig() {
    auto lc = model::LoadConfig(dataFolder);
    config = lc.config;
    folder = lc.folder;
    configProblems = lc.problems;
    configKeptAs = lc.keptAs;
    scanFolder();
}

std::string Session::configMessage() const {
    if (configProblems.empty()) return {};
    std::string text;
    for (const auto& p : configProblems) text += p + ".\n";
    if (!configKeptAs.empty()) text += "Повреждённый файл сохранён как " + model::pathText(configKeptAs) + ".";
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

std::optional<std::string> Session::calculationBlocked() const {
    auto damaged = [](const char* what, const std::filesystem::path& p) {
        return std::string(what) + " " + model::pathText(p) +
               " повреждён; расчёты не выполняются, пока он не исправлен";
    };
    if (!damagedConductorCatalogue.empty()) return damaged("Каталог проводов", damagedConductorCatalogue);
    if (!damagedClearanceCatalogue.empty()) return damaged("Каталог допустимых габаритов", damagedClearanceCatalogue);
    return std::nullopt;
}

void Session::saveConfig() const { model::SaveConfig(dataFolder, config, folder); }

bool Session::mayWrite(const std::filesystem::path& path) const {
    for (const auto& p : unreadable)
        if (p == path) return false;
    return true;
}

namespace {
// Where each damaged catalogue the calculations depend on is; empty when it is sound.
void noteDamage(Session& s, const catalogs::LoadReport& rep, const std::string& catFile) {
    s.damagedConductorCatalogue.clear();
    s.damagedClearanceCatalogue.clear();
    if (rep.conductorDamaged) s.damagedConductorCatalogue = s.dataFolder / catFile;
    if (rep.clearanceDamaged)
        s.damagedClearanceCatalogue = s.dataFolder / catalogs::clearanceFileName(s.cats.RulesEdition);
}

// The catalogues of the rules edition in force, what was damaged noted in the session.
catalogs::LoadReport loadInto(Session& s) {
    auto rep = catalogs::LoadCatalogues(s.cats, s.dataFolder, s.config.CatFile);
    s.unreadable = rep.damaged;
    noteDamage(s, rep, s.config.CatFile);
    catalogs::useForNewSpans(s.set, s.cats);
    return rep;
}
}  // namespace

std::vector<std::string> Session::loadCatalogues() { return loadInto(*this).errors; }

std::vector<std::string> Session::setRulesEdition(int edition) {
    cats.RulesEdition = edition;
    return loadCatalogues();
}

void Session::scanFolder() {
    const auto dir = lineFolder();
    fileList = model::ScanLineFolder(dir.empty() ? std::filesystem::path("/") : dir);
}

std::uint64_t lineSetDigest(const model::LineSet& set) {
    // FNV-1a over the file image, piece by piece as a save writes it: cheap, and any
    // difference a save would write shows, without the whole image in memory.
    std::uint64_t h = 1469598103934665603ull;
    model::writeLineFileImage(
        set,
        [&h](std::span<const std::uint8_t> piece) {
            for (std::uint8_t b : piece) {
                h ^= b;
                h *= 1099511628211ull;
            }
        },
        std::size_t(64) << 10);
    return h;
}

void Session::setDirty(bool d) {
    const bool changed = d != dirty_;
    dirty_ = d;
    if (changed && onStateChanged) onStateChanged();
}

bool Session::hasUnsavedChanges() {
    if (!dirty_) return false;
    setDirty(lineSetDigest(set) != savedDigest_);
    return dirty_;
}

void Session::markSaved() {
    savedDigest_ = lineSetDigest(set);
    setDirty(false);
    if (onStateChanged) onStateChanged();
}

void Session::rememberStamp() { stamp_ = config.FileName.empty() ? std::nullopt : model::fileStamp(config.FileName); }

bool Session::changedOnDisk() const {
    if (!stamp_ || config.FileName.empty()) return false;
    const auto now = model::fileStamp(config.FileName);
    return now && *now != *stamp_;
}

void Session::open(const std::filesystem::path& file) {
    catalogs::OpenLineFile(set, file, cats.conductors);
    // Only a file that was read becomes the one Save and exit write to; the path is kept
    // whole (ksr.cfg stores it only when it fits).
    config.FileName = file.string();
    for (int li = 1; li <= set.LineCount; ++li) model::normalizeVoltage(set.line(li));
    markSaved();
    rememberStamp();
}

void Session::saveTo(const std::filesystem::path& file) {
    if (!mayWrite(file))
        throw model::FileError("Файл " + file.string() + " не был прочитан при загрузке; он не перезаписывается.");
    {
        model::LineFileLock lock(file, model::kWindowLockWait);
        model::WriteLineFile(file, set);
    }
    config.FileName = file.string();
    markSaved();
    rememberStamp();
}

void Session::close() {
    model::ReplaceLines(set, {});
    config.FileName.clear();
    markSaved();
    stamp_.reset();
}

BatchLoad openBatchSession(Session& s, const std::filesystem::path& lineFile, int rulesEdition) {
    BatchLoad out = openBatchCatalogues(s, rulesEdition);
    if (!std::filesystem::exists(lineFile))
        throw std::runtime_error("cannot open " + lineFile.string() + ": no such file");
    // Read as stored: the batch tool reports what the file holds (no voltage normalised).
    catalogs::OpenLineFile(s.set, lineFile, s.cats.conductors);
    s.config.FileName = lineFile.string();
    s.markSaved();
    s.rememberStamp();
    return out;
}

BatchLoad openBatchCatalogues(Session& s, int rulesEdition) {
    BatchLoad out;
    s.config = model::PeekConfig(s.dataFolder, &out.configWarnings);
    s.cats.RulesEdition = rulesEdition;
    const auto rep = loadInto(s);
    // A calculation on the catalogue of a previous load, or on none, would look like a result.
    if (rep.conductorDamaged || rep.clearanceDamaged) throw std::runtime_error(rep.errors.front());
    out.catalogueErrors = rep.errors;
    if (!rep.clearanceFileFound)
        throw std::runtime_error(
            "no clearance tables: " + (s.dataFolder / catalogs::clearanceFileName(rulesEdition)).string() +
            " cannot be read");
    return out;
}

}  // namespace app
