/*
 * Turns the window's span commands into undoable session edits on the current line and span. The
 * span-list commands move the live line into a one-line LineSet so the model's list operations can
 * run on it. They move it back inside editLine, then select the span the model made current. The
 * calculation commands run on a copy of the span and commit it through editSpan, so an exception
 * thrown mid-calculation leaves the live span untouched. fullCalculation computes spans in
 * parallel on copies and writes back only the finished ones in a single editLine.
 */
#include "app/span_commands.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

#include "app/calculations.h"
#include "app/edits.h"
#include "engine/error.h"
#include "engine/ground_profile.h"
#include "engine/measurements.h"
#include "measure/initial_state.h"
#include "model/parallel.h"

namespace app {

namespace {

// The span list operations of the model work on a line set; a set holding only the line
// (moved in and back) stands in for the session's.
model::LineSet lineSetOf(const Session& s, int l, model::TyLine& line) {
    // Lines is indexed from 1 like the session's, so index l needs l + 1 slots; the slots below l
    // stay default.
    model::LineSet one;
    one.Lines.resize(std::size_t(l) + 1);
    // LineCount and CurLine are both l, so the model sees l as the last and current line.
    one.LineCount = l;
    one.CurLine = l;
    // CurSpan is copied whole; the operation updates entry l, which giveBack reads.
    one.CurSpan = s.set.CurSpan;
    one.NewSpanConductor = s.set.NewSpanConductor;
    one.Now = s.set.Now;
    one.Lines[std::size_t(l)] = std::move(line);
    return one;
}

// Returns the span the operation made current.
int giveBack(model::LineSet& one, int l, model::TyLine& line) {
    // Moving back is required: lineSetOf moved the line out, so the live line stays emptied until
    // this runs.
    line = std::move(one.Lines[std::size_t(l)]);
    return one.CurSpan[l];
}

}  // namespace

bool SpanBuffer::copy(Session& s) {
    const model::TySpan* span = currentSpan(s);
    if (!span) return false;
    // Stores a full copy, so later edits to the current span do not reach the buffer.
    span_ = *span;
    return true;
}

bool SpanBuffer::paste(Session& s) {
    // Both checks come first, so replaceSpan never gets an empty buffer or runs without a current
    // span.
    if (!span_ || !currentSpan(s)) return false;
    replaceSpan(s, *span_);
    return true;
}

void addSpan(Session& s) {
    const int l = s.set.CurLine;
    if (!currentLine(s)) return;
    // cur is filled inside the edit callback and used only after editLine returns.
    int cur = 0;
    s.editLine("Добавление пролёта в линию " + std::to_string(l), l, [&](model::TyLine& line) {
        model::LineSet one = lineSetOf(s, l, line);
        model::AddSpan(one, l);
        cur = giveBack(one, l, line);
    });
    s.setCurrentSpan(cur, l);
}

void insertSpan(Session& s) {
    const model::TyLine* line = currentLine(s);
    if (!line) return;
    const int l = s.set.CurLine;
    // The position is clamped to 1..SpanCount+1: with 4 spans, a stored current span of 0 inserts
    // at 1 and one of 9 inserts at 5.
    const int k = std::clamp(s.set.CurSpan[l], 1, line->SpanCount + 1);
    int cur = 0;
    s.editLine("Вставка пролёта в линию " + std::to_string(l), l, [&](model::TyLine& live) {
        model::LineSet one = lineSetOf(s, l, live);
        model::InsertSpan(one, l, k);
        cur = giveBack(one, l, live);
    });
    s.setCurrentSpan(cur, l);
}

bool deleteSpan(Session& s, Asker& asker) {
    // The question comes before the span is looked up, so Cancel returns false even when there is
    // no current span.
    if (asker.ask(kDeleteItemQuestion, Box::Confirmation, Buttons::YesCancel) != Answer::Yes) return false;
    const model::TySpan* span = currentSpan(s);
    if (!span) return false;
    // l and k are read before the edit so the model deletes the span that was current when the
    // user confirmed.
    const int l = s.set.CurLine, k = s.set.CurSpan[l];
    int cur = 0;
    s.editLine("Удаление пролёта " + spanName(*span), l, [&](model::TyLine& live) {
        model::LineSet one = lineSetOf(s, l, live);
        model::DeleteSpan(one, l, k);
        cur = giveBack(one, l, live);
    });
    s.setCurrentSpan(cur, l);
    return true;
}

void selectSpan(Session& s, int k) { s.setCurrentSpan(k); }

void selectLine(Session& s, int line) {
    // Numbers outside 1..LineCount are ignored and the selection stays as it was.
    if (line < 1 || line > s.set.LineCount) return;
    s.setCurrentLine(line);
    // While calculation is blocked the line is only selected, without the stress refresh.
    if (!s.calculationBlocked()) {
        // The refresh runs on a copy; editLine is called only when refreshLineStresses reports a
        // positive count, so an unchanged line adds no command.
        model::TyLine work = s.set.line(line);
        if (measure::refreshLineStresses(work, s.cats.clearances, s.context().TDop) > 0)
            s.editLine("Пересчёт напряжений " + lineName(work, line), line,
                       [&](model::TyLine& live) { live = std::move(work); });
    }
    s.setCurrentSpan(1, line);
}

namespace {

// Runs a calculation on a copy of the current span and keeps what it changed as one
// command; an error leaves the span as it was and passes on.
template <class Calc>
bool recalculate(Session& s, const std::string& what, Calc&& calc) {
    const model::TySpan* span = currentSpan(s);
    if (!span) return false;
    // calc works on this copy; if it throws, editSpan is never reached and the live span keeps its
    // state.
    model::TySpan work = *span;
    calc(work);
    const int l = s.set.CurLine, k = s.set.CurSpan[l];
    return s.editSpan(what + " " + spansName(s.set.line(l), {k}), l, k,
                      [&](model::TySpan& live) { live = std::move(work); });
}

}  // namespace

bool refreshSpanStress(Session& s, int k) {
    const engine::CalcContext ctx = s.context();
    try {
        return recalculate(s, "Пересчёт напряжения", [&](model::TySpan& span) {
            // The limit message of the profile upkeep is ignored like every error here.
            engine::GroundProfileScope profile(span, ctx.twoPointMethod);
            measure::restoreTvF1(span);
            measure::measurementTemperature(span, k);
            measure::BitBtnRsNuClick2(span, ctx);
        });
    } catch (const std::exception&) {
        return false;
    }
}

bool measurementTemperature(Session& s, int k) {
    return recalculate(s, "Расчёт температуры провода",
                       [&](model::TySpan& span) { measure::measurementTemperature(span, k); });
}

Messages calculateInitialState(Session& s) {
    Messages said;
    try {
        // Only a message the calculation returns is collected; an EngineError replaces the whole
        // list with the single error message.
        recalculate(s, "Расчёт начальных условий", [&](model::TySpan& span) {
            if (auto m = measure::calculateInitialState(span, s.context())) said.push_back({*m});
        });
    } catch (const engine::EngineError&) {
        said = {errorMessage(engine::kCalcErrorMessage)};
    }
    return said;
}

void openInitialConditions(Session& s) {
    recalculate(s, "Расчёт начальных условий", [&](model::TySpan& span) {
        // restoreTvF1 runs outside the try, so its effect is kept even when calculateInitialState
        // throws; the returned message is dropped.
        measure::restoreTvF1(span);
        try {
            measure::calculateInitialState(span, s.context());
        } catch (const engine::EngineError&) {
            // The window opens with the state the span had.
        }
    });
}

FullCalculation fullCalculation(Session& s, Worker& worker, int jobs) {
    FullCalculation out;
    const model::TyLine* line = currentLine(s);
    if (!line) return out;
    // The worker computes on copies; each finished span goes back into the line.
    const engine::CalcContext ctx = s.context();
    const int n = line->SpanCount;
    // spans holds copies of Spans[1..n], so spans[i] is span i + 1; with n = 3 it copies indices
    // 1, 2 and 3.
    std::vector<model::TySpan> spans(line->Spans.begin() + 1, line->Spans.begin() + n + 1);
    // char rather than bool, so each thread writes its own element without the bit packing of
    // vector<bool>.
    std::vector<char> done(std::size_t(n), 0);
    bool failed = false;
    try {
        // A false result from worker.run is taken as a cancel.
        out.cancelled = !worker.run([&](engine::Progress& p) {
            std::atomic<int> finished{0};
            std::atomic<bool> cancelled{false};
            const auto caller = std::this_thread::get_id();
            p.setProgress(0, n);
            model::parallelFor(n, jobs, [&](int i) {
                // The Progress is asked from the calling thread only; the others see the flag.
                if (std::this_thread::get_id() == caller && p.cancelled()) cancelled = true;
                if (cancelled) return;
                measure::fullCalculation(spans[std::size_t(i)], ctx);
                done[std::size_t(i)] = 1;
                // finished counts spans done by all threads; only the caller reports it, so the
                // shown progress can lag behind.
                const int f = ++finished;
                if (std::this_thread::get_id() == caller) p.setProgress(f, n);
            });
        });
    } catch (const engine::EngineError&) {
        // The write-back below still runs, keeping whatever finished before the error.
        failed = true;
    }
    // What finished goes into the line as one command.
    s.editLine("Полный расчёт " + lineName(*line, s.set.CurLine), s.set.CurLine, [&](model::TyLine& live) {
        // Only spans marked done are written, to index i + 1, so a cancel or an error keeps the
        // spans finished before it.
        for (int i = 0; i < n; ++i)
            if (done[std::size_t(i)]) live.Spans[std::size_t(i) + 1] = std::move(spans[std::size_t(i)]);
    });
    if (failed) out.messages.push_back(errorMessage(engine::kCalcErrorMessage));
    return out;
}

}  // namespace app
