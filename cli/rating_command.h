#pragma once
// "ksr rating": the permissible current of a line (or of every line) at each step of a
// weather series, with what limits it, as CSV or JSON; a summary on stderr.
#include <ostream>
#include <string>
#include <vector>

namespace cli {

int cmdRating(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace cli
