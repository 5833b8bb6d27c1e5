/*
 * Implements the command line: runProgram handles --version and help, then run hands the first
 * argument to one command function, which parses its options, opens a session on the line file and
 * calculates. Report commands print plain text, coloured when writing to a terminal, or JSON;
 * file-producing commands write their report or table and, with --pdf, a document. Commands that
 * may save take the line file's lock before reading it, and the saved line file or the written
 * report is kept only once the document has been committed. Engine errors become a fixed message
 * and the bad-input exit code; other exceptions reach runProgram.
 */
#include "cli/commands.h"

#include <unistd.h>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <set>

#include "app/calculations.h"
#include "app/curves.h"
#include "app/report_file.h"
#include "app/report_heading.h"
#include "app/session.h"
#include "cli/check.h"
#include "cli/convert_commands.h"
#include "cli/curves_command.h"
#include "cli/dump.h"
#include "cli/export_commands.h"
#include "cli/full_calc_command.h"
#include "cli/import_commands.h"
#include "cli/json.h"
#include "cli/notes.h"
#include "cli/pdf_output.h"
#include "cli/rating_command.h"
#include "cli/session.h"
#include "engine/error.h"
#include "model/files.h"
#include "model/line_file.h"
#include "model/text.h"
#include "model/version.h"

