#pragma once
// Part names inside an .xlsx package.
#include <string>

namespace excel {

// A relationship target resolved against the folder of its source part ("xl/" +
// "worksheets/sheet1.xml", "xl/worksheets/" + "../sharedStrings.xml"); a leading "/" is
// from the package root. ".." never climbs above the root.
std::string resolvePartTarget(const std::string& baseFolder, const std::string& target);

// The folder of a part with its trailing "/" ("xl/workbook.xml" → "xl/"); "" at the root.
std::string partFolder(const std::string& part);
// The relationships part of a part ("xl/workbook.xml" → "xl/_rels/workbook.xml.rels").
std::string relsPartOf(const std::string& part);

}  // namespace excel
