/*
 * Runs the full calculation of one line and prints each span's resulting initial state. The --save
 * target is locked before the session opens, then the inputs are checked and a refusal stops with
 * kExitBadInput before anything is computed. The spans are copied before app::fullCalculation
 * runs, so each span can be reported as changed or not. Under the one-point method, spans whose
 * latest measurement has zero sag are named in notes. The line file is saved next, and the output
 * is either JSON or a fixed-width table.
 */
#include "cli/full_calc_command.h"

#include <memory>

#include "app/calculations.h"
#include "app/span_commands.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "cli/notes.h"
#include "cli/session.h"
#include "engine/input_ranges.h"
#include "engine/measurements.h"
#include "engine/report.h"
#include "model/files.h"
#include "model/format.h"

namespace cli {

namespace {

// Joins the span's two support fields with " - ", so "12" and "13" give "12 - 13".
std::string supports(const model::TySpan& s) { return s.Nop1 + " - " + s.Nop2; }

}  // namespace

int cmdFullCalc(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Options o(args, {"data", "pue", "method", "line", "save", "jobs"}, {"json"});
    const auto save = o.value("save");
    if (save && save->empty()) throw UsageError("--save needs a file name");
    // The file written is held from reading to writing, as --save of the reports holds it.
    std::unique_ptr<model::LineFileLock> lock;
    if (save) lock = std::make_unique<model::LineFileLock>(*save, model::kBatchLockWait);
    auto s = openSession(o, err);
    // The line file itself may be saved over; nothing else the command reads.
    if (save) checkTarget(*s, *save, {}, true);
    if (s->set.LineCount < 1) throw std::runtime_error(o.file() + " holds no lines");
    const int lineNo = o.requiredInteger("line", 1, s->set.LineCount);
    // An absent --jobs becomes 0 and is passed to app::fullCalculation as it is; a given value
    // must lie in 1..1024.
    const int jobs = o.integer("jobs", 1, 1024).value_or(0);
    s->setCurrentLine(lineNo);
    const model::TyLine& line = s->set.line(lineNo);
    // The method is chosen from span 1 alone, and a line with no spans keeps the one-point method.
    s->twoPointMethod = line.SpanCount >= 1 && twoPointMethod(o, line.Spans[1]);
    auto problems = engine::lineInputProblems(line, lineNo, engine::kRecomputingInputs);
    if (auto refused = app::calculationRefusal(*s, problems); !refused.empty()) {
        printStop(refused, err);
        return kExitBadInput;
    }

    // The copy starts at Spans.begin(), so before[k] lines up with Spans[k] for the 1-based span
    // numbers used below.
    const std::vector<model::TySpan> before(line.Spans.begin(), line.Spans.end());
    app::InPlaceWorker worker;
    const auto r = app::fullCalculation(*s, worker, jobs);
    if (!r.messages.empty()) {
        printStop(r.messages, err);
        return kExitBadInput;
    }
    // A latest measurement without sag leaves its span as it was: the window goes on
    // without a word, the tool says which.
    std::vector<bool> kept(std::size_t(line.SpanCount) + 1, false);
    // The vector holds SpanCount + 1 slots so span k indexes it directly, and slot 0 stays false;
    // under the two-point method every entry stays false.
    if (!s->twoPointMethod)
        for (int k = 1; k <= line.SpanCount; ++k) {
            const auto& sp = line.Spans[std::size_t(k)];
            if (sp.Zam[engine::latestMeasurement(sp)].Sag != 0) continue;
            kept[std::size_t(k)] = true;
            printNote("пролёт " + std::to_string(k) + " (" + supports(sp) +
                          "): стрела провеса последнего замера равна 0, начальные условия не изменены",
                      err);
        }
    // Saving comes after the notes and before the output, so the file is written whichever output
    // form is asked for.
    if (save) s->saveTo(*save);

    if (o.has("json")) {
        std::string text;
        JsonWriter j(text);
        j.beginObject();
        j.value("line", lineNo);
        j.value("method", s->twoPointMethod ? "two" : "one");
        j.beginArray("spans");
        for (int k = 1; k <= line.SpanCount; ++k) {
            const auto& sp = line.Spans[std::size_t(k)];
            j.beginObject();
            j.value("span", k);
            j.value("supports", supports(sp));
            j.value("Si", sp.Si);
            j.value("Tv", sp.Tv);
            j.value("V", sp.V);
            j.value("Bg", sp.Bg);
            // The span is compared with its copy taken before the calculation, so any field the
            // calculation touched marks it as changed.
            j.value("changed", !(sp == before[std::size_t(k)]));
            j.value("zeroSag", bool(kept[std::size_t(k)]));
            j.endObject();
        }
        j.endArray();
        j.endObject();
        out << text;
        return kExitOk;
    }
    // The window's fields of "Начальные условия", one row per span.
    out << " Начальные условия ВЛ " << engine::lineTitle(line) << "\n";
    out << model::format("%5s %-15s%10s%10s%10s%10s", {"№", "Пролёт", "Si", "Tv", "V", "Bg"}) << "\n";
    out << model::format("%5s %-15s%10s%10s%10s%10s", {"", "", "кг/мм2", "град", "м/с", "см"}) << "\n";
    for (int k = 1; k <= line.SpanCount; ++k) {
        const auto& sp = line.Spans[std::size_t(k)];
        // Si is printed with two decimals, Tv with none, V with one and Bg with two, so an Si of
        // 12.5 shows as "12.50".
        out << model::format("%5d %-15s%10.2f%10.0f%10.1f%10.2f",
                             {k, supports(sp), double(sp.Si), double(sp.Tv), double(sp.V), double(sp.Bg)})
            << "\n";
    }
    return kExitOk;
}

}  // namespace cli
