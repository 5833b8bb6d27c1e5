#include "app/calculations.h"

#include <exception>

#include "app/report_file.h"
#include "engine/error.h"
#include "model/files.h"
#include "model/text.h"

namespace app {

model::TyLine* currentLine(Session& s) {
    if (s.set.CurLine < 1 || s.set.CurLine > s.set.LineCount) return nullptr;
    return &s.set.line(s.set.CurLine);
}

model::TySpan* currentSpan(Session& s) {
    model::TyLine* line = currentLine(s);
    if (!line) return nullptr;
    const int k = s.set.CurSpan[s.set.CurLine];
    if (k < 1 || k > line->SpanCount) return nullptr;
    return &line->Spans[std::size_t(k)];
}

namespace {

measure::Question questionOf(Asker& asker) {
    return [&asker](const std::string& q) { return asker.ask(q, Box::Custom, Buttons::YesNo) == Answer::Yes; };
}

SpanCalculation fromFlow(measure::SpanFlowResult&& r) {
    SpanCalculation out;
    out.messages = std::move(r.messages);
    out.report = std::move(r.report);
    return out;
}

}  // namespace

SpanCalculation calculateSpan(Session& s, Asker& asker) {
    model::TyLine* line = currentLine(s);
    model::TySpan* span = currentSpan(s);
    if (!line) return {};
    if (!span) return {{{measure::kCreateSpan, MessageKind::Confirmation}}, std::nullopt};
    auto out = fromFlow(measure::spanCalculation(*line, *span, s.context(), questionOf(asker)));
    s.markModified();  // the initial state was recomputed
    return out;
}

SpanCalculation reportSpan(Session& s) {
    model::TyLine* line = currentLine(s);
    model::TySpan* span = currentSpan(s);
    if (!line || !span) return {};
    return fromFlow(measure::spanReportFromStoredState(*line, *span, s.context()));
}

LineCalculation calculateLine(Session& s, Asker& asker, Worker& worker, int jobs) {
    LineCalculation out;
    model::TyLine* line = currentLine(s);
    if (!line) return out;
    auto checks = measure::lineChecks(*line, questionOf(asker));
    if (checks.stopped) {
        out.messages = std::move(checks.messages);
        return out;
    }
    // The worker computes on a copy; the line set changes only when it finished.
    model::TyLine copy = *line;
    const engine::CalcContext ctx = s.context();
    measure::LineFlowResult result;
    const bool finished =
        worker.run([&](engine::Progress& p) { result = measure::lineCalculationCore(copy, ctx, jobs, &p); });
    if (!finished || (result.report && result.report->cancelled)) {
        out.cancelled = true;
        return out;
    }
    // The spans' recomputed initial states stay, as after any calculation.
    *line = std::move(copy);
    s.markModified();
    out.messages = std::move(result.messages);
    out.report = std::move(result.report);
    return out;
}

TempReport permissibleTemperatures(Session& s, Worker& worker, bool allLines, const std::filesystem::path& file,
                                   int jobs) {
    TempReport out;
    if (s.set.LineCount < 1) return out;
    const int first = allLines ? 1 : s.set.CurLine, last = allLines ? s.set.LineCount : s.set.CurLine;
    if (first < 1 || last > s.set.LineCount) return out;
    const engine::CalcContext ctx = s.context();
    std::vector<model::TyLine> lines(s.set.Lines.begin() + first, s.set.Lines.begin() + last + 1);
    engine::Report all;
    const bool finished = worker.run([&](engine::Progress& p) {
        const int n = int(lines.size());
        for (int i = 0; i < n && !p.cancelled(); ++i) {
            p.setProgress(i, n);
            auto r = engine::permissibleTempReport(lines[std::size_t(i)], ctx, nullptr, jobs);
            all.lines.insert(all.lines.end(), r.lines.begin(), r.lines.end());
        }
        p.setProgress(n, n);
    });
    if (!finished) return out;
    try {
        writeReportFile(file, all);
    } catch (const std::exception& e) {
        out.error = e.what();
        return out;
    }
    out.report = std::move(all);
    return out;
}

namespace {

void appendCp1251Line(std::string& bytes, const char* utf8) {
    bytes += model::utf8ToCp1251(utf8);
    bytes += "\r\n";
}

template <class Rows>
StudyFile runStudy(Session& s, const std::filesystem::path& file, Worker& worker, const char* const (&heading)[3],
                   const Rows& rows) {
    StudyFile out;
    const model::TySpan* current = currentSpan(s);
    if (!current) return out;
    const model::TySpan span = *current;
    const float TDop = s.config.TDop;
    worker.run([&](engine::Progress& p) {
        // The file is written from the buffer as the rows come in, while the others are
        // still computed; it replaces the old one only when all went well.
        model::AtomicFileWriter w(file);
        auto write = [&w](std::string_view bytes) {
            w.write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        };
        for (const char* h : heading) appendCp1251Line(out.bytes, h);
        write(out.bytes);
        const engine::StudyRows r = rows(out.bytes, span, TDop, p, write);
        out.rows = r.rows;
        out.complete = r.complete;
        if (r.complete) {
            const std::size_t at = out.bytes.size();
            appendCp1251Line(out.bytes, engine::kStudyClosing);
            write(std::string_view(out.bytes).substr(at));
        }
        w.commit();
    });
    return out;
}

}  // namespace

StudyFile calculationSeries(Session& s, const engine::SeriesSettings& settings, const std::filesystem::path& file,
                            Worker& worker, int jobs) {
    return runStudy(s, file, worker, engine::kSeriesHeading,
                    [&](std::string& bytes, const model::TySpan& span, float TDop, engine::Progress& p,
                        const engine::RowSink& sink) {
                        return engine::appendSeriesRows(bytes, span, TDop, settings, "\r\n", jobs, &p, sink);
                    });
}

StudyFile latitudeSweep(Session& s, const std::filesystem::path& file, Worker& worker, int jobs) {
    return runStudy(s, file, worker, engine::kSweepHeading,
                    [&](std::string& bytes, const model::TySpan& span, float TDop, engine::Progress& p,
                        const engine::RowSink& sink) {
                        return engine::appendSweepRows(bytes, span, TDop, "\r\n", jobs, &p, sink);
                    });
}

}  // namespace app
