#include "cli/session.h"

#include <iostream>

#include "model/line_file.h"

namespace cli {

std::filesystem::path dataFolderOf(const Options& o) {
    if (auto d = o.value("data")) return *d;
    return model::resolveDataFolder(model::executableFolder());
}

void openSession(Session& s, const Options& o) {
    if (o.file().empty()) throw UsageError("a line file is required");
    s.lineFile = o.file();
    openCatalogues(s, o);
    if (!std::filesystem::exists(s.lineFile))
        throw std::runtime_error("cannot open " + s.lineFile.string() + ": no such file");
    catalogs::OpenLineFile(s.set, s.lineFile, s.cats.conductors);
}

void openCatalogues(Session& s, const Options& o) {
    s.dataFolder = dataFolderOf(o);
    s.config = model::PeekConfig(s.dataFolder);
    s.cats.RulesEdition = o.integer("pue", 6, 7).value_or(7);
    auto rep = catalogs::LoadCatalogues(s.cats, s.dataFolder, s.config.CatFile);
    for (const auto& e : rep.errors) std::cerr << "ksr: " << e << "\n";
    if (!rep.clearanceFileFound)
        throw std::runtime_error(
            "no clearance tables: " + (s.dataFolder / catalogs::clearanceFileName(s.cats.RulesEdition)).string() +
            " cannot be read");
    catalogs::useForNewSpans(s.set, s.cats);
    s.ctx.clearances = &s.cats.clearances;
    s.ctx.TDop = s.config.TDop;
}

bool twoPointMethod(const Options& o, const model::TySpan& span) {
    if (auto m = o.value("method")) {
        if (*m == "one") return false;
        if (*m == "two") return true;
        throw UsageError("--method must be one or two, not \"" + *m + "\"");
    }
    return span.ZamL[1] > 0.001f;
}

}  // namespace cli
