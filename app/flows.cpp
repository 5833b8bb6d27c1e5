#include "app/flows.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/error.h"
#include "engine/geometry.h"
#include "engine/ground_profile.h"
#include "engine/measurements.h"
#include "measure/initial_state.h"

namespace app {

namespace {

// Runs the body between the ground-profile upkeep, so that the stored profile keeps only
// the user's points whatever happens.
template <class Body>
void withProfile(model::TySpan& span, const engine::CalcContext& ctx, SpanFlowResult& out, Body body) {
    try {
        engine::GroundProfileScope profile(span, ctx.twoPointMethod);
        if (profile.refused()) out.messages.push_back({*profile.refused()});
        body();
    } catch (const engine::SeaLevelMissing& e) {
        // The measurement check may have switched heights above sea level on since the first checks.
        out.messages.push_back(
            {e.obstacle ? kNoObstacleSeaLevel + std::to_string(e.obstacle) : std::string(kNoMidSpanSeaLevel)});
        out.stopped = true;
        out.report.reset();
    } catch (const engine::EngineError&) {
        out.messages.push_back({engine::kCalcErrorMessage});
        out.stopped = true;
        out.report.reset();
    }
}

// Where a span that uses heights above sea level lacks one its profile needs, as the line
// messages say it; none when the profile can be built.
std::optional<std::string> seaLevelGap(const model::TySpan& s, bool twoPointMethod) {
    if (!s.UseSea) return std::nullopt;
    if (!twoPointMethod && !engine::hasMidSpanElevation(s)) return std::string(" по замеру в середине пролёта");
    if (int n = engine::firstObstacleWithoutElevation(s); n > 0) return " по препятствию №" + std::to_string(n);
    return std::nullopt;
}

void report(const model::TyLine& line, model::TySpan& span, const engine::CalcContext& ctx, SpanFlowResult& out) {
    auto rep = engine::spanRegimeReport(line, span, ctx);
    if (rep.message) {
        out.messages.push_back({*rep.message, MessageKind::Error});
        out.stopped = true;
        return;
    }
    out.report = std::move(rep);
}

// The line calculations fit each span's initial state from its latest measurement.
engine::SpanHook refit(const engine::CalcContext& ctx) {
    return [&ctx](model::TySpan& s) {
        if (!measure::recomputeInitialState(s, ctx))
            throw engine::EngineError("the latest measurement of span " + s.Nop1 + " - " + s.Nop2 + " has no sag");
    };
}

}  // namespace

bool prepareSpans(model::TyLine& line, const engine::CalcContext& ctx, std::vector<engine::ProfileAdditions>& added,
                  std::vector<Message>& messages) {
    auto noSeaLevel = [&](const model::TySpan& s, const std::string& where) {
        messages.push_back({kLineNoMidSpanSeaLevel + s.Nop1 + " - " + s.Nop2 + where});
        return false;
    };
    for (int k = 1; k <= line.SpanCount; ++k) {
        model::TySpan& s = line.Spans[std::size_t(k)];
        try {
            auto refused = engine::rebuildGroundProfile(s, ctx.twoPointMethod, added[std::size_t(k)]);
            if (refused) messages.push_back({*refused});
        } catch (const engine::SeaLevelMissing& e) {
            return noSeaLevel(s, e.obstacle ? " по препятствию №" + std::to_string(e.obstacle)
                                            : std::string(" по замеру в середине пролёта"));
        }
    }
    for (int k = 1; k <= line.SpanCount; ++k) {
        model::TySpan& s = line.Spans[std::size_t(k)];
        if (auto msg = engine::checkMeasurements(ctx.twoPointMethod, s); !msg.empty()) {
            messages.push_back({msg});
            return false;
        }
        // The check may have switched heights above sea level on.
        if (auto gap = seaLevelGap(s, ctx.twoPointMethod)) return noSeaLevel(s, *gap);
    }
    return true;
}

SpanFlowResult spanCalculation(const model::TyLine& line, model::TySpan& span, const engine::CalcContext& ctx,
                               const Question& ask) {
    SpanFlowResult out;
    auto stop = [&](std::string text, MessageKind kind = MessageKind::Custom) {
        out.messages.push_back({std::move(text), kind});
        out.stopped = true;
        return out;
    };
    const bool seaLevelChecks = !ctx.twoPointMethod && span.UseSea;
    if (seaLevelChecks && !engine::hasMidSpanElevation(span)) return stop(kNoMidSpanSeaLevel);
    if (int k = engine::firstObstacleWithoutElevation(span); seaLevelChecks && k >= 1)
        return stop(kNoObstacleSeaLevel + std::to_string(k));
    if (!(span.Frz > 0) && !(ask && ask(kNoBreakingForceQuestion))) {
        out.stopped = true;
        return out;
    }
    if (auto msg = engine::checkMeasurements(ctx.twoPointMethod, span); !msg.empty()) return stop(msg);
    if (line.SpanCount < 1) return stop(kCreateSpan, MessageKind::Confirmation);
    withProfile(span, ctx, out, [&] {
        if (!measure::recomputeInitialState(span, ctx)) throw engine::EngineError("the latest measurement has no sag");
        report(line, span, ctx, out);
    });
    return out;
}

SpanFlowResult spanReportFromStoredState(const model::TyLine& line, model::TySpan& span,
                                         const engine::CalcContext& ctx) {
    SpanFlowResult out;
    withProfile(span, ctx, out, [&] { report(line, span, ctx, out); });
    return out;
}

LineFlowResult lineChecks(const model::TyLine& line, const Question& ask) {
    LineFlowResult out;
    auto stop = [&](std::string text) {
        out.messages.push_back({std::move(text)});
        out.stopped = true;
        return out;
    };
    for (int k = 1; k <= line.SpanCount; ++k) {
        const model::TySpan& s = line.Spans[std::size_t(k)];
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
    return out;
}

LineFlowResult lineCalculation(model::TyLine& line, const engine::CalcContext& ctx, const Question& ask, int jobs,
                               engine::Progress* progress) {
    LineFlowResult checks = lineChecks(line, ask);
    if (checks.stopped) return checks;
    return lineCalculationCore(line, ctx, jobs, progress);
}

LineFlowResult lineCalculationCore(model::TyLine& line, const engine::CalcContext& ctx, int jobs,
                                   engine::Progress* progress) {
    LineFlowResult out;
    // The points added to each span's profile, taken out again on every way out.
    std::vector<engine::ProfileAdditions> added(std::size_t(line.SpanCount) + 1);
    try {
        out.stopped = !prepareSpans(line, ctx, added, out.messages);
        if (!out.stopped) {
            out.report = engine::lineResultsReport(line, ctx, refit(ctx), jobs, progress);
            if (auto notice = engine::undeterminedSpansMessage(line, out.report->undeterminedSpans); !notice.empty())
                out.messages.push_back({notice, MessageKind::Notice});
        }
    } catch (const engine::EngineError&) {
        out.messages.push_back({engine::kCalcErrorMessage});
        out.stopped = true;
        out.report.reset();
    }
    for (int k = 1; k <= line.SpanCount; ++k)
        engine::removeAutoProfilePoints(line.Spans[std::size_t(k)], added[std::size_t(k)]);
    return out;
}

LineWeathersResult lineCalculationAt(const model::TyLine& line, const engine::CalcContext& ctx,
                                     const std::vector<engine::WeatherChange>& weathers, int rowsOf, int jobs,
                                     engine::Progress* progress) {
    LineWeathersResult out;
    model::TyLine copy = line;
    // A copy: the points added to its profiles need no taking out.
    std::vector<engine::ProfileAdditions> added(std::size_t(copy.SpanCount) + 1);
    try {
        out.stopped = !prepareSpans(copy, ctx, added, out.messages);
    } catch (const engine::EngineError&) {
        out.messages.push_back({engine::kCalcErrorMessage});
        out.stopped = true;
    }
    if (out.stopped) return out;
    out.at = engine::lineAtWeathers(copy, ctx, refit(ctx), weathers, rowsOf, jobs, progress);
    out.notice = engine::undeterminedSpansMessage(copy, out.at.undeterminedSpans);
    return out;
}

}  // namespace app
