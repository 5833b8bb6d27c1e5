#pragma once
#include <string>
#include <vector>

#include "catalogs/catalogues.h"
#include "model/line_set.h"

namespace cli {

// Values a readable file holds that the program cannot use as they are, one line each
// ("line 2, span 5: Mpr 0 is outside 1..20"). Empty when the file is sound.
std::vector<std::string> checkLineSet(const model::LineSet& set, const catalogs::ConductorCatalog* cat);

}  // namespace cli
