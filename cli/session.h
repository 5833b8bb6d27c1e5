#pragma once
// What every calculating command loads: the data folder's configuration and catalogues,
// and the line file with its conductors refreshed from the catalogue.
#include <filesystem>
#include <string>

#include "catalogs/catalogues.h"
#include "cli/options.h"
#include "engine/context.h"
#include "model/config.h"
#include "model/line_set.h"

namespace cli {

struct Session {
    std::filesystem::path dataFolder;
    std::filesystem::path lineFile;
    model::Config config;
    catalogs::Catalogues cats;
    model::LineSet set;
    engine::CalcContext ctx;
};

std::filesystem::path dataFolderOf(const Options& o);
// Loads everything; the measurement method is set per command (methodFor).
void openSession(Session& s, const Options& o);
// The configuration and the catalogues only, for commands that may make a new line file.
void openCatalogues(Session& s, const Options& o);
// --method, or two points when ZamL[1] of the span is above 0.001.
bool twoPointMethod(const Options& o, const model::TySpan& span);

}  // namespace cli
