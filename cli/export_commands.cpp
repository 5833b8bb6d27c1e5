/*
 * Runs "export": opens the session, builds the export settings from the options, and refuses the
 * run when the input check finds problems. It then chooses the workbook path and writes one line,
 * a minimal workbook of one line, or all lines. Questions are answered yes and printed after the
 * export. When the result names a line, each message gets a "line N: " prefix.
 */
#include "cli/export_commands.h"

#include <algorithm>
#include <filesystem>

#include "app/calculations.h"
#include "app/line_export.h"
#include "cli/commands.h"
#include "cli/notes.h"
#include "cli/session.h"
#include "engine/input_ranges.h"
#include "excel/export.h"
#include "model/config.h"
#include "model/files.h"

namespace cli {

namespace {

// --out as given, or, when it names a folder or is left out (the line file's folder), the
// file named after the line or the network in that folder.
std::filesystem::path target(const Options& o, const std::string& name) {
    // For example, with no --out and "d/net.ksr" the folder is "d", so the workbook is "d/<name>";
    // a bare "net.ksr" has no parent and falls back to ".". If is_directory fails, ec holds the
    // error and p is taken as the file path.
    std::filesystem::path p = o.value("out").value_or("");
    if (p.empty()) p = std::filesystem::path(o.file()).parent_path();
    if (p.empty()) p = ".";
    std::error_code ec;
    return std::filesystem::is_directory(p, ec) ? p / name : p;
}

}  // namespace

int cmdExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Options o(args, {"data", "pue", "method", "line", "out", "jobs"}, {"min", "all", "source-conditions"});
    // Exactly one of --all and --line must be given; equal has() results mean both or neither.
    if (o.has("all") == o.has("line")) throw UsageError("export needs either --line N or --all");
    if (o.has("all") && o.has("min")) throw UsageError("--min exports one line, not --all");
    auto session = openSession(o, err);
    app::Session& s = *session;
    const engine::CalcContext ctx = s.context();

    app::ExportSettings settings;
    settings.sourceConditions = o.has("source-conditions");
    // Templates of the data folder (--data) come before those beside the program.
    settings.templateFolders = excel::templateFolders(s.dataFolder, s.programFolder);
    settings.jobs = o.integer("jobs", 1, 1024).value_or(0);
    std::vector<std::string> answered;
    settings.ask = [&answered](const std::string& q) {  // as line-report answers it
        answered.push_back(q);
        return true;
    };
    settings.twoPointMethod = [&o](const model::TyLine& l) {
        return l.SpanCount >= 1 && twoPointMethod(o, l.Spans[1]);
    };

    // Refused before the calculation as the window refuses it.
    const int only = o.has("all") ? 0 : o.requiredInteger("line", 1, std::max(1, s.set.LineCount));
    auto problems = engine::linesInputProblems(s.set, only, engine::kRecomputingInputs);
    if (auto refused = app::calculationRefusal(s, problems); !refused.empty()) {
        printStop(refused, err);
        return kExitBadInput;
    }

    // This runs after the refusal check, so input problems are reported first.
    if (!o.has("all") && s.set.LineCount < 1) throw std::runtime_error(o.file() + " holds no lines");
    const std::filesystem::path workbook = o.has("all")   ? target(o, excel::allLinesWorkbookName(s.openFile()))
                                           : o.has("min") ? target(o, excel::minimalWorkbookName(s.set.line(only)))
                                                          : target(o, excel::lineWorkbookName(s.set.line(only)));
    checkTarget(s, workbook);

    app::ExportResult res;
    if (o.has("all")) {
        // The export works on copies, so the session's set stays as loaded.
        model::LineSet all = s.set;
        res = app::exportAllLines(all, ctx, settings, workbook);
    } else {
        model::TyLine line = s.set.line(only);
        res = o.has("min") ? app::exportLineMinimal(line, ctx, settings, workbook)
                           : app::exportLine(line, ctx, settings, workbook);
    }
    printAnswered(answered, err);
    const std::string where = res.line > 0 ? "line " + std::to_string(res.line) + ": " : "";
    std::vector<app::Message> messages;
    for (const auto& m : res.messages) messages.push_back({where + m.text, m.kind});
    // An unwritten workbook is treated as a stop, with exit 2, even though the messages come from
    // the export and not from the check.
    if (!res.written) {
        printStop(messages, err);
        return kExitBadInput;
    }
    printOutcome(messages, err);
    out << "wrote " << model::pathText(res.path) << "\n";
    return kExitOk;
}

}  // namespace cli
