#pragma once
// Part names inside an .xlsx package.
#include <string>

namespace excel {

// A relationship target resolved against the folder of its source part ("xl/" +
// "worksheets/sheet1.xml", "xl/worksheets/" + "../sharedStrings.xml"); a leading "/" is
// from the package root. ".." never climbs above the root.
std::string resolvePartTarget(const std::string& baseFolder, const std::string& target);

}  // namespace excel
