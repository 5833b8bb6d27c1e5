/*
 * Builds the headings of the program's reports (span, line, permissible temperatures, series and
 * sweep), plus a line's violation summary and the titles of its span view and plots. Each heading
 * starts with the program title and the open file, then adds the line, rules, measurement method
 * and conditions its report needs, and ends with the stamp from stampNow. The order of the add
 * calls is the order of the fields. The conditions texts come from a span's stored design values,
 * and a line's conditions are shown once only when every span holds exactly the same ones.
 */
#include "app/report_heading.h"

#include <pwd.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>

#include "app/calculations.h"
#include "engine/report.h"
#include "model/format.h"
#include "model/text.h"
#include "model/version.h"

namespace app {

namespace {

// A span or line of a long violation list is named up to here; the rest are counted.
constexpr int kNamedSpans = 12;

// Indexed by the span's sky code Tzv; skyText gives "?" for any code outside 0..3.
const char* const kSky[4] = {"ясно", "облачно", "пасмурно", "вечернее или ночное время"};

// A number with up to `decimals` places, without trailing zeros ("0.6", "20").
std::string num(double v, int decimals) {
    // Trailing zeros are stripped only after a decimal point: num(0.60, 2) gives "0.60", then
    // "0.6". num(20, 0) gives "20", which has no point and keeps its zero.
    std::string s = model::fmt("%.*f", decimals, v);
    // Without this check an integer text such as "20" or "100" would lose its own zeros.
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    // A small negative rounds to "-0" (num(-0.04, 1) gives "-0.0", then "-0"), which is shown as
    // "0".
    return s == "-0" ? "0" : s;
}

std::string skyText(int tzv) { return tzv >= 0 && tzv <= 3 ? kSky[tzv] : "?"; }

std::string windText(const model::TySpan& s) {
    return "ветер " + num(s.Vv, 1) + " м/с под углом " + num(s.Alfv, 0) + "°, " + skyText(s.Tzv);
}

std::string iceText(const model::TySpan& s) {
    // Ice is mentioned only when its thickness Bgv exceeds 0.1 cm; the density Gamma is shown with
    // it.
    return s.Bgv > 0.1f ? ", гололед " + num(s.Bgv, 2) + " см, " + num(s.Gamma, 2) + " г/см³" : std::string();
}

// The design conditions of a span, as the report's input block has them.
std::string conditionsText(const model::TySpan& s) {
    return "tв " + num(s.Tvv, 0) + " °С, " + windText(s) + ", ток " + num(s.Iv, 0) + " А" + iceText(s);
}

bool sameConditions(const model::TySpan& a, const model::TySpan& b) {
    // Exact float equality: spans count as sharing conditions only if they store identical values,
    // not merely close ones.
    return a.Tvv == b.Tvv && a.Vv == b.Vv && a.Alfv == b.Alfv && a.Tzv == b.Tzv && a.Iv == b.Iv && a.Bgv == b.Bgv &&
           a.Gamma == b.Gamma;
}

bool sameWind(const model::TySpan& a, const model::TySpan& b) {
    return a.Vv == b.Vv && a.Alfv == b.Alfv && a.Tzv == b.Tzv;
}

// The conditions every span of the line shares; none when they differ.
std::optional<std::string> lineConditions(const model::TyLine& line) {
    // Spans are indexed from 1. A line without spans has no shared conditions, and callers print
    // their fallback text.
    if (line.SpanCount < 1) return std::nullopt;
    const model::TySpan& first = line.Spans[1];
    for (int k = 2; k <= line.SpanCount; ++k)
        if (!sameConditions(first, line.Spans[std::size_t(k)])) return std::nullopt;
    return conditionsText(first);
}

std::string lineText(const model::TyLine& line) { return model::trimmed(engine::lineTitle(line)); }

std::string fileText(const Session& s) {
    return s.openFile().empty() ? std::string("не сохранен") : s.openFile().string();
}

std::string fileName(const Session& s) {
    return s.openFile().empty() ? std::string("не сохранен") : s.openFile().filename().string();
}

// The fields every heading starts and ends with around its own.
ReportHeading common(const Session& s, std::string title) {
    // Program and file come first in every heading; the callers append every other field after
    // them.
    ReportHeading h;
    h.title = std::move(title);
    h.fields.push_back({"Программа", model::kProgramTitle});
    h.fields.push_back({"Файл", fileText(s)});
    return h;
}

void addLine(ReportHeading& h, const Session& s, const model::TyLine& line) {
    // Sets the footer outright; the span headings then append ", пролет …" to it.
    h.fields.push_back({"ВЛ", lineText(line) + " (линия " + std::to_string(s.set.CurLine) + ")"});
    h.footer = fileName(s) + " — ВЛ " + lineText(line);
}

void addRules(ReportHeading& h, const Session& s) {
    h.fields.push_back({"Правила", "ПУЭ " + std::to_string(s.cats.RulesEdition)});
    h.fields.push_back({"Длительно допустимая температура провода", num(s.config.TDop, 1) + " °С"});
}

void addMethod(ReportHeading& h, const Session& s) {
    h.fields.push_back({"Начальные условия", s.twoPointMethod ? "по двум замерам" : "по одному замеру"});
}

void addStamp(ReportHeading& h, const Stamp& stamp) {
    h.fields.push_back({"Дата и время расчета", stamp.when});
    h.fields.push_back({"Расчет выполнил", stamp.who});
}

std::string loginName() {
    // sysconf may return -1 when there is no limit, and the buffer then falls back to 16384 bytes.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buf(std::size_t(size > 0 ? size : 16384), '\0');
    passwd pw{};
    passwd* found = nullptr;
    // The account name comes from the password database first, then LOGNAME, then USER; an empty
    // name counts as absent, and "неизвестен" is the last resort.
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_name &&
        *found->pw_name)
        return found->pw_name;
    for (const char* var : {"LOGNAME", "USER"})
        if (const char* v = std::getenv(var); v && *v) return v;
    return "неизвестен";
}

const model::TyLine* lineOf(const Session& s) { return currentLine(s); }

}  // namespace