namespace cli {

// Printed to stdout for a help request and to stderr when no arguments are given.
const char* const kUsage =
    "usage:\n"
    "  ksr dump FILE [--as line|conductors|clearances|equipment|config]\n"
    "  ksr check FILE.ksr [--data DIR]\n"
    "  ksr span-report FILE.ksr --line N --span K [--data DIR] [--pue 6|7] [--method one|two] [--menu] [--json] [--save]\n"
    "                  [--pdf OUT.pdf]\n"
    "  ksr line-report FILE.ksr --line N [--data DIR] [--pue 6|7] [--method one|two] [--json] [--save] [--jobs J]\n"
    "                  [--pdf OUT.pdf [--curves]]\n"
    "  ksr curves FILE.ksr --line N [--data DIR] [--pue 6|7] [--method one|two] [--json] [--jobs J]\n"
    "  ksr temp-report FILE.ksr (--line N | --all) [--data DIR] [--pue 6|7] [--out PATH] [--pdf OUT.pdf]\n"
    "  ksr series FILE.ksr --line N --span K --nt N --dt X --nv N --dv X --ni N --di X [--data DIR] [--out PATH] "
    "[--jobs J]\n"
    "             [--pdf OUT.pdf]\n"
    "  ksr sweep FILE.ksr --line N --span K [--data DIR] [--out PATH] [--jobs J] [--pdf OUT.pdf]\n"
    "  ksr full-calc FILE.ksr --line N [--data DIR] [--pue 6|7] [--method one|two] [--json] [--save OUT.ksr] "
    "[--jobs J]\n"
    "  ksr convert-folder DIR [--flavour 1.9.2|1.9.3] [--suffix-new]\n"
    "  ksr convert-catalogue FILE.cat\n"
    "  ksr import WORKBOOK (--one|--two) --into FILE.ksr (--new-network|--add-line|--add-to-line N)\n"
    "             [--voltage 110] [--from NAME --to NAME] [--multi] [--data DIR] [--force]\n"
    "  ksr export FILE.ksr (--line N [--min] | --all) [--out PATH] [--source-conditions] [--data DIR] [--pue 6|7] "
    "[--method one|two] [--jobs J]\n"
    "  ksr rating FILE.ksr (--line N | --all) --weather W.csv|W.xlsx [--out R.csv] [--json] [--from TIME --to TIME] "
    "[--data DIR] [--pue 6|7] [--method one|two] [--jobs J]\n";

namespace {

// Valued options of span-report, to which it adds pdf.
const std::set<std::string> kCommon = {"data", "pue", "method", "line", "span"};

void printReport(const engine::Report& r, std::ostream& out, bool colour) {
    for (const auto& l : r.lines) {
        // ANSI escapes colour red or blue lines and then reset; black lines, and all lines when
        // colour is off, stay plain.
        if (colour && l.colour != engine::Colour::Black)
            out << (l.colour == engine::Colour::Red ? "\x1b[31m" : "\x1b[34m") << l.text << "\x1b[0m\n";
        else
            out << l.text << "\n";
    }
}

const char* colourName(engine::Colour c) {
    return c == engine::Colour::Red ? "red" : c == engine::Colour::Blue ? "blue" : "black";
}

void jsonLines(JsonWriter& j, const engine::Report& r) {
    j.beginArray("lines");
    for (const auto& l : r.lines) {
        j.beginObject();
        j.value("text", l.text);
        j.value("colour", colourName(l.colour));
        j.endObject();
    }
    j.endArray();
}

void jsonState(JsonWriter& j, const engine::SpanState& st) {
    j.beginObject("state");
    j.value("stress", st.stress);
    j.value("maxTension", st.maxTension);
    j.value("sagMid", st.sagMid);
    j.value("midClearance", st.midClearance);
    j.value("minClearance", st.minClearance);
    j.value("minClearancePos", st.minClearancePos);
    j.value("obstacleClearance", st.obstacleClearance);
    j.endObject();
}

// Colour only when out is the process's standard output and descriptor 1 is a terminal, so a
// redirected or string stream gets no escapes.
bool stdoutIsTerminal(const std::ostream& out) { return &out == &std::cout && ::isatty(1); }

int cmdDump(const std::vector<std::string>& args, std::ostream& out) {
    Options o(args, {"data", "as"}, {});
    if (o.file().empty()) throw UsageError("dump needs a file");
    // The kind follows from the file name unless --as names one.
    DumpKind kind = dumpKindOf(o.file());
    if (auto as = o.value("as")) {
        auto named = dumpKindNamed(*as);
        if (!named)
            throw UsageError("--as must be line, conductors, clearances, equipment or config, not \"" + *as + "\"");
        kind = *named;
    }
    // Existence is checked after the options, so usage mistakes are reported first.
    if (!std::filesystem::exists(o.file())) throw std::runtime_error("cannot open " + o.file() + ": no such file");
    out << dumpFileJson(o.file(), kind);
    return kExitOk;
}

int cmdCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Options o(args, {"data"}, {});
    if (o.file().empty()) throw UsageError("check needs a line file");
    // The conductors are checked against the catalogue the calculations use: a damaged one,
    // or damaged clearance tables, stop the command as they stop every other.
    auto s = openSession(o, err);
    const model::LineSet& set = s->set;
    // The configured CatFile is used only when isPlainCatalogueName accepts it; otherwise the
    // default catalogue name in the data folder.
    const auto catFile =
        s->dataFolder / (model::isPlainCatalogueName(s->config.CatFile) ? s->config.CatFile : model::kDefaultCatFile);
    std::error_code ec;
    const bool catalogueFound = std::filesystem::is_regular_file(catFile, ec);
    // Without a catalogue file the conductor check is skipped by passing null, while every other
    // check still runs.
    auto problems = checkLineSet(set, catalogueFound ? &s->cats.conductors : nullptr);
    int spans = 0;
    for (int li = 1; li <= set.LineCount; ++li) spans += set.line(li).SpanCount;
    for (const auto& p : problems) out << p << "\n";
    out << o.file() << ": " << set.LineCount << " lines, " << spans << " spans, "
        << (problems.empty() ? "no problems" : std::to_string(problems.size()) + " problems") << "\n";
    // Any problem gives kExitProblems; the summary line is printed either way.
    return problems.empty() ? kExitOk : kExitProblems;
}

int lineNumber(const Options& o, const app::Session& s) {
    // An empty set fails here with its own message, before requiredInteger would face the empty
    // range 1..0.
    if (s.set.LineCount < 1) throw std::runtime_error(o.file() + " holds no lines");
    return o.requiredInteger("line", 1, s.set.LineCount);
}

// Makes line (and span) of the options current.
void selectFromOptions(const Options& o, app::Session& s, bool withSpan) {
    s.setCurrentLine(lineNumber(o, s));
    // The span range is taken from the line just made current, so the line has to be set first.
    if (withSpan) s.setCurrentSpan(o.requiredInteger("span", 1, s.set.line(s.set.CurLine).SpanCount));
}

// --save: the line file as the command left it, only when the command succeeded.
void saveIfAsked(const Options& o, app::Session& s) {
    // Writes the session's state, as the calculation left it, to the open file.
    if (o.has("save")) s.saveTo(s.openFile());
}

// --save and the painted --pdf document: the document goes in place after the line file is
// saved, and the line file back as it was when the document cannot.
void saveWithDocument(const Options& o, app::Session& s, PdfOutput* pdf) {
    if (!pdf) return saveIfAsked(o, s);
    // lineFile is set up before the save, and keep is called only once commit has returned.
    std::optional<Restorable> lineFile;
    if (o.has("save") && !s.openFile().empty()) lineFile.emplace(s.openFile());
    saveIfAsked(o, s);
    pdf->commit();
    if (lineFile) lineFile->keep();
}

// With --save the command holds the line file's lock from reading to writing, so another
// command saving the same file meanwhile cannot have its update lost.
std::unique_ptr<model::LineFileLock> lockIfSaving(const Options& o) {
    // No lock when not saving or when no file is named.
    if (!o.has("save") || o.file().empty()) return nullptr;
    return std::make_unique<model::LineFileLock>(o.file(), model::kBatchLockWait);
}

int cmdSpanReport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::set<std::string> valued = kCommon;
    valued.insert("pdf");
    Options o(args, valued, {"menu", "json", "save"});
    // The lock is taken before openSession reads the file and lasts until the function returns.
    const auto lock = lockIfSaving(o);
    auto s = openSession(o, err);
    // The save target is checked before any calculation runs.
    if (o.has("save")) checkTarget(*s, s->openFile(), {}, true);
    const auto pdf = pdfOutput(o, *s);
    selectFromOptions(o, *s, true);
    const model::TySpan& span = *app::currentSpan(*s);
    s->twoPointMethod = twoPointMethod(o, span);
    // Every question the calculation asks is answered yes; the questions asked are echoed to err
    // and listed in the JSON.
    app::FixedAsker yes(app::Answer::Yes);
    // --menu takes reportSpan instead of calculateSpan, and only calculateSpan gets the yes-asker.
    auto res = o.has("menu") ? app::reportSpan(*s) : app::calculateSpan(*s, yes);
    printAnswered(yes.asked, err);
    // No report means the calculation stopped: its messages go to err, nothing is saved and the
    // exit code is bad input.
    if (!res.report) {
        printStop(res.messages, err);
        return kExitBadInput;
    }
    if (pdf) pdf->span(app::spanReportHeading(*s), *res.report);
    // The document and the save come before any output, so results are printed only after both
    // have succeeded.
    saveWithDocument(o, *s, pdf.get());
    printOutcome(res.messages, err);
    const auto& rep = *res.report;
    if (o.has("json")) {
        std::string text;
        JsonWriter j(text);
        j.beginObject();
        j.value("line", s->set.CurLine);
        j.value("span", s->set.CurSpan[s->set.CurLine]);
        j.value("permitted", rep.permitted());
        j.value("violations", rep.violations);
        j.value("verdict", rep.permitted() ? engine::kVerdictYes : engine::kVerdictNo);
        j.beginArray("messages");
        for (const auto& m : res.messages) j.value("", m.text);
        j.endArray();
        j.beginArray("answered");
        for (const auto& q : yes.asked) j.value("", model::trimmed(q));
        j.endArray();
        j.beginArray("sections");
        for (const auto& sec : rep.sections) {
            j.beginObject();
            j.value("obstacle", sec.obstacle);
            j.value("hasObstacle", sec.hasObstacle);
            // Design current per conductor: the span's Iv divided by Mpr, e.g. Iv 600 with Mpr 3
            // gives 200.
            j.value("designCurrent", double(span.Iv) / span.Mpr);
            j.value("conductorTemp", sec.Tc);
            j.value("maxCurrent", sec.Imd);
            j.value("longTermCurrent", sec.Idd);
            j.value("groundCurrent", sec.Ig);
            j.value("groundTemp", sec.Tg);
            // Obstacle values are written only for sections that have an obstacle.
            if (sec.hasObstacle) {
                j.value("obstacleCurrent", sec.Io);
                j.value("obstacleTemp", sec.To);
                j.value("permissibleObstacleClearance", sec.obstacleClearanceLimit);
            }
            j.value("permissibleStress", sec.permissibleStress);
            j.value("permissibleTension", sec.permissibleTension);
            j.value("permissibleGroundClearance", sec.groundClearance);
            jsonState(j, sec.state);
            j.endObject();
        }
        j.endArray();
        jsonLines(j, rep.report);
        j.endObject();
        out << text;
    } else {
        printReport(rep.report, out, stdoutIsTerminal(out));
    }
    return kExitOk;
}

