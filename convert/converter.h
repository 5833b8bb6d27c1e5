#pragma once
// Converting the line files of a folder and a conductor catalogue from release 1.9. The
// window program and the batch tool both run these; neither knows the layouts.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/release19.h"

namespace convert {

// What became of one file.
struct FileResult {
    enum class Outcome { Converted, Skipped, Failed };
    std::string name;  // as found in the folder, or the catalogue path as given
    Outcome outcome = Outcome::Failed;
    std::string target;  // the file written, when converted
    int count = 0;       // lines or catalogue entries converted
    bool catalogue = false;
    std::string reason;    // why it was skipped or failed
    std::string reasonRu;  // the same in Russian, for the window
    std::string backup;    // the copy of the original kept before converting in place

    // One line: "a.ksr: converted to a_new.ksr, 3 lines", "b.ksr: skipped: ...".
    std::string text() const;
    // The same line in Russian: "a.ksr: конвертирован в a_new.ksr, линий: 3".
    std::string textRu() const;
};

// Skipped files are not release 1.9 files; only a release 1.9 file that could not be
// converted counts as a failure.
bool anyFailed(const std::vector<FileResult>& results);

struct FolderOptions {
    Flavour flavour = Flavour::Release193;
    bool suffixNew = false;  // write "a_new.ksr" beside "a.ksr" instead of replacing it
    // Converting in place first copies "a.ksr" to "a.ksr.bak" (an existing copy is kept).
    bool backup = false;
};

// The copy of file kept before it is converted in place: "<name>.bak", made only when no such
// file exists. Returns its name, or "" when an older copy was kept instead.
std::string keepOriginal(const std::filesystem::path& file);

// A line file name: ".ksr" at the end in any letter case.
bool isLineFileName(std::string_view name);
// The name a converted file is written to: the same, or with "_new" put before the final
// ".ksr" (which becomes lower case).
std::string targetName(const std::string& name, bool suffixNew);

// Converts source, when it is a release 1.9 line file, into target (which may be source).
// Reads and writes one line at a time; target is replaced only after the whole file has
// converted, and is left as it was otherwise.
FileResult ConvertLineFile(const std::filesystem::path& source, const std::filesystem::path& target, Flavour flavour);

// Converts every "*.ksr" file of folder, in name order. The list is taken once before the
// first file converts, so files written by the run are not converted again. onFile, when
// given, hears of each file as soon as it is done. Throws model::FileError when the folder
// cannot be listed.
std::vector<FileResult> ConvertFolder(const std::filesystem::path& folder, const FolderOptions& options,
                                      const std::function<void(const FileResult&)>& onFile = {});

// Converts a release 1.9 conductor catalogue in place (with backup, its original kept as
// "<name>.bak" first); any other file is left untouched.
FileResult ConvertCatalogue(const std::filesystem::path& file, bool backup = false);

}  // namespace convert
