/*
 * Runs the calculation commands on the session's current line and span, and turns what they
 * produce into messages, reports and files. Each command first collects its input problems and
 * passes them through calculationRefusal, where a damaged catalogue outranks them; the command
 * goes on only when the refusal is empty. The heavy work runs inside Worker::run, on copies
 * whenever the worker is not in place. Results go back into the session as named history commands
 * only after the run has finished. guardReport is the last step before a report is returned, and
 * both studies share runStudy, which streams rows into an atomic file writer.
 */
#include "app/calculations.h"

#include <cmath>
#include <exception>
#include <functional>
#include <iterator>
#include <optional>

#include "app/report_file.h"
#include "engine/error.h"
#include "engine/input_ranges.h"
#include "model/files.h"
#include "model/format.h"
#include "model/text.h"

namespace app {

namespace {
// A box holds this many problems; the rest are counted.
constexpr std::size_t kProblemsShown = 10;
}  // namespace

std::string inputProblemsText(const std::vector<std::string>& problems) {
    std::string text;
    // Only the first kProblemsShown problems are joined, one per line. With 13 problems the text
    // is those ten lines and then "… и ещё 3"; an empty list gives an empty string.
    for (std::size_t i = 0; i < problems.size() && i < kProblemsShown; ++i) text += (i ? "\n" : "") + problems[i];
    if (problems.size() > kProblemsShown) text += "\n… и ещё " + std::to_string(problems.size() - kProblemsShown);
    return text;
}

Messages inputRefusal(const std::vector<std::string>& problems) {
    if (problems.empty()) return {};
    Message m = errorMessage(inputProblemsText(problems));
    // The box shows the shortened text, while the details keep every problem.
    m.details = problems;
    return {std::move(m)};
}

Messages calculationRefusal(const Session& s, const std::vector<std::string>& problems) {
    // A blocked catalogue outranks the input problems: its reason is the only message, and the
    // problems are not reported.
    if (auto blocked = s.calculationBlocked()) return {errorMessage(*blocked)};
    return inputRefusal(problems);
}

const model::TyLine* currentLine(const Session& s) {
    // CurLine counts from 1, so 0 or a number past LineCount, as with an empty line set, gives
    // null.
    if (s.set.CurLine < 1 || s.set.CurLine > s.set.LineCount) return nullptr;
    return &s.set.line(s.set.CurLine);
}

const model::TySpan* currentSpan(const Session& s) {
    const model::TyLine* line = currentLine(s);
    if (!line) return nullptr;
    // CurSpan holds the selected span number of each line, indexed by line number; spans are
    // counted from 1 as well.
    const int k = s.set.CurSpan[s.set.CurLine];
    if (k < 1 || k > line->SpanCount) return nullptr;
    return &line->Spans[std::size_t(k)];
}

std::string spanName(const model::TySpan& span) {
    return model::trimmed(span.Nop1) + " - " + model::trimmed(span.Nop2);
}

std::string lineName(const model::TyLine& line, int number) {
    const std::string from = model::trimmed(line.NameFrom), to = model::trimmed(line.NameTo);
    // When both names are blank the result is just the number; when only one is blank the
    // parentheses still appear, as in "2 ( - B)".
    if (from.empty() && to.empty()) return std::to_string(number);
    return std::to_string(number) + " (" + from + " - " + to + ")";
}

namespace {

Question questionOf(Asker& asker) {
    // Only Yes counts as agreement, and every other answer reads as false. The lambda holds the
    // asker by reference, so it must not be called after the asker is gone.
    return [&asker](const std::string& q) { return asker.ask(q, Box::Custom, Buttons::YesNo) == Answer::Yes; };
}

SpanCalculation fromFlow(SpanFlowResult&& r) {
    SpanCalculation out;
    out.messages = std::move(r.messages);
    out.report = std::move(r.report);
    return out;
}

}  // namespace

namespace {

std::vector<std::string> spanProblems(const Session& s, const model::TySpan& span, unsigned groups) {
    std::vector<std::string> out;
    // The numbers in the texts come from the session's current line and its selected span,
    // whatever span is passed, so callers must pass the current span.
    const int line = s.set.CurLine, k = s.set.CurSpan[line];
    for (const auto& p : engine::spanInputProblems(span, groups))
        out.push_back(engine::spanProblemText(span, line, k, p));
    return out;
}

// The last guard: a report that would show a number it must not is a calculation error.
template <class Result>
void guardReport(const engine::Report& r, Result& out) {
    // Messages gathered earlier stay; the report is dropped and the generic calculation error is
    // added after them.
    if (!engine::reportCellProblem(r)) return;
    out.report.reset();
    out.messages.push_back({engine::kCalcErrorMessage});
}

}  // namespace

SpanCalculation calculateSpan(Session& s, Asker& asker) {
    const model::TyLine* line = currentLine(s);
    const model::TySpan* span = currentSpan(s);
    // Without a current line there is nothing to say; with a line but no span, the command asks as
    // a confirmation to create one.
    if (!line) return {};
    if (!span) return {{{kCreateSpan, MessageKind::Confirmation}}, std::nullopt};
    if (auto refused = calculationRefusal(s, spanProblems(s, *span, engine::kRecomputingInputs)); !refused.empty())
        return {refused, std::nullopt};
    // On a copy: the recomputed initial state goes into the span as one command.
    model::TySpan work = *span;
    auto out = fromFlow(spanCalculation(*line, work, s.context(), questionOf(asker)));
    const int l = s.set.CurLine, k = s.set.CurSpan[l];
    // The name is built from work before the lambda moves it in. The edit is recorded even when
    // guardReport later drops the report, so the recomputed state stays in the span.
    s.editSpan("Расчёт пролёта " + spanName(work), l, k, [&](model::TySpan& live) { live = std::move(work); });
    if (out.report) guardReport(out.report->report, out);
    return out;
}

SpanCalculation reportSpan(Session& s) {
    const model::TyLine* line = currentLine(s);
    const model::TySpan* span = currentSpan(s);
    // Unlike calculateSpan, a missing span gives an empty result without the prompt to create one,
    // and the check uses the stored-state inputs, not the recomputing ones.
    if (!line || !span) return {};
    if (auto refused = calculationRefusal(s, spanProblems(s, *span, engine::kStoredStateReportInputs));
        !refused.empty())
        return {refused, std::nullopt};
    // The report reads the stored state; the profile upkeep around it leaves the span as it was.
    model::TySpan work = *span;
    // work is thrown away afterwards, so this command never edits the session.
    auto out = fromFlow(spanReportFromStoredState(*line, work, s.context()));
    if (out.report) guardReport(out.report->report, out);
    return out;
}

LineCalculation calculateLine(Session& s, Asker& asker, Worker& worker, int jobs) {
    LineCalculation out;
    const model::TyLine* line = currentLine(s);
    if (!line) return out;
    out.messages = calculationRefusal(s, engine::lineInputProblems(*line, s.set.CurLine, engine::kRecomputingInputs));
    if (!out.messages.empty()) return out;
    // The checks and their questions happen here, before the worker starts, because the run itself
    // is given no asker.
    auto checks = lineChecks(*line, questionOf(asker));
    if (checks.stopped) {
        out.messages = std::move(checks.messages);
        return out;
    }
    // The calculation only reads the line; the line set changes only when it finished. The
    // window stays editable meanwhile, so there it reads a copy, which becomes the line.
    std::optional<model::TyLine> copy;
    if (!worker.inPlace()) copy = *line;
    const engine::CalcContext ctx = s.context();
    LineFlowResult result;
    const bool finished =
        worker.run([&](engine::Progress& p) { result = lineCalculationCore(copy ? *copy : *line, ctx, jobs, &p); });
    // A run that did not finish, or a report marked cancelled, returns only the cancelled flag: no
    // messages and no change to the line set.
    if (!finished || (result.report && result.report->cancelled)) {
        out.cancelled = true;
        return out;
    }
    // The spans' recomputed initial states stay, as after any calculation.
    const std::string name = "Расчёт ВЛ " + lineName(*line, s.set.CurLine);
    // With a copy, the updates go into it and it replaces the whole line; in place, only the
    // updated spans are handed to the session.
    if (copy) {
        model::applySpanUpdates(copy->Spans, result.updated);
        s.replaceLine(name, s.set.CurLine, std::move(*copy));
    } else {
        s.replaceSpans(name, s.set.CurLine, std::move(result.updated));
    }
    out.messages = std::move(result.messages);
    out.report = std::move(result.report);
    if (out.report) guardReport(out.report->report, out);
    return out;
}

TempReport permissibleTemperatures(Session& s, Worker& worker, bool allLines, const std::filesystem::path& file,
                                   int jobs) {
    TempReport out;
    if (s.set.LineCount < 1) return out;
    // With allLines the range is 1..LineCount, otherwise only the current line; a CurLine of 0 or
    // past the count is caught by the next check.
    const int first = allLines ? 1 : s.set.CurLine, last = allLines ? s.set.LineCount : s.set.CurLine;
    if (first < 1 || last > s.set.LineCount) return out;
    const auto problems =
        engine::linesInputProblems(s.set, allLines ? 0 : s.set.CurLine, engine::kStoredStateReportInputs);
    out.messages = calculationRefusal(s, problems);
    if (!out.messages.empty()) return out;
    const engine::CalcContext ctx = s.context();
    // The report only reads the lines: copies only where the window may edit them meanwhile.
    std::vector<model::TyLine> copies;
    // This copies Lines[first..last] inclusive. With three lines and allLines, Lines[1] to
    // Lines[3] become copies[0] to copies[2], and lineAt maps i back to them.
    if (!worker.inPlace()) copies.assign(s.set.Lines.begin() + first, s.set.Lines.begin() + last + 1);
    auto lineAt = [&](int i) -> const model::TyLine& {
        return worker.inPlace() ? s.set.Lines[std::size_t(first + i)] : copies[std::size_t(i)];
    };
    engine::Report all;
    const bool finished = worker.run([&](engine::Progress& p) {
        const int n = last - first + 1;
        // Cancellation is checked only between lines, because each line's report runs without a
        // progress of its own; the bar moves one line at a time.
        for (int i = 0; i < n && !p.cancelled(); ++i) {
            p.setProgress(i, n);
            auto r = engine::permissibleTempReport(lineAt(i), ctx, nullptr, jobs);
            all.lines.insert(all.lines.end(), std::make_move_iterator(r.lines.begin()),
                             std::make_move_iterator(r.lines.end()));
        }
        p.setProgress(n, n);
    });
    // When the run did not finish, nothing is written and no message is given.
    if (!finished) return out;
    // A bad cell anywhere refuses the whole file, and nothing is written.
    if (engine::reportCellProblem(all)) {
        out.messages.push_back(errorMessage(engine::kCalcErrorMessage));
        return out;
    }
    // A write failure returns its own text and no report, so report is set only when the file
    // holds it.
    try {
        writeReportFile(file, all);
    } catch (const std::exception& e) {
        out.messages.push_back(errorMessage(e.what()));
        return out;
    }
    out.report = std::move(all);
    return out;
}

namespace {

// The grid of a series must stay where its values are plausible: its first and last point
// of air temperature, wind and current (a step may run the other way).
std::vector<std::string> seriesProblems(const model::TySpan& span, const engine::SeriesSettings& k) {
    std::vector<std::string> out;
    auto grid = [&](const char* what, const char* name, int n, double first, double step, double lo, double hi,
                    const char* unit) {
        // A count outside 1..100 is reported on its own, without the range check of its last
        // point.
        if (n < 1 || n > 100) {
            out.push_back(std::string("Серия расчётов: число точек ") + name + " = " + std::to_string(n) +
                          ", допустимо 1..100");
            return;
        }
        // For example, Tvv 20, dT 5 and NT 10 give a last point of 65 °C, inside -100..300. The
        // negated test also refuses a NaN, whose comparisons are all false.
        const double last = first + (n - 1) * step;
        if (!std::isfinite(step) || !(last >= lo && last <= hi))
            out.push_back(std::string("Серия расчётов: ") + what + " последней точки = " +
                          (std::isfinite(last) ? model::fmt("%g", last) : std::string("не число")) + " " + unit +
                          ", допустимо " + model::fmt("%g", lo) + " ≤ x ≤ " + model::fmt("%g", hi) + " " + unit);
    };
    grid("температура воздуха", "NT", k.NT, span.Tvv, k.dT, -100, 300, "°C");
    grid("скорость ветра", "NV", k.NV, span.Vv, k.dV, 0, 100, "м/с");
    grid("ток линии", "NI", k.NI, span.Iv, k.dI, 0, 100000, "А");
    return out;
}

void appendCp1251Line(std::string& bytes, const char* utf8) {
    bytes += model::utf8ToCp1251(utf8);
    bytes += "\r\n";
}

// A study is refused before it starts as a calculation is; nothing is written then.
template <class Rows>
StudyFile runStudy(Session& s, const std::filesystem::path& file, Worker& worker, const char* const (&heading)[3],
                   std::vector<std::string> problems, const Rows& rows) {
    StudyFile out;
    const model::TySpan* current = currentSpan(s);
    if (!current) return out;
    auto spanOwn = spanProblems(s, *current, engine::kHeatInputs);
    // The span's own problems are listed before those of the study.
    problems.insert(problems.begin(), spanOwn.begin(), spanOwn.end());
    out.messages = calculationRefusal(s, problems);
    if (!out.messages.empty()) return out;
    const model::TySpan span = *current;
    // The span and TDop are taken before the run, so the worker reads neither the session nor the
    // current span.
    const float TDop = s.context().TDop;
    auto fail = [&](const std::string& text) {
        // A failure returns only the error: the bytes and rows computed so far are dropped.
        out = {};
        out.messages.push_back(errorMessage(text));
        return out;
    };
    try {
        worker.run([&](engine::Progress& p) {
            // The file is written from the buffer as the rows come in, while the others are
            // still computed; it replaces the old one only when all went well.
            model::AtomicFileWriter w(file);
            auto write = [&w](std::string_view bytes) {
                w.write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
            };
            for (const char* h : heading) appendCp1251Line(out.bytes, h);
            // The heading reaches the file before any row, and write is passed on as the sink, so
            // each row goes out as it is appended to bytes.
            write(out.bytes);
            const engine::StudyRows r = rows(out.bytes, span, TDop, p, write);
            out.rows = r.rows;
            out.complete = r.complete;
            if (r.complete) {
                // Only the closing line's bytes, from at onward, are written, because everything
                // before them has already gone out.
                const std::size_t at = out.bytes.size();
                appendCp1251Line(out.bytes, engine::kStudyClosing);
                write(std::string_view(out.bytes).substr(at));
            }
            // Commit follows even for an incomplete study, so a stopped study still replaces the
            // file with its heading and rows.
            w.commit();
        });
    } catch (const engine::EngineError&) {
        // An engine error becomes the generic calculation message, while a file error keeps its
        // own text.
        return fail(engine::kCalcErrorMessage);
    } catch (const model::FileError& e) {
        return fail(e.what());
    }
    return out;
}

}  // namespace

StudyFile calculationSeries(Session& s, const engine::SeriesSettings& settings, const std::filesystem::path& file,
                            Worker& worker, int jobs) {
    const model::TySpan* current = currentSpan(s);
    // The check is needed here as well, because seriesProblems reads the span before runStudy
    // could refuse.
    if (!current) return {};
    return runStudy(s, file, worker, engine::kSeriesHeading, seriesProblems(*current, settings),
                    [&](std::string& bytes, const model::TySpan& span, float TDop, engine::Progress& p,
                        const engine::RowSink& sink) {
                        return engine::appendSeriesRows(bytes, span, TDop, settings, "\r\n", jobs, &p, sink);
                    });
}

StudyFile latitudeSweep(Session& s, const std::filesystem::path& file, Worker& worker, int jobs) {
    // The sweep has no settings to check, so only the span's own problems can refuse it.
    return runStudy(s, file, worker, engine::kSweepHeading, {},
                    [&](std::string& bytes, const model::TySpan& span, float TDop, engine::Progress& p,
                        const engine::RowSink& sink) {
                        return engine::appendSweepRows(bytes, span, TDop, "\r\n", jobs, &p, sink);
                    });
}

}  // namespace app
