#pragma once
// The calculation commands as the window runs them, without the window: each returns
// its messages and report; the breaking-force question is asked through a callback.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/messages.h"
#include "engine/context.h"
#include "engine/span_report.h"
#include "model/records.h"
#include "model/span_updates.h"

namespace app {

inline constexpr const char* kNoMidSpanSeaLevel = "не задан уровень моря в пролёте по замеру в середине пролёта";
inline constexpr const char* kNoObstacleSeaLevel = "не задан уровень моря в пролёте по препятствию №";
inline constexpr const char* kNoBreakingForceQuestion =
    "Отсутствуют данные в справочнике по указанной марке провода - разрывное усилие. Продолжить расчёт? ";
inline constexpr const char* kNegativeStress = engine::kNegativeStress;
inline constexpr const char* kCreateSpan = "Создайте пролёт";

struct SpanFlowResult {
    std::vector<Message> messages;  // in the order the window shows them
    std::optional<engine::SpanReport> report;
    bool stopped = false;  // a check or an error ended the command
};

// "Расчет пролета" of the toolbar: checks, profile upkeep, initial state, report. The
// span's recomputed initial state stays in it. A latest measurement without sag is a
// calculation error: no report from an outdated stress.
SpanFlowResult spanCalculation(const model::TyLine& line, model::TySpan& span, const engine::CalcContext& ctx,
                               const Question& ask);
// "Расчет пролета" of the menu: the report from the stored initial state, no checks.
SpanFlowResult spanReportFromStoredState(const model::TyLine& line, model::TySpan& span,
                                         const engine::CalcContext& ctx);

}  // namespace app

#include "engine/line_report.h"

namespace app {

inline constexpr const char* kLineNoMidSpanSeaLevel = "не задан уровень моря в пролёте ";

struct LineFlowResult {
    std::vector<Message> messages;
    std::optional<engine::LineReport> report;
    bool stopped = false;
    // What the calculation made of the spans it changed (lineCalculationCore).
    model::SpanUpdates updated;
};

// The checks "Расчет ВЛ" makes of every span first, in span order: the heights above sea
// level where they are used, and the breaking force (a question). Stops at the first that
// fails; nothing is changed.
LineFlowResult lineChecks(const model::TyLine& line, const Question& ask);
// The line calculation itself: the ground-profile upkeep around the measurement checks and
// the line results report, each span's initial state recomputed before its rows. Spans
// whose stress is not determined are reported in a Notice after the report. The line is
// only read: the spans as the calculation leaves them come back in updated, those that
// changed (their recomputed initial states; after a check that stopped it, what the checks
// changed before it stopped). A calculation error or a cancel changes nothing.
LineFlowResult lineCalculationCore(const model::TyLine& line, const engine::CalcContext& ctx, int jobs = 0,
                                   engine::Progress* progress = nullptr);
// "Расчет ВЛ" of the toolbar: lineChecks, then lineCalculationCore.
LineFlowResult lineCalculation(const model::TyLine& line, const engine::CalcContext& ctx, const Question& ask,
                               int jobs = 0, engine::Progress* progress = nullptr);

// Readies every span of the line for a line calculation, in span order: the ground
// profile (added: what it added, per span), then the measurement check and the heights
// above sea level it may have switched on. False, with the message, at the first span that
// cannot be calculated; the profile's refusals are messages too.
bool prepareSpans(model::TyLine& line, const engine::CalcContext& ctx, std::vector<engine::ProfileAdditions>& added,
                  std::vector<Message>& messages);

// The line calculation at several weathers at once (engine::lineAtWeathers) over a copy of
// line, each weather as if the calculation ran on the line as stored with every span's
// design weather changed: the profile upkeep and the measurement checks once, each span's
// initial state recomputed once. messages: what came before the weathers (the profile's
// refusals, a check that stopped it: stopped); notice: what each weather that goes
// through adds (the spans whose stress is not determined). A weather that fails is a
// calculation error (engine::kCalcErrorMessage).
struct LineWeathersResult {
    std::vector<Message> messages;
    std::string notice;
    bool stopped = false;
    engine::LineAtWeathers at;
};
LineWeathersResult lineCalculationAt(const model::TyLine& line, const engine::CalcContext& ctx,
                                     const std::vector<engine::WeatherChange>& weathers, int rowsOf = -1, int jobs = 0,
                                     engine::Progress* progress = nullptr);

}  // namespace app
