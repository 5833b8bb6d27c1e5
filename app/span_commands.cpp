#include "app/span_commands.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

#include "app/calculations.h"
#include "engine/error.h"
#include "engine/ground_profile.h"
#include "engine/measurements.h"
#include "engine/parallel.h"
#include "measure/initial_state.h"

namespace app {

bool SpanBuffer::copy(Session& s) {
    const model::TySpan* span = currentSpan(s);
    if (!span) return false;
    span_ = *span;
    return true;
}

bool SpanBuffer::paste(Session& s) {
    model::TySpan* span = currentSpan(s);
    if (!span_ || !span) return false;
    if (*span != *span_) {
        *span = *span_;
        s.markModified();
    }
    return true;
}

void addSpan(Session& s) {
    if (!currentLine(s)) return;
    model::AddSpan(s.set, s.set.CurLine);
    s.markModified();
}

void insertSpan(Session& s) {
    model::TyLine* line = currentLine(s);
    if (!line) return;
    const int k = std::clamp(s.set.CurSpan[s.set.CurLine], 1, line->SpanCount + 1);
    model::InsertSpan(s.set, s.set.CurLine, k);
    s.markModified();
}

bool deleteSpan(Session& s, Asker& asker) {
    if (asker.ask(kDeleteItemQuestion, Box::Confirmation, Buttons::YesCancel) != Answer::Yes) return false;
    model::TyLine* line = currentLine(s);
    if (!line || !currentSpan(s)) return false;
    const int before = line->SpanCount;
    model::DeleteSpan(s.set, s.set.CurLine, s.set.CurSpan[s.set.CurLine]);
    if (line->SpanCount != before) s.markModified();
    return true;
}

void selectSpan(Session& s, int k) {
    const model::TyLine* line = currentLine(s);
    if (!line || line->SpanCount < 1) return;
    s.set.CurSpan[s.set.CurLine] = std::clamp(k, 1, line->SpanCount);
}

bool copyToAllSpans(Session& s, model::SpanGroup group) {
    model::TyLine* line = currentLine(s);
    if (!line || !currentSpan(s)) return false;
    if (!model::copyToAllSpans(*line, s.set.CurSpan[s.set.CurLine], group)) return false;
    s.markModified();
    return true;
}

namespace {

// Marks the session modified when the span differs from what it was.
bool settle(Session& s, const model::TySpan& before, const model::TySpan& after) {
    if (before == after) return false;
    s.markModified();
    return true;
}

}  // namespace

bool refreshSpanStress(Session& s, int k) {
    model::TySpan* span = currentSpan(s);
    if (!span) return false;
    const model::TySpan before = *span;
    const engine::CalcContext ctx = s.context();
    bool failed = false;
    {
        // The limit message of the profile upkeep is ignored like every error here.
        engine::GroundProfileScope profile(*span, ctx.twoPointMethod);
        try {
            measure::restoreTvF1(*span);
            measure::measurementTemperature(*span, k);
            measure::BitBtnRsNuClick2(*span, ctx);
        } catch (const std::exception&) {
            failed = true;
        }
    }
    if (failed) {
        *span = before;
        return false;
    }
    return settle(s, before, *span);
}

bool editMeasurement(Session& s, int k, model::ZamField f, float value) {
    model::TySpan* span = currentSpan(s);
    if (!span) return false;
    const model::TySpan before = *span;
    model::setMeasurementValue(*span, k, f, value);
    span->Zam[k].Sag = static_cast<float>(engine::measuredSagAt(*span, k));
    return settle(s, before, *span);
}

bool measurementTemperature(Session& s, int k) {
    model::TySpan* span = currentSpan(s);
    if (!span) return false;
    const model::TySpan before = *span;
    measure::measurementTemperature(*span, k);
    return settle(s, before, *span);
}

std::optional<std::string> calculateInitialState(Session& s) {
    model::TySpan* span = currentSpan(s);
    if (!span) return std::nullopt;
    const model::TySpan before = *span;
    std::optional<std::string> said;
    try {
        said = measure::calculateInitialState(*span, s.context());
    } catch (const engine::EngineError&) {
        *span = before;
        said = engine::kCalcErrorMessage;
    }
    settle(s, before, *span);
    return said;
}

void openInitialConditions(Session& s) {
    model::TySpan* span = currentSpan(s);
    if (!span) return;
    const model::TySpan before = *span;
    measure::restoreTvF1(*span);
    try {
        measure::calculateInitialState(*span, s.context());
    } catch (const engine::EngineError&) {
        // The window opens with the state the span had.
    }
    settle(s, before, *span);
}

FullCalculation fullCalculation(Session& s, Worker& worker, int jobs) {
    FullCalculation out;
    model::TyLine* line = currentLine(s);
    if (!line) return out;
    // The worker computes on copies; each finished span goes back into the line.
    const engine::CalcContext ctx = s.context();
    const int n = line->SpanCount;
    std::vector<model::TySpan> spans(line->Spans.begin() + 1, line->Spans.begin() + n + 1);
    std::vector<char> done(std::size_t(n), 0);
    bool failed = false;
    try {
        out.cancelled = !worker.run([&](engine::Progress& p) {
            std::atomic<int> finished{0};
            std::atomic<bool> cancelled{false};
            const auto caller = std::this_thread::get_id();
            p.setProgress(0, n);
            engine::parallelFor(n, jobs, [&](int i) {
                // The Progress is asked from the calling thread only; the others see the flag.
                if (std::this_thread::get_id() == caller && p.cancelled()) cancelled = true;
                if (cancelled) return;
                measure::fullCalculation(spans[std::size_t(i)], ctx);
                done[std::size_t(i)] = 1;
                const int f = ++finished;
                if (std::this_thread::get_id() == caller) p.setProgress(f, n);
            });
        });
    } catch (const engine::EngineError&) {
        failed = true;
    }
    bool changed = false;
    for (int i = 0; i < n; ++i) {
        model::TySpan& span = line->Spans[std::size_t(i) + 1];
        if (!done[std::size_t(i)] || span == spans[std::size_t(i)]) continue;
        span = std::move(spans[std::size_t(i)]);
        changed = true;
    }
    if (changed) s.markModified();
    if (failed) out.error = engine::kCalcErrorMessage;
    return out;
}

}  // namespace app
