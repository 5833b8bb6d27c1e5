#include "app/flows.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/error.h"
#include "engine/geometry.h"
#include "engine/ground_profile.h"
#include "engine/measurements.h"
#include "measure/initial_state.h"
#include "model/parallel.h"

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

// What the readying of prepareSpans finds in one span, each span taken on its own.
struct SpanCheck {
    std::optional<std::string> refused;  // the profile's limit message
    std::optional<int> seaLevelMissing;  // the profile lacks a height above sea level (obstacle; 0: mid-span)
    std::string measurement;             // the measurement check's message
    std::optional<std::string> gap;      // a height that the heights switched on need is missing
    int error = 0;                       // the pass (1: profile, 2: measurement check) a calculation error ended
};

SpanCheck checkSpan(model::TySpan s, bool twoPointMethod) {
    SpanCheck c;
    engine::ProfileAdditions added;
    try {
        c.refused = engine::rebuildGroundProfile(s, twoPointMethod, added);
    } catch (const engine::SeaLevelMissing& e) {
        c.seaLevelMissing = e.obstacle;
        return c;
    } catch (const engine::EngineError&) {
        c.error = 1;
        return c;
    }
    try {
        c.measurement = engine::checkMeasurements(twoPointMethod, s);
        if (c.measurement.empty()) c.gap = seaLevelGap(s, twoPointMethod);
    } catch (const engine::EngineError&) {
        c.error = 2;
    }
    return c;
}

// Where prepareSpans would stop: the pass (1: the profiles, 2: the measurement checks) and
// the span, with the messages it gives; pass 0 when it goes through.
struct ChecksStop {
    int pass = 0, span = 0;
    bool error = false;  // a calculation error
};

ChecksStop mergeChecks(const model::TyLine& line, const std::vector<SpanCheck>& checks,
                       std::vector<Message>& messages) {
    auto noSeaLevel = [&](int k, const std::string& where) {
        const model::TySpan& s = line.Spans[std::size_t(k)];
        messages.push_back({kLineNoMidSpanSeaLevel + s.Nop1 + " - " + s.Nop2 + where});
    };
    const int n = line.SpanCount;
    for (int k = 1; k <= n; ++k) {
        const SpanCheck& c = checks[std::size_t(k)];
        if (c.error == 1) return {1, k, true};
        if (c.refused) messages.push_back({*c.refused});
        if (c.seaLevelMissing) {
            noSeaLevel(k, *c.seaLevelMissing ? " по препятствию №" + std::to_string(*c.seaLevelMissing)
                                             : std::string(" по замеру в середине пролёта"));
            return {1, k};
        }
    }
    for (int k = 1; k <= n; ++k) {
        const SpanCheck& c = checks[std::size_t(k)];
        if (c.error) return {2, k, true};
        if (!c.measurement.empty()) {
            messages.push_back({c.measurement});
            return {2, k};
        }
        if (c.gap) {
            noSeaLevel(k, *c.gap);
            return {2, k};
        }
    }
    return {};
}

// Readies a span for the report: its profile built, the measurement check made (which may
// switch heights above sea level on); what the checks found is known by then.
void readySpan(model::TySpan& s, bool twoPointMethod, engine::ProfileAdditions& added) {
    (void)engine::rebuildGroundProfile(s, twoPointMethod, added);
    (void)engine::checkMeasurements(twoPointMethod, s);
}

// The checks of prepareSpans, each span on a copy of its own (on jobs threads), and where
// they stop with their messages.
ChecksStop checkSpans(const model::TyLine& line, bool twoPointMethod, int jobs, std::vector<Message>& messages) {
    std::vector<SpanCheck> checks(std::size_t(line.SpanCount) + 1);
    model::parallelFor(line.SpanCount, jobs, [&](int i) {
        checks[std::size_t(i + 1)] = checkSpan(line.Spans[std::size_t(i + 1)], twoPointMethod);
    });
    const ChecksStop stop = mergeChecks(line, checks, messages);
    if (stop.error) throw engine::EngineError("readying span " + std::to_string(stop.span));
    return stop;
}

}  // namespace

