#pragma once
// "ksr import": the Excel import without its window.
#include <ostream>
#include <string>
#include <vector>

namespace cli {

// Reads the workbook, prints its rows and what was loaded; messages go to err. Returns
// kExitBadInput when the reading or the loading failed.
int cmdImport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace cli
