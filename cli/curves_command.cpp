/*
 * Opens a session from the options and picks one line by --line. It then runs the checks
 * line-report runs, answering every question yes, and computes the line's current curves.
 * Questions, stops and outcome messages go to err. A stop from either the checks or the
 * calculation ends with exit 2. The result goes to out as a fixed-width table of temperatures or,
 * with --json, as one object that also carries the messages and each span's limit.
 */
#include "cli/curves_command.h"

#include "app/curves.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "cli/notes.h"
#include "cli/session.h"
#include "engine/report.h"
#include "model/format.h"

namespace cli {

int cmdCurves(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Options o(args, {"data", "pue", "method", "line", "jobs"}, {"json"});
    auto s = openSession(o, err);
    // This is checked first because the range 1..LineCount that requiredInteger is given below
    // would be empty for a file without lines.
    if (s->set.LineCount < 1) throw std::runtime_error(o.file() + " holds no lines");
    const int lineNo = o.requiredInteger("line", 1, s->set.LineCount);
    // Without --jobs the count is 0, and it is passed on to lineCurves as is.
    const int jobs = o.integer("jobs", 1, 1024).value_or(0);
    const model::TyLine& line = s->set.line(lineNo);
    // Spans are indexed from 1, so the first span decides the method; a line without spans gets
    // false.
    s->twoPointMethod = line.SpanCount >= 1 && twoPointMethod(o, line.Spans[1]);
    // The checks and their answers as line-report has them.
    std::vector<std::string> answered;
    // Each question is recorded and answered yes, so the checks never wait for input; the recorded
    // questions are printed before any stop message.
    auto checks = app::lineChecks(line, [&answered](const std::string& q) {
        answered.push_back(q);
        return true;
    });
    printAnswered(answered, err);
    if (checks.stopped) {
        printStop(checks.messages, err);
        return kExitBadInput;
    }
    const app::LineCurves c = app::lineCurves(line, s->context(), jobs);
    if (c.stopped) {
        printStop(c.messages, err);
        return kExitBadInput;
    }
    printOutcome(c.messages, err);

    // The table has one row per temperature point, with the air temperature and the three currents
    // rounded to whole numbers.
    if (!o.has("json")) {
        out << " Допустимые токи ВЛ " << engine::lineTitle(line) << ", А\n";
        out << model::format("%7s%8s%8s%8s", {"T, °C", "Iдд", "Iмд", "Iгаб"}) << "\n";
        for (const auto& p : c.temperatures)
            out << model::format("%7.0f%8.0f%8.0f%8.0f",
                                 {p.airTemp, p.longTermCurrent, p.maxCurrent, p.clearanceCurrent})
                << "\n";
        return kExitOk;
    }
    std::string text;
    JsonWriter j(text);
    j.beginObject();
    j.value("line", lineNo);
    j.value("designCurrent", c.designCurrent);
    j.beginArray("messages");
    for (const auto& m : c.messages) j.value("", m.text);
    j.endArray();
    j.beginArray("temperatures");
    for (const auto& p : c.temperatures) {
        j.beginObject();
        j.value("airTemp", p.airTemp);
        j.value("longTermCurrent", p.longTermCurrent);
        j.value("maxCurrent", p.maxCurrent);
        j.value("clearanceCurrent", p.clearanceCurrent);
        j.endObject();
    }
    j.endArray();
    j.beginArray("spans");
    // Only the JSON form carries the per-span results, including which limit (clearance or
    // long-term) governs each span.
    for (const auto& l : c.spans) {
        j.beginObject();
        j.value("span", l.span);
        j.value("supports", l.supports);
        j.value("limitingCurrent", l.current);
        j.value("limit", l.clearanceLimited ? "clearance" : "longTerm");
        j.value("violates", l.violates);
        j.value("designCurrent", l.designCurrent);
        j.endObject();
    }
    j.endArray();
    j.endObject();
    out << text;
    return kExitOk;
}

}  // namespace cli