int cmdLineReport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Options o(args, {"data", "pue", "method", "line", "jobs", "pdf"}, {"json", "save", "curves"});
    const auto lock = lockIfSaving(o);
    auto s = openSession(o, err);
    if (o.has("save")) checkTarget(*s, s->openFile(), {}, true);
    const auto pdf = pdfOutput(o, *s);
    // --curves needs a document to draw into.
    if (o.has("curves") && !pdf) throw UsageError("--curves goes with --pdf");
    selectFromOptions(o, *s, false);
    // Without --jobs the calculations get 0.
    const int jobs = o.integer("jobs", 1, 1024).value_or(0);
    const model::TyLine& line = *app::currentLine(*s);
    // The method is chosen from the line's first span.
    s->twoPointMethod = twoPointMethod(o, line.Spans[1]);
    app::FixedAsker yes(app::Answer::Yes);
    app::InPlaceWorker worker;
    auto res = app::calculateLine(*s, yes, worker, jobs);
    printAnswered(yes.asked, err);
    if (!res.report) {
        printStop(res.messages, err);
        return kExitBadInput;
    }
    const auto& rep = *res.report;
    if (pdf) {
        // The plots of the currents take the line calculation at 14 air temperatures.
        std::vector<app::CurvePoint> currents;
        if (o.has("curves")) {
            // Curves are computed only after the line calculation succeeded; a stop here ends the
            // command with no document and no save.
            const auto c = app::lineCurves(*app::currentLine(*s), s->context(), jobs, nullptr, false);
            if (c.stopped) {
                printStop(c.messages, err);
                return kExitBadInput;
            }
            currents = c.temperatures;
        }
        pdf->line(app::lineReportHeading(*s, rep), *app::currentLine(*s), rep, currents);
    }
    saveWithDocument(o, *s, pdf.get());
    printOutcome(res.messages, err);
    if (!o.has("json")) {
        printReport(rep.report, out, stdoutIsTerminal(out));
        return kExitOk;
    }
    std::string text;
    JsonWriter j(text);
    j.beginObject();
    j.value("line", s->set.CurLine);
    j.beginArray("messages");
    for (const auto& m : res.messages) j.value("", m.text);
    j.endArray();
    j.beginArray("answered");
    for (const auto& q : yes.asked) j.value("", model::trimmed(q));
    j.endArray();
    const auto& t = rep.totals;
    // Names span k by its two supports; a number outside 1..SpanCount gives an empty string.
    auto spanName = [&](int k) {
        return k >= 1 && k <= line.SpanCount ? line.Spans[std::size_t(k)].Nop1 + " - " + line.Spans[std::size_t(k)].Nop2
                                             : "";
    };
    j.beginObject("totals");
    j.value("maxCurrent", t.minMaxCurrent);
    j.value("maxCurrentSpan", spanName(t.minMaxCurrentSpan));
    j.value("longTermCurrent", t.minLongTermCurrent);
    j.value("clearanceCurrent", t.minClearanceCurrent);
    j.value("clearanceCurrentSpan", spanName(t.minClearanceCurrentSpan));
    j.value("maxConductorTemp", t.maxConductorTemp);
    j.value("maxConductorTempSpan", spanName(t.maxConductorTempSpan));
    j.endObject();
    j.beginArray("rows");
    for (const auto& r : rep.rows) {
        const auto& sp = line.Spans[std::size_t(r.span)];
        j.beginObject();
        j.value("span", r.span);
        j.value("supports", spanName(r.span));
        j.value("obstacle", r.obstacle);
        j.value("red", r.red);
        // Row currents are per conductor, so multiplying by Mpr gives phase values, e.g. 200 A
        // with Mpr 3 gives 600 A.
        j.value("phaseMaxCurrent", sp.Mpr * r.Imd);
        j.value("phaseLongTermCurrent", sp.Mpr * r.Idd);
        j.value("phaseClearanceCurrent", sp.Mpr * r.Ip);
        j.value("conductorTemp", r.Tc);
        j.value("heatedTemp", r.Th);
        // Stress, sag and clearance values only for rows whose stress was determined.
        if (r.stressDetermined) {
            j.value("stress", r.stress);
            j.value("maxTension", r.maxTension);
            j.value("sagMid", r.sagMid);
            j.value("minClearance", r.minClearance);
            j.value("groundTemp", r.Tg);
        }
        if (r.hasObstacle) {
            j.value("obstacleClearance", r.obstacleClearance);
            j.value("obstacleTemp", r.To);
        }
        j.endObject();
    }
    j.endArray();
    jsonLines(j, rep.report);
    j.endObject();
    out << text;
    return kExitOk;
}

