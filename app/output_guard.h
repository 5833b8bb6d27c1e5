#pragma once
// The files a session reads, which no output may replace: the window's save dialogs of
// reports and workbooks and every writing option of the batch tool ask here first.
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/session.h"

namespace app {

// The open line file, the catalogues of the data folder (the conductor catalogue ksr.cfg
// names, both clearance files, the equipment catalogue), ksr.cfg, LODL.txt and the export
// templates of every folder they are looked up in.
std::vector<std::filesystem::path> sessionInputs(const Session& s);

// Why target may not be written: it is one of the session's inputs or of extraInputs (the
// command's own, such as a workbook being imported), or a folder, a device or a FIFO. The
// message names both paths; nullopt when target may be written.
std::optional<std::string> outputRefusal(const Session& s, const std::filesystem::path& target,
                                         std::span<const std::filesystem::path> extraInputs = {});

}  // namespace app