Stamp stampNow() {
    // The stamp is local time as day.month.year hours:minutes; 32 bytes hold that text with room
    // to spare.
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    ::localtime_r(&t, &local);
    char when[32];
    std::strftime(when, sizeof when, "%d.%m.%Y %H:%M", &local);
    return {when, loginName()};
}

ReportHeading spanReportHeading(const Session& s, const Stamp& stamp) {
    ReportHeading h = common(s, "Расчет режима пролета");
    const model::TyLine* line = lineOf(s);
    // Line and span may each be absent. The heading then skips their fields and chart title, and
    // the file stem carries no name.
    const model::TySpan* span = currentSpan(s);
    if (line) addLine(h, s, *line);
    if (span) {
        h.fields.push_back({"Пролет", spanName(*span)});
        h.footer += ", пролет " + spanName(*span);
    }
    addRules(h, s);
    addMethod(h, s);
    if (span) h.fields.push_back({"Расчетные условия", conditionsText(*span)});
    addStamp(h, stamp);
    if (line && span) h.chartTitle = spanViewTitle(*line, *span);
    h.fileStem = "Расчет пролета" + (span ? " " + spanName(*span) : std::string());
    return h;
}

ReportHeading lineReportHeading(const Session& s, const engine::LineReport& r, const Stamp& stamp) {
    ReportHeading h = common(s, "Результаты расчета ВЛ");
    const model::TyLine* line = lineOf(s);
    if (line) addLine(h, s, *line);
    addRules(h, s);
    addMethod(h, s);
    if (line) {
        h.fields.push_back({"Пролетов", std::to_string(line->SpanCount)});
        // Only when all spans share conditions are they printed here; otherwise the table is
        // pointed to.
        h.fields.push_back({"Расчетные условия", lineConditions(*line).value_or("свои у каждого пролета (в таблице)")});
        h.summary = violationsSummary(*line, r);
        // The flag is taken before the empty summary is replaced by kNoViolations, so it marks
        // real violations only.
        h.summaryBad = !h.summary.empty();
        if (h.summary.empty()) h.summary = kNoViolations;
    }
    addStamp(h, stamp);
    h.fileStem = "Расчет ВЛ" + (line ? " " + lineText(*line) : std::string());
    return h;
}

ReportHeading tempReportHeading(const Session& s, bool allLines, const Stamp& stamp) {
    ReportHeading h = common(s, "Допустимые температуры провода");
    const model::TyLine* line = lineOf(s);
    // With all lines the current line is not named; the field gives the set's line count and the
    // footer is set directly.
    if (allLines) {
        h.fields.push_back({"ВЛ", "все линии файла (" + std::to_string(s.set.LineCount) + ")"});
        h.footer = fileName(s) + " — все ВЛ";
    } else if (line) {
        addLine(h, s, *line);
        h.fields.push_back({"Расчетные условия", lineConditions(*line).value_or("свои у каждого пролета")});
    }
    addRules(h, s);
    addStamp(h, stamp);
    h.fileStem = "Допустимые температуры" + (allLines ? std::string(" всех ВЛ") : line ? " ВЛ " + lineText(*line) : "");
    return h;
}

