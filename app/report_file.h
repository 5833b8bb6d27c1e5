#pragma once
// Report files ("ksrras.txt", "111.txt" and the batch tool's --out): the lines of a report
// in CP1251, each ended by CR LF, written atomically.
#include <filesystem>
#include <string>

#include "engine/report.h"

namespace app {

// The bytes of the report as the file holds them.
std::string reportFileBytes(const engine::Report& r);
// Replaces path with the report; a failed write leaves the previous file and throws
// model::FileError naming the reason.
void writeReportFile(const std::filesystem::path& path, const engine::Report& r);

}  // namespace app
