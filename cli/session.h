#pragma once
// What every calculating command loads: the data folder's configuration and catalogues,
// and the line file with its conductors refreshed from the catalogue.
#include <filesystem>
#include <memory>
#include <ostream>
#include <span>

#include "app/session.h"
#include "cli/options.h"

namespace cli {

std::filesystem::path dataFolderOf(const Options& o);
// Loads the session of the command's line file; damaged catalogues are reported on err.
std::unique_ptr<app::Session> openSession(const Options& o, std::ostream& err);
// The configuration and the catalogues only, for commands that may make a new line file.
std::unique_ptr<app::Session> openCatalogues(const Options& o, std::ostream& err);
// Refuses (model::OutputRefused, before anything is computed) a target that is a folder, a
// device or a FIFO, or one of the files the command reads: the session's inputs and extra.
// With mayBeLineFile the open line file itself may be the target (--save).
void checkTarget(const app::Session& s, const std::filesystem::path& target,
                 std::span<const std::filesystem::path> extra = {}, bool mayBeLineFile = false);
// --method, or the method the span suggests.
bool twoPointMethod(const Options& o, const model::TySpan& span);

}  // namespace cli