bool prepareSpans(model::TyLine& line, const engine::CalcContext& ctx, std::vector<engine::ProfileAdditions>& added,
                  std::vector<Message>& messages) {
    if (checkSpans(line, ctx.twoPointMethod, 0, messages).pass) return false;
    for (int k = 1; k <= line.SpanCount; ++k)
        readySpan(line.Spans[std::size_t(k)], ctx.twoPointMethod, added[std::size_t(k)]);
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
    auto stop = [](std::string text) {
        LineFlowResult out;
        if (!text.empty()) out.messages.push_back({std::move(text)});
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
        if (!(s.Frz > 0) && !(ask && ask(std::string(kNoBreakingForceQuestion) + "(пролёт " + where + ")")))
            return stop({});
    }
    return {};
}

LineFlowResult lineCalculation(const model::TyLine& line, const engine::CalcContext& ctx, const Question& ask, int jobs,
                               engine::Progress* progress) {
    LineFlowResult checks = lineChecks(line, ask);
    if (checks.stopped) return checks;
    return lineCalculationCore(line, ctx, jobs, progress);
}

namespace {

// Span k as a calculation leaves it, its profile cleaned again: kept in out when it differs
// from the line's.
void keepIfChanged(model::SpanUpdates& out, const model::TyLine& line, int k, model::TySpan&& s,
                   const engine::ProfileAdditions& added) {
    engine::removeAutoProfilePoints(s, added);
    if (!(s == line.Spans[std::size_t(k)])) out.put(std::size_t(k), std::move(s));
}

// The spans as prepareSpans leaves them when it stops: the profiles built up to where it
// stopped (sorted by distance), the measurement checks made.
model::SpanUpdates stoppedSpans(const model::TyLine& line, bool twoPointMethod, ChecksStop stop) {
    model::SpanUpdates out(line.Spans.size());
    for (int k = 1; k <= line.SpanCount && (stop.pass == 2 || k < stop.span); ++k) {
        model::TySpan s = line.Spans[std::size_t(k)];
        engine::ProfileAdditions added;
        if (stop.pass == 2 && k <= stop.span)
            readySpan(s, twoPointMethod, added);
        else
            (void)engine::rebuildGroundProfile(s, twoPointMethod, added);
        keepIfChanged(out, line, k, std::move(s), added);
    }
    return out;
}

}  // namespace

LineFlowResult lineCalculationCore(const model::TyLine& line, const engine::CalcContext& ctx, int jobs,
                                   engine::Progress* progress) {
    LineFlowResult out;
    const int n = line.SpanCount;
    const bool twoPoint = ctx.twoPointMethod;
    try {
        if (const ChecksStop stop = checkSpans(line, twoPoint, jobs, out.messages); stop.pass) {
            out.stopped = true;
            out.updated = stoppedSpans(line, twoPoint, stop);
            return out;
        }
        // Each span readied again on the copy the report computes, its profile cleaned afterwards.
        std::vector<engine::ProfileAdditions> added(std::size_t(n) + 1);
        out.updated = model::SpanUpdates(std::size_t(n) + 1);
        const engine::SpanHook recompute = refit(ctx);
        engine::SpanWork work;
        work.prepare = [&](model::TySpan& s, int k) {
            readySpan(s, twoPoint, added[std::size_t(k)]);
            recompute(s);
        };
        work.finish = [&](model::TySpan&& s, int k) {
            keepIfChanged(out.updated, line, k, std::move(s), added[std::size_t(k)]);
            added[std::size_t(k)] = {};
        };
        out.report = engine::lineResultsReport(line, ctx, work, jobs, progress);
        if (auto notice = engine::undeterminedSpansMessage(line, out.report->undeterminedSpans); !notice.empty())
            out.messages.push_back({notice, MessageKind::Notice});
    } catch (const engine::EngineError&) {
        out.messages.push_back({engine::kCalcErrorMessage});
        out.stopped = true;
        out.report.reset();
        out.updated = {};
    }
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
