#include "cli/commands.h"

#include <iostream>
#include <unistd.h>

#include "cli/check.h"
#include "cli/dump.h"
#include "cli/json.h"
#include "cli/session.h"
#include "engine/error.h"
#include "measure/flows.h"
#include "model/line_file.h"

namespace cli {

const char* const kUsage =
    "usage:\n"
    "  ksr dump FILE.ksr\n"
    "  ksr check FILE.ksr [--data DIR]\n"
    "  ksr span-report FILE.ksr --line N --span K [--data DIR] [--pue 6|7] [--method one|two] [--menu] [--json] [--save]\n";

namespace {

const std::set<std::string> kCommon = {"data", "pue", "method", "line", "span"};

void printReport(const engine::Report& r, std::ostream& out, bool colour) {
    for (const auto& l : r.lines) {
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

bool stdoutIsTerminal(const std::ostream& out) { return &out == &std::cout && ::isatty(1); }

int printMessages(const std::vector<measure::Message>& msgs, std::ostream& err) {
    for (const auto& m : msgs) err << m.text << "\n";
    return 0;
}

model::LineSet readLines(const std::string& file) {
    model::LineSet set;
    model::ReplaceLines(set, model::ReadLineFile(file));
    return set;
}

int cmdDump(const std::vector<std::string>& args, std::ostream& out) {
    Options o(args, {"data"}, {});
    if (o.file().empty()) throw UsageError("dump needs a line file");
    out << dumpLineSetJson(readLines(o.file()));
    return kExitOk;
}

int cmdCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Options o(args, {"data"}, {});
    if (o.file().empty()) throw UsageError("check needs a line file");
    auto set = readLines(o.file());
    catalogs::Catalogues cats;
    auto folder = dataFolderOf(o);
    auto rep = catalogs::LoadCatalogues(cats, folder, model::PeekConfig(folder).CatFile);
    for (const auto& e : rep.errors) err << "ksr: " << e << "\n";
    auto problems = checkLineSet(set, rep.conductorFileFound ? &cats.conductors : nullptr);
    int spans = 0;
    for (int li = 1; li <= set.LineCount; ++li) spans += set.line(li).SpanCount;
    for (const auto& p : problems) out << p << "\n";
    out << o.file() << ": " << set.LineCount << " lines, " << spans << " spans, "
        << (problems.empty() ? "no problems" : std::to_string(problems.size()) + " problems") << "\n";
    return problems.empty() ? kExitOk : kExitProblems;
}

int lineNumber(const Options& o, const Session& s) { return o.requiredInteger("line", 1, std::max(1, s.set.LineCount)); }

int cmdSpanReport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Options o(args, kCommon, {"menu", "json", "save"});
    Session s;
    openSession(s, o);
    if (s.set.LineCount < 1) throw std::runtime_error(o.file() + " holds no lines");
    const int li = lineNumber(o, s);
    model::TyLine& line = s.set.line(li);
    const int si = o.requiredInteger("span", 1, line.SpanCount);
    model::TySpan& span = line.Spans[std::size_t(si)];
    s.ctx.twoPointMethod = twoPointMethod(o, span);
    auto yes = [](const std::string&) { return true; };
    auto res = o.has("menu") ? measure::spanReportFromStoredState(line, span, s.ctx) : measure::spanCalculation(line, span, s.ctx, yes);
    if (o.has("save")) model::WriteLineFile(s.lineFile, s.set);
    // A message that ends the command is the tool's answer; one the command goes on after
    // (the profile limit) is kept for --json.
    if (res.stopped || !res.report) {
        printMessages(res.messages, err);
        return kExitBadInput;
    }
    const auto& rep = *res.report;
    if (o.has("json")) {
        std::string text;
        JsonWriter j(text);
        j.beginObject();
        j.value("line", li);
        j.value("span", si);
        j.value("permitted", rep.permitted());
        j.value("violations", rep.violations);
        j.value("verdict", rep.permitted() ? engine::kVerdictYes : engine::kVerdictNo);
        j.beginArray("messages");
        for (const auto& m : res.messages) j.value("", m.text);
        j.endArray();
        j.beginArray("sections");
        for (const auto& sec : rep.sections) {
            j.beginObject();
            j.value("obstacle", sec.obstacle);
            j.value("hasObstacle", sec.hasObstacle);
            j.value("designCurrent", double(span.Iv) / span.Mpr);
            j.value("conductorTemp", sec.Tc);
            j.value("maxCurrent", sec.Imd);
            j.value("longTermCurrent", sec.Idd);
            j.value("groundCurrent", sec.Ig);
            j.value("groundTemp", sec.Tg);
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

}  // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) throw UsageError("no command given");
    const std::string cmd = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    try {
        if (cmd == "dump") return cmdDump(rest, out);
        if (cmd == "check") return cmdCheck(rest, out, err);
        if (cmd == "span-report") return cmdSpanReport(rest, out, err);
    } catch (const engine::EngineError&) {
        err << engine::kCalcErrorMessage << "\n";
        return kExitBadInput;
    }
    throw UsageError("unknown command " + cmd);
}

}  // namespace cli
