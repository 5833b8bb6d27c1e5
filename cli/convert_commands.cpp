/*
 * Dispatches the two converter commands: convert-catalogue converts one catalogue file, and
 * convert-folder converts the .ksr files of a folder, taking an optional --flavour and the
 * --suffix-new switch. Both return kExitBadInput when a conversion failed, and kExitOk otherwise.
 */
#include "cli/convert_commands.h"

#include "cli/commands.h"
#include "cli/options.h"
#include "convert/converter.h"

namespace cli {

bool isConvertCommand(const std::string& cmd) { return cmd == "convert-folder" || cmd == "convert-catalogue"; }

int runConvert(const std::string& cmd, const std::vector<std::string>& args, std::ostream& out) {
    if (cmd == "convert-catalogue") {
        Options o(args, {}, {});
        if (o.file().empty()) throw UsageError("convert-catalogue needs a catalogue file");
        const convert::FileResult r = convert::ConvertCatalogue(o.file());
        out << r.text() << "\n";
        // Only a Failed outcome gives exit 2; every other outcome of the catalogue counts as
        // success.
        return r.outcome == convert::FileResult::Outcome::Failed ? kExitBadInput : kExitOk;
    }
    Options o(args, {"flavour"}, {"suffix-new"});
    if (o.file().empty()) throw UsageError("convert-folder needs a folder");
    convert::FolderOptions opts;
    if (auto f = o.value("flavour")) {
        auto parsed = convert::parseFlavour(*f);
        // The flavour is parsed before ConvertFolder runs, so a wrong value stops with a usage
        // error before any file is converted.
        if (!parsed) throw UsageError("--flavour must be 1.9.2 or 1.9.3, not \"" + *f + "\"");
        opts.flavour = *parsed;
    }
    opts.suffixNew = o.has("suffix-new");
    // Each file is reported as soon as it is done: a large folder takes a while.
    const auto results =
        convert::ConvertFolder(o.file(), opts, [&](const convert::FileResult& r) { out << r.text() << std::endl; });
    // An empty result only means the folder held no .ksr files, so the exit code stays 0.
    if (results.empty()) out << o.file() << ": no .ksr files\n";
    return convert::anyFailed(results) ? kExitBadInput : kExitOk;
}

}  // namespace cli
