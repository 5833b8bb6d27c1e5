#pragma once
// "ksr full-calc": "Полный расчёт" of the initial-conditions window, the initial state of
// every span of a line from its latest measurement, and the table of those states.
#include <ostream>
#include <string>
#include <vector>

namespace cli {

int cmdFullCalc(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace cli
