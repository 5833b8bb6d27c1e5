#include "app/curves.h"

#include <algorithm>
#include <limits>

#include "app/calculations.h"
#include "engine/error.h"
#include "engine/input_ranges.h"
#include "excel/layout.h"

namespace app {

namespace {

namespace L = excel::layout;

// One calculation among several: its spans are counted after those of the ones before, so
// the bar runs once from start to end over all of them.
class StageProgress : public engine::Progress {
public:
    StageProgress(engine::Progress* outer, int stages) : outer_(outer), stages_(stages) {}
    void setStage(int stage) { stage_ = stage; }
    void setProgress(int done, int total) override {
        // The report sets its bar back to 0 when it ends; the whole keeps its place.
        if (!outer_ || total <= 0 || (done == 0 && started_)) return;
        started_ = true;
        outer_->setProgress(stage_ * total + done, stages_ * total);
    }
    bool cancelled() override { return outer_ && outer_->cancelled(); }
    // The report tells only the steps its own thread made; the whole ends at its end.
    void finish(int total) {
        if (outer_ && total > 0) outer_->setProgress(stages_ * total, stages_ * total);
    }

private:
    engine::Progress* outer_;
    int stages_, stage_ = 0;
    bool started_ = false;
};

void addOnce(std::vector<Message>& to, const std::vector<Message>& from) {
    for (const auto& m : from)
        if (std::none_of(to.begin(), to.end(), [&](const Message& x) { return x.text == m.text; })) to.push_back(m);
}

}  // namespace

double lineDesignCurrent(const model::TyLine& line) {
    double I = 0;
    for (int k = 1; k <= line.SpanCount; ++k) I = std::max(I, double(line.Spans[std::size_t(k)].Iv));
    return I;
}

std::vector<SpanLimit> spanLimits(const model::TyLine& line, const engine::LineReport& report) {
    std::vector<SpanLimit> out;
    for (const engine::LineRow& row : report.rows) {
        if (row.span < 1 || row.span > line.SpanCount) continue;
        const model::TySpan& s = line.Spans[std::size_t(row.span)];
        // The rows of a span follow one another, one per obstacle.
        if (out.empty() || out.back().span != row.span) {
            SpanLimit l;
            l.span = row.span;
            l.supports = s.Nop1 + " - " + s.Nop2;
            l.current = std::numeric_limits<double>::infinity();
            l.designCurrent = s.Iv;
            out.push_back(l);
        }
        SpanLimit& l = out.back();
        const double longTerm = s.Mpr * row.Idd, byClearance = s.Mpr * row.Ip;
        if (std::min(longTerm, byClearance) < l.current) {
            l.current = std::min(longTerm, byClearance);
            l.clearanceLimited = byClearance < longTerm;
        }
        l.violates = l.violates || row.red;
    }
    return out;
}

LineCurves lineCurves(const model::TyLine& line, const engine::CalcContext& ctx, int jobs, engine::Progress* progress,
                      bool withSpans) {
    LineCurves out;
    out.designCurrent = lineDesignCurrent(line);
    if (line.SpanCount < 1) return out;
    // Fourteen line calculations: refused before the first, as "Расчет ВЛ" is.
    out.messages = inputRefusal(engine::lineInputProblems(line, 0, engine::kRecomputingInputs));
    if (!out.messages.empty()) {
        out.stopped = true;
        return out;
    }
    // The spans at their own design conditions first (when asked for), then each air
    // temperature: fifteen line calculations, each span fitted once for all of them.
    std::vector<engine::WeatherChange> weathers;
    if (withSpans) weathers.emplace_back();
    for (int k = 0; k < L::kTemperatureCount; ++k) {
        engine::WeatherChange c;
        c.airTemp = double(static_cast<float>(L::temperatureOf(k)));
        weathers.push_back(c);
    }
    StageProgress stages(progress, 1);
    // Half a plot would mislead: a stop or a cancel keeps nothing.
    auto giveUp = [&out](bool cancelled) {
        out.cancelled = cancelled;
        out.stopped = !cancelled;
        out.temperatures.clear();
        out.spans.clear();
        return out;
    };
    if (stages.cancelled()) return giveUp(true);
    auto res = lineCalculationAt(line, ctx, weathers, withSpans ? 0 : -1, jobs, &stages);
    addOnce(out.messages, res.messages);
    if (res.stopped) return giveUp(false);
    if (res.at.cancelled) return giveUp(true);
    // Each calculation that went through told the same; the first that failed stops all.
    const int through = res.at.failedAt < 0 ? int(weathers.size()) : res.at.failedAt;
    if (through > 0 && !res.notice.empty()) addOnce(out.messages, {Message{res.notice, MessageKind::Notice}});
    if (res.at.failedAt >= 0) {
        addOnce(out.messages, {Message{engine::kCalcErrorMessage}});
        return giveUp(false);
    }
    if (withSpans) {
        engine::LineReport design;
        design.rows = std::move(res.at.rows);
        out.spans = spanLimits(line, design);
    }
    for (int k = 0; k < L::kTemperatureCount; ++k) {
        const engine::LineTotals& t = res.at.totals[std::size_t(k + (withSpans ? 1 : 0))];
        out.temperatures.push_back(
            {double(L::temperatureOf(k)), t.minLongTermCurrent, t.minMaxCurrent, t.minClearanceCurrent});
    }
    stages.finish(line.SpanCount * int(weathers.size()));
    return out;
}

}  // namespace app
