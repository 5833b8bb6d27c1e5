#pragma once
// A printed report: the heading of what it belongs to, the report text with its colours, and
// the pictures that go with it. The window and the batch tool make the same documents here.
#include <QColor>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/curves.h"
#include "app/report_heading.h"
#include "engine/line_report.h"
#include "engine/report.h"
#include "engine/span_report.h"
#include "print/chart.h"

namespace print {

// The colour a report line is shown and printed in: red rows red, the verdict "МОЖНО" green
// and "НЕЛЬЗЯ" red, other marked lines blue.
QColor lineColour(const engine::ReportLine& line);
// The verdict and other marked lines stand out.
bool lineBold(const engine::ReportLine& line);

// The lines of a report, held once however often the document is copied: a report of the
// engine, or the bytes of a study table as its file holds them (CP1251, CR LF), read a line
// at a time, so a table of a million rows needs no second copy.
class ReportText {
public:
    ReportText() = default;
    explicit ReportText(engine::Report r);
    static ReportText fromCp1251(std::string bytes);

    std::size_t size() const { return starts_ ? starts_->size() - 1 : report_ ? report_->lines.size() : 0; }
    QString line(std::size_t i) const;
    QColor colour(std::size_t i) const;
    bool bold(std::size_t i) const;
    // The widest line, in characters, and its number.
    std::size_t width() const { return width_; }
    std::size_t widestLine() const { return widest_; }

private:
    std::shared_ptr<const engine::Report> report_;
    std::shared_ptr<const std::string> bytes_;
    std::shared_ptr<const std::vector<std::size_t>> starts_;  // where each line begins; one more for the end
    std::size_t width_ = 0, widest_ = 0;
};

struct Document {
    app::ReportHeading heading;
    ReportText text;
    std::vector<Chart> charts;  // after the text, each whole on a page
};

// What the plots of "Графики" show of a line: the spans at once, the currents once computed.
struct LinePlotsData {
    QString currentsTitle, spansTitle;
    std::vector<app::SpanLimit> spans;
    std::vector<app::CurvePoint> currents;  // empty: not computed, not printed
    double designCurrent = 0;
};
LinePlotsData linePlotsData(const model::TyLine& line, const engine::LineReport& r);

// The span report with its span view.
Document spanDocument(const app::ReportHeading& h, const engine::SpanReport& r);
// The line report with the plots of its spans and, when computed, of its currents.
Document lineDocument(const app::ReportHeading& h, const engine::Report& r, const LinePlotsData& plots);
// A report without pictures (the permissible temperatures).
Document textDocument(const app::ReportHeading& h, const engine::Report& r);
// A study table as its file holds it.
Document studyDocument(const app::ReportHeading& h, std::string cp1251);

}  // namespace print
