#pragma once
// printf-style formatting into a std::string; the reports and grids use the C formats.
#include <string>

namespace model {

[[gnu::format(printf, 1, 2)]] std::string fmt(const char* format, ...);

}  // namespace model
