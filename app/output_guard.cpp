/*
 * Lists the files a session reads and refuses an output path that is one of them or one of the
 * command's extra inputs, leaving the comparison and the file-kind checks to model::outputRefusal.
 */
#include "app/output_guard.h"

#include "catalogs/clearance_catalog.h"
#include "catalogs/ko_catalog.h"
#include "excel/export.h"
#include "model/config.h"
#include "model/output_target.h"

namespace app {

std::vector<std::filesystem::path> sessionInputs(const Session& s) {
    std::vector<std::filesystem::path> in;
    if (!s.openFile().empty()) in.push_back(s.openFile());
    const auto& d = s.dataFolder;
    // A configured catalogue name that isPlainCatalogueName rejects is not listed; the default
    // catalogue name is listed in its place.
    const std::string catFile =
        model::isPlainCatalogueName(s.config.CatFile) ? s.config.CatFile : std::string(model::kDefaultCatFile);
    for (const auto& name :
         {catFile, std::string(catalogs::clearanceFileName(7)), std::string(catalogs::clearanceFileName(6)),
          std::string(catalogs::kKOFileName), std::string("ksr.cfg"), std::string("LODL.txt")})
        in.push_back(d / name);
    // The reference files beside the program, which a fresh data folder is seeded from.
    if (s.programFolder != s.dataFolder)
        for (const char* const* f = model::kReferenceFiles; *f; ++f) in.push_back(s.programFolder / *f);
    // Each template folder contributes all three template names; whether the files exist is not
    // checked here.
    for (const auto& folder : excel::templateFolders(s.dataFolder, s.programFolder))
        for (const char* t : {excel::kLineTemplate, excel::kMinimalTemplate, excel::kSummaryTemplate})
            in.push_back(folder / t);
    return in;
}

std::optional<std::string> outputRefusal(const Session& s, const std::filesystem::path& target,
                                         std::span<const std::filesystem::path> extraInputs) {
    auto inputs = sessionInputs(s);
    inputs.insert(inputs.end(), extraInputs.begin(), extraInputs.end());
    return model::outputRefusal(target, inputs);
}

}  // namespace app
