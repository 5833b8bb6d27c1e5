/*
 * Carries out the line folder's new and delete commands on disk, with lineFilePath checking each
 * name before it is joined to the folder.
 */
#include "model/line_commands.h"

#include "model/files.h"
#include "model/line_file.h"

namespace model {

std::filesystem::path lineFilePath(const std::filesystem::path& folder, const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        throw FileError("\"" + name + "\" is not a file name of the line folder");
    return folder / name;
}

void NewLineFile(LineSet& set, const std::filesystem::path& fileName) {
    LineSet fresh;
    // Only NewSpanConductor and Now carry over from the old set; every line is replaced.
    fresh.NewSpanConductor = set.NewSpanConductor;
    fresh.Now = set.Now;
    AddLine(fresh);
    WriteLineFile(fileName, fresh);  // throws before the set in memory changes
    set = std::move(fresh);
}

void DeleteLineFile(const std::filesystem::path& folder, const std::string& name) {
    auto path = lineFilePath(folder, name);
    std::error_code ec;
    // remove returns false without an error code when the file does not exist, which is reported
    // as "no such file".
    if (!std::filesystem::remove(path, ec) || ec)
        throw FileError("cannot delete " + pathText(path) + (ec ? ": " + ec.message() : ": no such file"));
}

}  // namespace model
