#pragma once
// What a printed report belongs to: the block on its first page (program, file, line, span,
// rules, temperature, method, conditions, when and by whom), the line in the foot of every
// page, and the titles that make the pictures say what they show. Gathered here once for the
// window and the batch tool, when the calculation is made.
#include <string>
#include <vector>

#include "app/session.h"
#include "engine/line_report.h"
#include "engine/studies.h"
#include "model/records.h"

namespace app {

struct HeadingField {
    std::string label, value;
};

struct ReportHeading {
    std::string title;                 // "Расчет режима пролета"
    std::vector<HeadingField> fields;  // the block under the title
    // One line under the block, and whether it tells of a violation (empty: none).
    std::string summary;
    bool summaryBad = false;
    std::string footer;      // the file and the line, at the foot of every page
    std::string chartTitle;  // the span view's, for the span report
    std::string fileStem;    // the name a file of it is offered under ("Расчет пролета 44 - 45")
};

// When and by whom a calculation was made: "14.07.2025 10:31" and the login name.
struct Stamp {
    std::string when, who;
};
Stamp stampNow();

// The headings of the current line (and span) of the session as the last calculation left it.
ReportHeading spanReportHeading(const Session& s, const Stamp& stamp = stampNow());
ReportHeading lineReportHeading(const Session& s, const engine::LineReport& r, const Stamp& stamp = stampNow());
// The permissible temperatures of the current line or of every line.
ReportHeading tempReportHeading(const Session& s, bool allLines, const Stamp& stamp = stampNow());
ReportHeading seriesHeading(const Session& s, const engine::SeriesSettings& k, const Stamp& stamp = stampNow());
ReportHeading sweepHeading(const Session& s, const Stamp& stamp = stampNow());

// "Нарушения: пролёты 44 - 45 (габарит), 47 - 48 (габарит)": the spans with a red row and
// why, the first ones of a long list and how many more; empty when no row is red.
std::string violationsSummary(const model::TyLine& line, const engine::LineReport& r);
inline constexpr const char* kNoViolations = "Нарушений нет";

// "ВЛ 110 кВ ПС А-ПС Б, пролет 44 - 45: tв 20 °С, ветер 0.6 м/с, ток 450 А".
std::string spanViewTitle(const model::TyLine& line, const model::TySpan& span);
// The plots of a line: the currents against air temperature, with the weather the spans keep,
// and the spans' limiting currents at their design conditions.
std::string currentsPlotTitle(const model::TyLine& line);
std::string spansPlotTitle(const model::TyLine& line);

}  // namespace app
