#pragma once
#include <string>

#include "model/line_set.h"

namespace cli {

// The whole line set as JSON, with the records' field names and the numbers as stored.
std::string dumpLineSetJson(const model::LineSet& set);

}  // namespace cli
