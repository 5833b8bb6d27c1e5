#pragma once
// "ksr curves": the permissible currents of a line against air temperature, −20..+45 °C,
// and (with --json) the limiting current of every span.
#include <ostream>
#include <string>
#include <vector>

namespace cli {

int cmdCurves(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace cli
