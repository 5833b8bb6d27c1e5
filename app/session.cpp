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
    scanFolder();
}

void Session::saveConfig() const { model::SaveConfig(dataFolder, config, folder); }

bool Session::mayWrite(const std::filesystem::path& path) const {
    for (const auto& p : unreadable)
        if (p == path) return false;
    return true;
}

std::vector<std::string> Session::loadCatalogues() {
    auto rep = catalogs::LoadCatalogues(cats, dataFolder, config.CatFile);
    unreadable = rep.damaged;
    catalogs::useForNewSpans(set, cats);
    return rep.errors;
}

std::vector<std::string> Session::setRulesEdition(int edition) {
    cats.RulesEdition = edition;
    return loadCatalogues();
}

void Session::scanFolder() {
    const auto dir = lineFolder();
    fileList = model::ScanLineFolder(dir.empty() ? std::filesystem::path("/") : dir);
}

std::uint64_t lineSetDigest(const model::LineSet& set) {
    // FNV-1a over the file image: cheap, and any difference a save would write shows.
    const auto bytes = model::serializeLineFile(set);
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint8_t b : bytes) {
        h ^= b;
        h *= 1099511628211ull;
    }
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

void Session::open(const std::filesystem::path& file) {
    const std::string name = model::fitText(file.string(), 255);
    catalogs::OpenLineFile(set, file, cats.conductors);
    // Only a file that was read becomes the one Save and exit write to.
    config.FileName = name;
    for (int li = 1; li <= set.LineCount; ++li) model::normalizeVoltage(set.line(li));
    markSaved();
}

void Session::saveTo(const std::filesystem::path& file) {
    if (!mayWrite(file))
        throw model::FileError("Файл " + file.string() + " не был прочитан при загрузке; он не перезаписывается.");
    model::WriteLineFile(file, set);
    config.FileName = model::fitText(file.string(), 255);
    markSaved();
}

void Session::close() {
    model::ReplaceLines(set, {});
    config.FileName.clear();
    markSaved();
}

BatchLoad openBatchSession(Session& s, const std::filesystem::path& lineFile, int rulesEdition) {
    BatchLoad out = openBatchCatalogues(s, rulesEdition);
    if (!std::filesystem::exists(lineFile))
        throw std::runtime_error("cannot open " + lineFile.string() + ": no such file");
    catalogs::OpenLineFile(s.set, lineFile, s.cats.conductors);
    s.config.FileName = lineFile.string();
    s.markSaved();
    return out;
}

BatchLoad openBatchCatalogues(Session& s, int rulesEdition) {
    BatchLoad out;
    s.config = model::PeekConfig(s.dataFolder);
    s.cats.RulesEdition = rulesEdition;
    auto rep = catalogs::LoadCatalogues(s.cats, s.dataFolder, s.config.CatFile);
    out.catalogueErrors = rep.errors;
    s.unreadable = rep.damaged;
    if (!rep.clearanceFileFound)
        throw std::runtime_error(
            "no clearance tables: " + (s.dataFolder / catalogs::clearanceFileName(rulesEdition)).string() +
            " cannot be read");
    catalogs::useForNewSpans(s.set, s.cats);
    return out;
}

}  // namespace app