// The report file as text for the screen: LF line ends, UTF-8.
void printReportFile(const engine::Report& r, std::ostream& out) {
    for (const auto& l : r.lines) out << l.text << "\n";
}

int cmdTempReport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Options o(args, {"data", "pue", "line", "out", "jobs", "pdf"}, {"all"});
    auto s = openSession(o, err);
    // Exactly one of --line and --all is required; both or neither fail.
    if (o.has("all") == o.has("line")) throw UsageError("temp-report needs either --line N or --all");
    // Without --out the report goes to ksrras.txt, relative to the working directory.
    const std::filesystem::path file = o.value("out").value_or("ksrras.txt");
    checkTarget(*s, file);
    const auto pdf = pdfOutput(o, *s, std::span(&file, 1));
    const int jobs = o.integer("jobs", 1, 1024).value_or(0);
    if (!o.has("all")) selectFromOptions(o, *s, false);
    // The report file goes back as it was when the document then fails.
    std::optional<Restorable> report;
    // The report file is recorded for restoring only when a document is made.
    if (pdf) report.emplace(file);
    app::InPlaceWorker worker;
    auto r = app::permissibleTemperatures(*s, worker, o.has("all"), file, jobs);
    if (!r.messages.empty()) {
        printStop(r.messages, err);
        return kExitBadInput;
    }
    // No lines: the file is made empty as the window would.
    if (!r.report) app::writeReportFile(file, {});
    if (pdf) {
        // With no report the document gets an empty one.
        pdf->text(app::tempReportHeading(*s, o.has("all")), r.report ? *r.report : engine::Report{});
        pdf->commit();
        report->keep();
    }
    // The report is echoed to out only when there was one.
    if (r.report) printReportFile(*r.report, out);
    return kExitOk;
}

