/*
 * Calculates each line on a working copy at every temperature of the line layout, turns the span
 * totals and the bus currents at span 1 into sheet numbers, and writes them through template
 * workbooks. calculateLineSheet does the calculation, lineSheet fills one template copy, and
 * exportOneLine or exportAllLines add template loading, saving and the wire-count rule on the
 * caller's lines. One ExportProgress and one AskOnce travel with every calculation of an export
 * inside an Export bundle, so progress accumulates across lines and each question text is asked
 * once. Messages are merged with addOnce, and a cancel clears them.
 */
#include "app/line_export.h"

#include <algorithm>
#include <map>
#include <optional>

#include "engine/currents.h"
#include "engine/error.h"
#include "excel/layout.h"

namespace app {

namespace {

namespace L = excel::layout;

// Used for the line rows only when sourceConditions is set, but always for the bus rows.
constexpr float kSourceWind = 0.6f;     // m/s
constexpr float kSourceWindAngle = 90;  // degrees to the line

// The progress of an export spread over its line calculations: each calculation reports
// its spans, the export adds what came before.
class ExportProgress : public engine::Progress {
public:
    // The total is kept at least 1 so report never divides by zero, as happens when an export
    // covers no lines and its units add up to 0.
    ExportProgress(engine::Progress* outer, long long total) : outer_(outer), total_(std::max(1LL, total)) {}
    // done counts within the running calculation and is shifted by base_, the units of the
    // calculations already finished; a done of zero or less is not passed on.
    void setProgress(int done, int) override {
        if (outer_ && done > 0) report(base_ + done);
    }
    bool cancelled() override { return outer_ && outer_->cancelled(); }
    void advance(long long units) {
        base_ += units;
        if (outer_) report(base_);
    }
    void finish() {
        if (outer_) outer_->setProgress(0, kScale);
    }

private:
    static constexpr int kScale = 1000;
    // Clamps done to total_ and scales it to 0..1000: with total_ 280 and done 140 the outer
    // progress gets 500 of 1000.
    void report(long long done) { outer_->setProgress(int(std::min(done, total_) * kScale / total_), kScale); }
    engine::Progress* outer_;
    long long total_, base_ = 0;
};

// One unit per span per temperature, a line without spans counting as one span: with the 14
// temperatures, 10 spans give 140 units.
long long calculationUnits(const model::TyLine& line) {
    return L::kTemperatureCount * static_cast<long long>(std::max(1, line.SpanCount));
}

// The breaking-force question, asked once per span however often the line is calculated.
class AskOnce {
public:
    explicit AskOnce(const Question& ask) : ask_(ask) {}
    bool operator()(const std::string& text) {
        auto it = answers_.find(text);
        // Both answers are stored, so a No is not asked again either; with no question set, every
        // answer is No without asking.
        if (it == answers_.end()) it = answers_.emplace(text, ask_ && ask_(text)).first;
        return it->second;
    }

private:
    Question ask_;
    std::map<std::string, bool> answers_;
};

// Holds references only: the context, settings, progress and asker must outlive every calculation
// made with it.
struct Export {
    const engine::CalcContext& ctx;
    const ExportSettings& settings;
    ExportProgress& progress;
    AskOnce& ask;
};

// Equality is by text and kind alone, so differing details do not make a second entry; the first
// message kept keeps its details.
void addOnce(std::vector<Message>& to, const Message& m) {
    auto same = [&](const Message& x) { return x.text == m.text && x.kind == m.kind; };
    if (std::none_of(to.begin(), to.end(), same)) to.push_back(m);
}

// One line's sheet: the line as calculated and its numbers, or why there are none.
struct LineSheet {
    bool ok = false;
    bool cancelled = false;
    std::vector<Message> messages;
    model::TyLine line;
    excel::LineSheetNumbers numbers;
};

LineSheet calculateLineSheet(const model::TyLine& source, Export& e) {
    LineSheet out;
    // A line without spans yields only the create-span message and no calculation.
    if (source.SpanCount < 1) {
        out.messages.push_back({kCreateSpan});
        return out;
    }
    // The source line is never modified; all below works on out.line and on a copy of the context,
    // whose measurement method may be chosen per line.
    model::TyLine& line = out.line = source;
    engine::CalcContext ctx = e.ctx;
    if (e.settings.twoPointMethod) ctx.twoPointMethod = e.settings.twoPointMethod(source);

    // The working copy gets the source conditions and the wire-count rule.
    if (e.settings.sourceConditions)
        for (int k = 1; k <= line.SpanCount; ++k) {
            // Spans are numbered from 1, so index 0 is skipped.
            model::TySpan& s = line.Spans[std::size_t(k)];
            s.Tzv = 0;
            s.Alfv = kSourceWindAngle;
            s.Vv = kSourceWind;
        }
    // Only the copy gets the rule here; the caller's line gets it after a successful save, and
    // only with source conditions off.
    raiseWireCounts(line);

    // The line at each air temperature, each calculation starting from the line as it
    // stands here (the checks and fits of one do not carry over to the next).
    if (e.progress.cancelled()) {
        out.cancelled = true;
        return out;
    }
    // The checks may ask questions through the shared asker; a stop ends the line with their texts
    // as Custom messages.
    if (auto checks = lineChecks(line, [&](const std::string& q) { return e.ask(q); }); checks.stopped) {
        for (const auto& m : checks.messages) out.messages.push_back({m.text});
        return out;
    }
    // One weather per layout temperature in layout order, each temperature passed through float
    // first.
    std::vector<engine::WeatherChange> weathers(static_cast<std::size_t>(L::kTemperatureCount));
    for (int k = 0; k < L::kTemperatureCount; ++k)
        weathers[std::size_t(k)].airTemp = double(static_cast<float>(L::temperatureOf(k)));
    auto res = lineCalculationAt(line, ctx, weathers, -1, e.settings.jobs, &e.progress);
    if (res.at.cancelled) {
        out.cancelled = true;
        return out;
    }
    // A span the calculation rejects stops the export at the first temperature.
    if (res.stopped || res.at.failedAt >= 0) {
        // On a stop or a failed span nothing of this line is written; the messages go out and the
        // numbers stay unset.
        for (const auto& m : res.messages) out.messages.push_back({m.text});
        // A failure that is not a stop gets the general calculation error after its own messages.
        if (!res.stopped) out.messages.push_back({engine::kCalcErrorMessage});
        return out;
    }
    // Warnings stay apart from out.messages until the end, so a bus error below reports only the
    // bus messages.
    std::vector<Message> warnings;
    for (const auto& m : res.messages) addOnce(warnings, {m.text});
    if (!res.notice.empty()) addOnce(warnings, {res.notice});
    // Only a finished calculation moves base_, so the next line's progress starts after this
    // line's units.
    e.progress.advance(calculationUnits(line));
    for (int k = 0; k < L::kTemperatureCount; ++k) {
        const auto& t = res.at.totals[std::size_t(k)];
        // Each temperature takes the smaller of the current limit and the clearance limit: 600 A
        // long-term and 550 A clearance give 550.
        out.numbers.longTerm[std::size_t(k)] = std::min(t.minLongTermCurrent, t.minClearanceCurrent);
        out.numbers.emergency[std::size_t(k)] = std::min(t.minMaxCurrent, t.minClearanceCurrent);
    }

    // Buses and busbars at the site and sky of span 1, in 0.6 m/s across.
    const model::TySpan& first = line.Spans[1];
    const struct {
        const model::TyConductor& bus;
        int count;
    } buses[4] = {{line.Bus1, line.CountWireInBus1},
                  {line.Bus2, line.CountWireInBus2},
                  {line.Bus3, line.CountWireInBus3},
                  {line.Bus4, line.CountWireInBus4}};
    engine::Weather busWeather = engine::designWeather(first);
    busWeather.windAngle = kSourceWindAngle;
    busWeather.windSpeed = kSourceWind;
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& b = buses[i];
        // A bus without a mark gets no rows; its optional stays empty.
        if (b.bus.Mark.empty()) continue;
        // The bus strung where span 1 is.
        model::TySpan site = first;
        site.Pr = b.bus;
        site.Mpr = b.count;
        // The rows exist before the currents are filled; on a failure ok stays false, so lineSheet
        // never fills the sheet with them.
        auto& rows = out.numbers.buses[i].emplace();
        try {
            for (int k = 0; k < L::kTemperatureCount; ++k) {
                // Long-term rows use the context, the emergency rows below do not; temperatures
                // here are used without the float pass of the line weathers.
                busWeather.airTemp = L::temperatureOf(k);
                rows.longTerm[std::size_t(k)] = engine::getAmperDD(site, busWeather, ctx);
            }
            for (int k = 0; k < L::kTemperatureCount; ++k) {
                busWeather.airTemp = L::temperatureOf(k);
                rows.emergency[std::size_t(k)] = engine::getAmperMD(site, busWeather);
            }
        } catch (const engine::EngineError&) {
            // Every bus record equal to the one being computed is named.
            for (std::size_t j = 0; j < 4; ++j)
                if (buses[j].bus == b.bus) out.messages.push_back({kBusErrors[j], MessageKind::Error});
            // The warnings gathered so far are dropped; only the bus errors reach the caller.
            return out;
        }
    }
    // out.messages is still empty at this point, so it simply becomes the deduplicated warnings.
    out.messages = std::move(warnings);
    out.ok = true;
    return out;
}

// The line sheet of one line in a copy of the template; false (the messages said) when the
// line's calculation stopped or was cancelled.
bool lineSheet(const model::TyLine& line, excel::Workbook& wb, Export& e, ExportResult& out,
               excel::LineSheetValues& values) {
    LineSheet sheet = calculateLineSheet(line, e);
    // A cancel clears the messages of earlier lines as well.
    if (sheet.cancelled) {
        out.cancelled = true;
        out.messages.clear();
        return false;
    }
    // In exportAllLines the messages of several lines gather here, each text once.
    for (const auto& m : sheet.messages) addOnce(out.messages, m);
    if (!sheet.ok) return false;
    values = excel::fillLineSheet(sheet.line, sheet.numbers, wb);
    return true;
}

std::optional<excel::Template> loadTemplate(const ExportSettings& s, const char* fileName, ExportResult& out) {
    std::string error;
    auto t = excel::loadTemplate(s.templateFolders, fileName, error);
    if (!t) out.messages.push_back({error, MessageKind::Error});
    return t;
}

bool save(const excel::Workbook& wb, const std::filesystem::path& target, const ExportSettings& settings,
          ExportResult& out) {
    // The last moment a cancel still leaves no workbook.
    if (settings.progress && settings.progress->cancelled()) {
        out.cancelled = true;
        out.messages.clear();
        return false;
    }
    // A failed write becomes an error box with the exception's text; written and path stay unset.
    try {
        wb.save(target);
    } catch (const std::exception& e) {
        out.messages.push_back({e.what(), MessageKind::Error});
        return false;
    }
    out.written = true;
    out.path = target;
    return true;
}

// One line's export: the progress and the questions of its calculation.
struct OneLine {
    // Declared before e, which holds references to both; members are built in declaration order.
    ExportProgress progress;
    AskOnce ask;
    Export e;
    OneLine(const model::TyLine& line, const engine::CalcContext& ctx, const ExportSettings& settings)
        : progress(settings.progress, calculationUnits(line)), ask(settings.ask), e{ctx, settings, progress, ask} {}
    // The progress returns to 0 whenever the object leaves scope, including the early return of a
    // failed line.
    ~OneLine() { progress.finish(); }
};

// The line sheet of one line, written itself or (minimal) as the two rows of smallest
// currents in the minimal template.
ExportResult exportOneLine(model::TyLine& line, const engine::CalcContext& ctx, const ExportSettings& settings,
                           const std::filesystem::path& target, bool minimal) {
    ExportResult out;
    auto tpl = loadTemplate(settings, excel::kLineTemplate, out);
    if (!tpl) return out;
    std::optional<excel::Template> minimalTpl;
    // Both templates are loaded before any calculation, so a missing one fails before the line is
    // calculated.
    if (minimal && !(minimalTpl = loadTemplate(settings, excel::kMinimalTemplate, out))) return out;
    excel::Workbook sheet = tpl->open();
    excel::LineSheetValues values;
    {
        OneLine one(line, ctx, settings);
        if (!lineSheet(line, sheet, one.e, out, values)) return out;
    }
    if (minimal) {
        excel::Workbook wb = minimalTpl->open();
        // The minimal workbook takes its rows from the filled line sheet, which itself is not
        // saved.
        excel::fillMinimalSheet(wb, sheet, values);
        if (!save(wb, target, settings, out)) return out;
    } else if (!save(sheet, target, settings, out)) {
        return out;
    }
    // The caller's line changes only after a write that succeeded.
    if (!settings.sourceConditions) raiseWireCounts(line);
    return out;
}

}  // namespace

