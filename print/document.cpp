/*
 * Builds the printable Documents from engine reports and study files, and decides the print colour
 * and weight of each report line. ReportText holds either a shared engine Report or a shared
 * CP1251 byte buffer with line start offsets, so copying a Document copies only pointers. Both
 * constructors record the widest line's character count and index once, which the printer uses to
 * choose orientation and font size. The Document builders attach a chart only when its data is
 * non-empty.
 */
#include "print/document.h"

#include <cstring>

#include "model/text.h"

namespace print {

namespace {

const QColor kRed(0xC0, 0, 0), kGreen(0, 0x80, 0), kBlue(0, 0, 0xC0);

// Characters of a UTF-8 text.
std::size_t charCount(std::string_view s) {
    std::size_t n = 0;
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), which is one per code
    // point. Example: two Cyrillic letters take 4 bytes and count as 2.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

}  // namespace

QColor lineColour(const engine::ReportLine& line) {
    switch (line.colour) {
        case engine::Colour::Black:
            return Qt::black;
        case engine::Colour::Red:
            return kRed;
        case engine::Colour::Blue:
            // Only Blue lines whose text equals a verdict constant change colour; every other Blue
            // line stays blue.
            if (line.text == engine::kVerdictYes) return kGreen;
            if (line.text == engine::kVerdictNo) return kRed;
            return kBlue;
    }
    // Reached only for a value outside the listed cases.
    return Qt::black;
}

// Bold follows Blue, so the verdicts are bold even though they print green or red.
bool lineBold(const engine::ReportLine& line) { return line.colour == engine::Colour::Blue; }

// The width is measured before r moves into the shared pointer. The strict > keeps the first of
// equally wide lines.
ReportText::ReportText(engine::Report r) {
    for (std::size_t i = 0; i < r.lines.size(); ++i)
        if (const std::size_t w = charCount(r.lines[i].text); w > width_) {
            width_ = w;
            widest_ = i;
        }
    report_ = std::make_shared<const engine::Report>(std::move(r));
}

// starts holds each line's first byte, plus bytes.size() at the end, so line i spans starts[i] up
// to starts[i+1]. A final newline starts no empty line. Example: "ab\r\ncd" gives starts 0, 4, 6
// and a width of 2; empty input gives {0} and size 0.
ReportText ReportText::fromCp1251(std::string bytes) {
    ReportText t;
    auto starts = std::make_shared<std::vector<std::size_t>>();
    std::size_t at = 0;
    while (at < bytes.size()) {
        starts->push_back(at);
        const void* nl = std::memchr(bytes.data() + at, '\n', bytes.size() - at);
        const std::size_t end = nl ? std::size_t(static_cast<const char*>(nl) - bytes.data()) : bytes.size();
        std::size_t w = end - at;
        // A CR before the LF does not count toward the width.
        if (w > 0 && bytes[end - 1] == '\r') --w;
        // One byte is one character in CP1251.
        if (w > t.width_) {
            t.width_ = w;
            t.widest_ = starts->size() - 1;
        }
        at = nl ? end + 1 : end;
    }
    starts->push_back(bytes.size());
    t.bytes_ = std::make_shared<const std::string>(std::move(bytes));
    t.starts_ = std::move(starts);
    return t;
}

QString ReportText::line(std::size_t i) const {
    if (i >= size()) return {};
    if (report_) return QString::fromStdString(report_->lines[i].text);
    const std::size_t b = (*starts_)[i];
    std::size_t e = (*starts_)[i + 1];
    while (e > b && ((*bytes_)[e - 1] == '\n' || (*bytes_)[e - 1] == '\r')) --e;
    return QString::fromStdString(model::cp1251ToUtf8(std::string_view(*bytes_).substr(b, e - b)));
}

QColor ReportText::colour(std::size_t i) const {
    // Lines from a study file are always black and never bold.
    return report_ && i < report_->lines.size() ? lineColour(report_->lines[i]) : QColor(Qt::black);
}

bool ReportText::bold(std::size_t i) const {
    return report_ && i < report_->lines.size() && lineBold(report_->lines[i]);
}

// currents is left empty here; the plots of currents print only once they are filled in.
LinePlotsData linePlotsData(const model::TyLine& line, const engine::LineReport& r) {
    LinePlotsData d;
    d.currentsTitle = QString::fromStdString(app::currentsPlotTitle(line));
    d.spansTitle = QString::fromStdString(app::spansPlotTitle(line));
    d.spans = app::spanLimits(line, r);
    d.designCurrent = app::lineDesignCurrent(line);
    return d;
}

Document spanDocument(const app::ReportHeading& h, const engine::SpanReport& r) {
    Document d{h, ReportText(r.report), {}};
    // The chart is added only when there is a conductor to draw.
    if (!r.view.conductor.empty()) d.charts.push_back(spanViewChart(r.view, QString::fromStdString(h.chartTitle)));
    return d;
}

Document lineDocument(const app::ReportHeading& h, const engine::Report& r, const LinePlotsData& plots) {
    Document d{h, ReportText(r), {}};
    if (!plots.currents.empty())
        d.charts.push_back(currentsChart(plots.currents, plots.designCurrent, plots.currentsTitle));
    if (!plots.spans.empty()) d.charts.push_back(spansChart(plots.spans, plots.spansTitle));
    return d;
}

Document textDocument(const app::ReportHeading& h, const engine::Report& r) { return {h, ReportText(r), {}}; }

Document studyDocument(const app::ReportHeading& h, std::string cp1251) {
    return {h, ReportText::fromCp1251(std::move(cp1251)), {}};
}

}  // namespace print
