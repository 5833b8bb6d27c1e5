#pragma once
// ksr convert-folder and ksr convert-catalogue: the converter of release 1.9 files.
#include <ostream>
#include <string>
#include <vector>

namespace cli {

bool isConvertCommand(const std::string& cmd);
// One line per file on out; exit 0 when nothing failed, 2 when a release 1.9 file did not
// convert. args are the command's arguments without its name.
int runConvert(const std::string& cmd, const std::vector<std::string>& args, std::ostream& out);

}  // namespace cli
