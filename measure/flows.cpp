/*
 * Runs the measurement-based calculations for a single span or for a whole line, and turns every
 * check or engine failure into messages and a stopped flag instead of an exception. Both flows
 * check sea-level elevations, the breaking force (asking the user through a Question when it is
 * missing) and the measurements before calculating. The ground profile is extended with automatic
 * points before the report and stripped afterwards, but only where the extension was accepted. On
 * an EngineError the report is dropped and the generic calculation message is added.
 */
#include "measure/flows.h"

#include <vector>

#include "engine/error.h"
#include "engine/geometry.h"
#include "engine/measurements.h"
#include "measure/initial_state.h"

namespace measure {

namespace {

// Runs the report between the ground-profile upkeep, so that the stored profile keeps only
// the user's points whatever happens.
template <class Body>
void withProfile(model::TySpan& span, const engine::CalcContext& ctx, SpanFlowResult& out, Body body) {
    // A refused extension gives a message but does not stop the calculation.
    const auto refused = engine::rebuildGroundProfile(span, ctx.twoPointMethod);
    if (refused) out.messages.push_back({*refused});
    try {
        body();
    } catch (const engine::EngineError&) {
        // The report is reset so a caller never sees one built halfway.
        out.messages.push_back({engine::kCalcErrorMessage});
        out.stopped = true;
        out.report.reset();
    }
    // Nothing was added to a refused profile; removing would only risk a user's point.
    if (!refused) engine::removeAutoProfilePoints(span, ctx.twoPointMethod);
}

// A message from the engine means no report; it is recorded as an Error and the flow stops.
void report(const model::TyLine& line, model::TySpan& span, const engine::CalcContext& ctx, SpanFlowResult& out) {
    auto rep = engine::spanRegimeReport(line, span, ctx);
    if (rep.message) {
        out.messages.push_back({*rep.message, MessageKind::Error});
        out.stopped = true;
        return;
    }
    out.report = std::move(rep);
}

}  // namespace

SpanFlowResult spanCalculation(const model::TyLine& line, model::TySpan& span, const engine::CalcContext& ctx,
                               const Question& ask) {
    SpanFlowResult out;
    // Returns a copy of out, so each check can end the flow with a single return statement.
    auto stop = [&](std::string text, MessageKind kind = MessageKind::Custom) {
        out.messages.push_back({std::move(text), kind});
        out.stopped = true;
        return out;
    };
    // Sea-level elevations are required only when the two-point method is off and the span uses
    // sea level.
    const bool seaLevelChecks = !ctx.twoPointMethod && span.UseSea;
    if (seaLevelChecks && !engine::hasMidSpanElevation(span)) return stop(kNoMidSpanSeaLevel);
    // k is the 1-based obstacle number and is appended to the message, so k = 3 gives a message
    // ending in "3".
    if (int k = engine::firstObstacleWithoutElevation(span); seaLevelChecks && k >= 1)
        return stop(kNoObstacleSeaLevel + std::to_string(k));
    // !(Frz > 0) also catches NaN. With no asker, or a "no" answer, the flow stops without any
    // message.
    if (!(span.Frz > 0) && !(ask && ask(kNoBreakingForceQuestion))) {
        out.stopped = true;
        return out;
    }
    // An empty text from checkMeasurements means the measurements are acceptable.
    if (auto msg = engine::checkMeasurements(ctx.twoPointMethod, span); !msg.empty()) return stop(msg);
    // Checked after the measurements, and reported as a Confirmation rather than an error.
    if (line.SpanCount < 1) return stop(kCreateSpan, MessageKind::Confirmation);
    withProfile(span, ctx, out, [&] {
        // The same three steps as recomputeInitialState, run in the same order.
        restoreTvF1(span);
        measurementTemperature(span, 1);
        BitBtnRsNuClick2(span, ctx);  // a measurement without sag leaves the stored state
        // A stress below 0.001 counts as non-positive, and no report is built from it.
        if (span.Si < 0.001f) {
            out.messages.push_back({kNegativeStress});
            out.stopped = true;
            return;
        }
        report(line, span, ctx, out);
    });
    return out;
}

// The stored initial state is used as it is, with nothing recomputed.
SpanFlowResult spanReportFromStoredState(const model::TyLine& line, model::TySpan& span,
                                         const engine::CalcContext& ctx) {
    SpanFlowResult out;
    withProfile(span, ctx, out, [&] { report(line, span, ctx, out); });
    return out;
}

}  // namespace measure

namespace measure {

// Passed to the line report as the per-span step, so each span is recomputed there.
void recomputeInitialState(model::TySpan& span, const engine::CalcContext& ctx) {
    restoreTvF1(span);
    measurementTemperature(span, 1);
    BitBtnRsNuClick2(span, ctx);
}

LineFlowResult lineCalculation(model::TyLine& line, const engine::CalcContext& ctx, const Question& ask, int jobs,
                               engine::Progress* progress) {
    LineFlowResult out;
    auto stop = [&](std::string text) {
        out.messages.push_back({std::move(text)});
        out.stopped = true;
        return out;
    };
    // Every span is checked before any of them is changed. Spans are numbered from 1. Unlike the
    // span flow, this check ignores the method and applies only when UseSea equals 1.
    for (int k = 1; k <= line.SpanCount; ++k) {
        model::TySpan& s = line.Spans[std::size_t(k)];
        const std::string where = s.Nop1 + " - " + s.Nop2;
        if (!engine::hasMidSpanElevation(s) && s.UseSea == 1)
            return stop(kLineNoMidSpanSeaLevel + where + " по замеру в середине пролёта");
        if (int n = engine::firstObstacleWithoutElevation(s); n > 0 && s.UseSea == 1)
            return stop(kLineNoMidSpanSeaLevel + where + " по препятствию №" + std::to_string(n));
        if (!(s.Frz > 0) && !(ask && ask(std::string(kNoBreakingForceQuestion) + "(пролёт " + where + ")"))) {
            out.stopped = true;
            return out;
        }
    }
    // Slot 0 is unused. Only spans whose profile was extended are stripped afterwards.
    std::vector<bool> extended(std::size_t(line.SpanCount) + 1, false);
    for (int k = 1; k <= line.SpanCount; ++k) {
        auto refused = engine::rebuildGroundProfile(line.Spans[std::size_t(k)], ctx.twoPointMethod);
        if (refused) out.messages.push_back({*refused});
        extended[std::size_t(k)] = !refused;
    }
    try {
        // Stops at the first span whose measurements fail, and then no report is built.
        for (int k = 1; k <= line.SpanCount && !out.stopped; ++k)
            if (auto msg = engine::checkMeasurements(ctx.twoPointMethod, line.Spans[std::size_t(k)]); !msg.empty()) {
                out.messages.push_back({msg});
                out.stopped = true;
            }
        if (!out.stopped)
            out.report = engine::lineResultsReport(
                line, ctx, [&](model::TySpan& s) { recomputeInitialState(s, ctx); }, jobs, progress);
    } catch (const engine::EngineError&) {
        out.messages.push_back({engine::kCalcErrorMessage});
        out.stopped = true;
        out.report.reset();
    }
    // The profiles are stripped outside the try block, so they are also cleaned after an
    // EngineError.
    for (int k = 1; k <= line.SpanCount; ++k)
        if (extended[std::size_t(k)]) engine::removeAutoProfilePoints(line.Spans[std::size_t(k)], ctx.twoPointMethod);
    return out;
}

}  // namespace measure