void raiseWireCounts(model::TyLine& line) {
    // Negative counts become 1 as well; counts of 1 or more stay as they are.
    for (std::int32_t* n : {&line.CountWireInBus1, &line.CountWireInBus2, &line.CountWireInBus3, &line.CountWireInBus4})
        if (*n < 1) *n = 1;
}

ExportResult exportLine(model::TyLine& line, const engine::CalcContext& ctx, const ExportSettings& settings,
                        const std::filesystem::path& target) {
    return exportOneLine(line, ctx, settings, target, false);
}

ExportResult exportLineMinimal(model::TyLine& line, const engine::CalcContext& ctx, const ExportSettings& settings,
                               const std::filesystem::path& target) {
    return exportOneLine(line, ctx, settings, target, true);
}

ExportResult exportAllLines(model::LineSet& set, const engine::CalcContext& ctx, const ExportSettings& settings,
                            const std::filesystem::path& target) {
    ExportResult out;
    auto tpl = loadTemplate(settings, excel::kLineTemplate, out);
    if (!tpl) return out;
    auto tpl3 = loadTemplate(settings, excel::kSummaryTemplate, out);
    if (!tpl3) return out;
    excel::Workbook summary = tpl3->open();
    long long units = 0;
    // Units of all lines are summed up front, so the progress covers the whole export.
    for (int l = 1; l <= set.LineCount; ++l) units += calculationUnits(set.line(l));
    ExportProgress progress(settings.progress, units);
    // One asker for all lines: a question text answered for one line is not asked again for a
    // later one.
    AskOnce ask(settings.ask);
    Export e{ctx, settings, progress, ask};
    for (int l = 1; l <= set.LineCount; ++l) {
        excel::Workbook sheet = tpl->open();
        excel::LineSheetValues values;
        if (!lineSheet(set.line(l), sheet, e, out, values)) {
            out.line = out.cancelled ? 0 : l;
            progress.finish();
            return out;
        }
        excel::pasteSummaryBlock(summary, sheet, l);
    }
    progress.finish();
    summary.markFullRecalculation();
    if (!save(summary, target, settings, out)) return out;
    // Wire counts rise only after the summary is written; a failed save leaves every line as it
    // was.
    if (!settings.sourceConditions)
        for (int l = 1; l <= set.LineCount; ++l) raiseWireCounts(set.line(l));
    return out;
}

}  // namespace app