// The bytes of a CP1251 file with CR LF line ends as text for the screen (UTF-8, LF), in
// one pass and in pieces, so a table of a million rows needs no second copy.
void printCp1251(std::string_view bytes, std::ostream& out) {
    std::string piece;
    piece.reserve(1 << 16);
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t j = i;
        while (j < bytes.size() && static_cast<unsigned char>(bytes[j]) < 0x80 && bytes[j] != '\r') ++j;
        piece.append(bytes.substr(i, j - i));
        if (j < bytes.size() && bytes[j] != '\r') piece += model::cp1251ToUtf8(bytes.substr(j, 1));
        // i steps past the byte that ended the run, whichever kind it was.
        i = j + 1;
        // Flushes when the piece comes within 64 bytes of 64 KiB, and at the end of the input.
        if (piece.size() >= (1 << 16) - 64 || i >= bytes.size()) {
            out.write(piece.data(), std::streamsize(piece.size()));
            piece.clear();
        }
    }
}

int cmdStudy(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool sweep) {
    std::set<std::string> valued = {"data", "pue", "line", "span", "out", "jobs", "pdf"};
    // series takes the counts and steps of its grid; sweep takes none of them.
    if (!sweep) valued.insert({"nt", "dt", "nv", "dv", "ni", "di"});
    Options o(args, valued, {});
    auto s = openSession(o, err);
    selectFromOptions(o, *s, true);
    // Without --out the table goes to 111.txt, relative to the working directory.
    const std::filesystem::path file = o.value("out").value_or("111.txt");
    checkTarget(*s, file);
    const auto pdf = pdfOutput(o, *s, std::span(&file, 1));
    const int jobs = o.integer("jobs", 1, 1024).value_or(0);
    std::optional<Restorable> table;
    if (pdf) table.emplace(file);
    app::InPlaceWorker worker;
    app::StudyFile r;
    engine::SeriesSettings k;
    if (sweep) {
        r = app::latitudeSweep(*s, file, worker, jobs);
    } else {
        // Each count is 1 to 100; each step is whatever number --dt, --dv or --di gives, and all
        // three are required.
        k.NT = o.requiredInteger("nt", 1, 100);
        k.NV = o.requiredInteger("nv", 1, 100);
        k.NI = o.requiredInteger("ni", 1, 100);
        auto step = [&](const char* name) {
            auto v = o.number(name);
            if (!v) throw UsageError(std::string("--") + name + " is required");
            // Steps are narrowed to float for SeriesSettings.
            return static_cast<float>(*v);
        };
        k.dT = step("dt");
        k.dV = step("dv");
        k.dI = step("di");
        r = app::calculationSeries(*s, k, file, worker, jobs);
    }
    if (!r.messages.empty()) {
        printStop(r.messages, err);
        return kExitBadInput;
    }
    if (pdf) {
        pdf->study(sweep ? app::sweepHeading(*s) : app::seriesHeading(*s, k), r.bytes);
        pdf->commit();
        table->keep();
    }
    // The table is printed whether or not a document was made.
    printCp1251(r.bytes, out);
    return kExitOk;
}

}  // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) throw UsageError("no command given");
    const std::string cmd = args[0];
    // Each command gets the arguments after its name.
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    try {
        if (cmd == "dump") return cmdDump(rest, out);
        if (cmd == "full-calc") return cmdFullCalc(rest, out, err);
        if (cmd == "check") return cmdCheck(rest, out, err);
        if (cmd == "span-report") return cmdSpanReport(rest, out, err);
        if (cmd == "line-report") return cmdLineReport(rest, out, err);
        if (cmd == "curves") return cmdCurves(rest, out, err);
        if (cmd == "temp-report") return cmdTempReport(rest, out, err);
        if (cmd == "series") return cmdStudy(rest, out, err, false);
        if (cmd == "sweep") return cmdStudy(rest, out, err, true);
        if (isConvertCommand(cmd)) return runConvert(cmd, rest, out);
        if (cmd == "import") return cmdImport(rest, out, err);
        if (cmd == "export") return cmdExport(rest, out, err);
        if (cmd == "rating") return cmdRating(rest, out, err);
    } catch (const engine::EngineError&) {
        err << engine::kCalcErrorMessage << "\n";
        return kExitBadInput;
    }
    // Reached only when no command name matched.
    throw UsageError("unknown command " + cmd);
}

int runProgram(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // --version counts only as the first argument.
    if (!args.empty() && args[0] == "--version") {
        std::cout << "ksr " << model::kVersion << "\n";
        return kExitOk;
    }
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        (args.empty() ? std::cerr : std::cout) << kUsage;
        return args.empty() ? kExitBadInput : kExitOk;
    }
    try {
        return run(args, std::cout, std::cerr);
    } catch (const UsageError& e) {
        std::cerr << "ksr: " << e.what() << " (ksr --help lists the commands)\n";
        return kExitBadInput;
    } catch (const std::exception& e) {
        std::cerr << "ksr: " << e.what() << "\n";
        return kExitBadInput;
    }
}

}  // namespace cli
