#pragma once
// "ksr export": the Excel export of a line, its minimal export, or the summary of all lines.
#include <ostream>
#include <string>
#include <vector>

namespace cli {

int cmdExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace cli
