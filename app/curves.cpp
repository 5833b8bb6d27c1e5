#include "app/curves.h"

#include <algorithm>
#include <limits>

#include "app/calculations.h"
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

void addOnce(std::vector<measure::Message>& to, const std::vector<measure::Message>& from) {
    for (const auto& m : from)
        if (std::none_of(to.begin(), to.end(), [&](const measure::Message& x) { return x.text == m.text; }))
            to.push_back(m);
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
    if (auto problems = engine::lineInputProblems(line, 0, engine::kRecomputingInputs); !problems.empty()) {
        out.stopped = true;
        out.messages.push_back({inputProblemsText(problems), measure::MessageKind::Error});
        return out;
    }
    const int first = withSpans ? 0 : 1;
    StageProgress stages(progress, 1 + L::kTemperatureCount - first);
    // Half a plot would mislead: a stop or a cancel keeps nothing.
    auto giveUp = [&out](bool cancelled) {
        out.cancelled = cancelled;
        out.stopped = !cancelled;
        out.temperatures.clear();
        out.spans.clear();
        return out;
    };
    // Stage 0: the spans at their own design conditions; then each air temperature.
    for (int stage = first; stage <= L::kTemperatureCount; ++stage) {
        if (stages.cancelled()) return giveUp(true);
        stages.setStage(stage - first);
        model::TyLine copy = line;
        const double T = stage == 0 ? 0 : L::temperatureOf(stage - 1);
        if (stage > 0)
            for (int k = 1; k <= copy.SpanCount; ++k) copy.Spans[std::size_t(k)].Tvv = static_cast<float>(T);
        auto res = measure::lineCalculationCore(copy, ctx, jobs, &stages);
        addOnce(out.messages, res.messages);
        // The measurements do not depend on the weather: what stops one calculation stops all.
        if (res.report && res.report->cancelled) return giveUp(true);
        if (res.stopped || !res.report) return giveUp(false);
        const engine::LineTotals& t = res.report->totals;
        if (stage == 0)
            out.spans = spanLimits(copy, *res.report);
        else
            out.temperatures.push_back({T, t.minLongTermCurrent, t.minMaxCurrent, t.minClearanceCurrent});
    }
    stages.finish(line.SpanCount);
    return out;
}

}  // namespace app