ReportHeading seriesHeading(const Session& s, const engine::SeriesSettings& k, const Stamp& stamp) {
    ReportHeading h = common(s, "Серия расчетов");
    const model::TyLine* line = lineOf(s);
    const model::TySpan* span = currentSpan(s);
    if (line) addLine(h, s, *line);
    if (span) {
        h.fields.push_back({"Пролет", spanName(*span)});
        h.footer += ", пролет " + spanName(*span);
    }
    addRules(h, s);
    if (span) {
        // Each axis of the grid starts at the span's own value. For example, grid("tв", 5, 20,
        // 2.5, 1, "°С") reads "tв: 5 от 20 шагом 2.5 °С".
        auto grid = [](const char* what, int n, double first, double step, int decimals, const char* unit) {
            return std::string(what) + ": " + std::to_string(n) + " от " + num(first, decimals) + " шагом " +
                   num(step, decimals) + " " + unit;
        };
        h.fields.push_back({"Сетка серии", grid("tв", k.NT, span->Tvv, k.dT, 1, "°С") + "; " +
                                               grid("ветер", k.NV, span->Vv, k.dV, 1, "м/с") + "; " +
                                               grid("ток", k.NI, span->Iv, k.dI, 0, "А")});
        h.fields.push_back({"Прочие условия", "направление ветра " + num(span->Alfv, 0) + "°, " + skyText(span->Tzv)});
    }
    addStamp(h, stamp);
    h.fileStem = "Серия расчетов" + (span ? " " + spanName(*span) : std::string());
    return h;
}

ReportHeading sweepHeading(const Session& s, const Stamp& stamp) {
    ReportHeading h = common(s, "Прогонка по ориентации пролета и широте");
    const model::TyLine* line = lineOf(s);
    const model::TySpan* span = currentSpan(s);
    if (line) addLine(h, s, *line);
    if (span) {
        h.fields.push_back({"Пролет", spanName(*span)});
        h.footer += ", пролет " + spanName(*span);
    }
    addRules(h, s);
    // The sweep grid is fixed, so its text does not depend on the session.
    h.fields.push_back({"Сетка", "широта от 0 до 90° и ориентация пролета от 0 до 90° шагом 5°"});
    if (span) h.fields.push_back({"Расчетные условия", conditionsText(*span)});
    addStamp(h, stamp);
    h.fileStem = "Прогонка по широте" + (span ? " " + spanName(*span) : std::string());
    return h;
}

std::string violationsSummary(const model::TyLine& line, const engine::LineReport& r) {
    // Each span once, in line order, with every reason of its rows.
    std::map<int, std::vector<std::string>> why;
    for (const auto& row : r.rows) {
        // Only red rows count, and rows whose span lies outside 1..SpanCount are skipped, because
        // the span is used as an index below.
        if (!row.red || row.span < 1 || row.span > line.SpanCount) continue;
        auto& reasons = why[row.span];
        // A span's reasons are kept once each, in the order they first appear across its rows; the
        // map keeps the spans in line order.
        auto add = [&](const char* reason) {
            for (const auto& have : reasons)
                if (have == reason) return;
            reasons.emplace_back(reason);
        };
        if (!row.stressDetermined) add("напряжение не определено");
        if (row.breaks.ground) add("габарит");
        if (row.breaks.obstacle) add("габарит до препятствия");
        if (row.breaks.heating) add("нагрев");
        if (row.breaks.stress) add("напряжение");
        if (row.breaks.tension) add("тяжение");
    }
    if (why.empty()) return {};
    // One span takes the singular "пролёт", several take "пролёты".
    std::string out = why.size() == 1 ? "Нарушения: пролёт " : "Нарушения: пролёты ";
    int named = 0;
    for (const auto& [k, reasons] : why) {
        // At most kNamedSpans spans are named. With 15 violating spans, 12 are listed and " и ещё
        // 3" is added.
        if (named == kNamedSpans) break;
        if (named++) out += ", ";
        out += spanName(line.Spans[std::size_t(k)]);
        // A red row with none of the checked flags still names its span, just without parentheses.
        if (reasons.empty()) continue;
        out += " (";
        for (std::size_t i = 0; i < reasons.size(); ++i) out += (i ? ", " : "") + reasons[i];
        out += ")";
    }
    if (int(why.size()) > kNamedSpans) out += " и ещё " + std::to_string(int(why.size()) - kNamedSpans);
    return out;
}

std::string spanViewTitle(const model::TyLine& line, const model::TySpan& span) {
    return "ВЛ " + lineText(line) + ", пролет " + spanName(span) + ": tв " + num(span.Tvv, 0) + " °С, ветер " +
           num(span.Vv, 1) + " м/с, ток " + num(span.Iv, 0) + " А";
}

std::string currentsPlotTitle(const model::TyLine& line) {
    std::string wind = "ветер и солнце у каждого пролета свои";
    if (line.SpanCount >= 1) {
        bool same = true;
        // Only wind speed, angle and sky are compared, so spans that differ in temperature or
        // current still share the wind text.
        for (int k = 2; k <= line.SpanCount && same; ++k) same = sameWind(line.Spans[1], line.Spans[std::size_t(k)]);
        if (same) wind = windText(line.Spans[1]);
    }
    return "ВЛ " + lineText(line) + ": допустимые токи при tв от −20 до +45 °С; " + wind;
}

std::string spansPlotTitle(const model::TyLine& line) {
    // Without shared conditions the title falls back to each span's own design conditions.
    return "ВЛ " + lineText(line) + ": ограничивающие токи пролетов при " +
           lineConditions(line).value_or("расчетных условиях каждого пролета");
}

}  // namespace app
