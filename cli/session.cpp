/*
 * Builds the app::Session that the calculating commands work on, from the command's parsed
 * options. The data folder is --data when given, otherwise it is resolved from the program folder.
 * The pue option, or 7 when Options::integer gives none, goes to the batch loaders. Configuration
 * warnings and catalogue errors from loading are written to err, each after "ksr: warning: ",
 * rather than being thrown.
 */
#include "cli/session.h"

#include "app/output_guard.h"
#include "model/output_target.h"

namespace cli {

std::filesystem::path dataFolderOf(const Options& o) {
    if (auto d = o.value("data")) return *d;
    return model::resolveDataFolder(model::programFolder());
}

std::unique_ptr<app::Session> openSession(const Options& o, std::ostream& err) {
    // Checked before anything is loaded, so a missing line file argument is a usage error and
    // costs no catalogue reading.
    if (o.file().empty()) throw UsageError("a line file is required");
    auto s = std::make_unique<app::Session>(model::programFolder(), dataFolderOf(o));
    auto loaded = app::openBatchSession(*s, o.file(), o.integer("pue", 6, 7).value_or(7));
    for (const auto& w : loaded.configWarnings) err << "ksr: warning: " << w << "\n";
    for (const auto& e : loaded.catalogueErrors) err << "ksr: warning: " << e << "\n";
    return s;
}

std::unique_ptr<app::Session> openCatalogues(const Options& o, std::ostream& err) {
    auto s = std::make_unique<app::Session>(model::programFolder(), dataFolderOf(o));
    auto loaded = app::openBatchCatalogues(*s, o.integer("pue", 6, 7).value_or(7));
    for (const auto& w : loaded.configWarnings) err << "ksr: warning: " << w << "\n";
    for (const auto& e : loaded.catalogueErrors) err << "ksr: warning: " << e << "\n";
    return s;
}

void checkTarget(const app::Session& s, const std::filesystem::path& target,
                 std::span<const std::filesystem::path> extra, bool mayBeLineFile) {
    auto inputs = app::sessionInputs(s);
    inputs.insert(inputs.end(), extra.begin(), extra.end());
    // Only when the caller allows it and the target is the open line file itself is every input
    // naming that file dropped, so checkOutput still refuses the other inputs and the extra files.
    if (mayBeLineFile && !s.openFile().empty() && model::sameFile(target, s.openFile()))
        std::erase_if(inputs, [&](const std::filesystem::path& p) { return model::sameFile(p, s.openFile()); });
    model::checkOutput(target, inputs);
}

bool twoPointMethod(const Options& o, const model::TySpan& span) {
    // An explicit --method overrides the span's suggestion; its text is compared exactly, so "One"
    // or "2" is refused.
    if (auto m = o.value("method")) {
        if (*m == "one") return false;
        if (*m == "two") return true;
        throw UsageError("--method must be one or two, not \"" + *m + "\"");
    }
    return model::suggestsTwoPointMethod(span);
}

}  // namespace cli
