#pragma once
// --pdf OUT.pdf of the report commands: the printed document of the report, made without a
// display. The target is checked with the command's other written targets before anything
// is computed, and written atomically once the report is made.
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/curves.h"
#include "app/report_heading.h"
#include "app/session.h"
#include "cli/options.h"
#include "engine/line_report.h"
#include "engine/report.h"
#include "engine/span_report.h"

namespace cli {

// The --pdf target, refused as checkTarget refuses (and when it is one of extra, the
// command's own outputs); none without --pdf.
std::optional<std::filesystem::path> pdfTarget(const Options& o, const app::Session& s,
                                               std::span<const std::filesystem::path> extra = {});

// Each writes the whole document or nothing; model::FileError when it cannot.
void writeSpanPdf(const std::filesystem::path& target, const app::ReportHeading& h, const engine::SpanReport& r);
// currents: the line's currents against air temperature (--curves), or none.
void writeLinePdf(const std::filesystem::path& target, const app::ReportHeading& h, const model::TyLine& line,
                  const engine::LineReport& r, const std::vector<app::CurvePoint>& currents);
void writeTextPdf(const std::filesystem::path& target, const app::ReportHeading& h, const engine::Report& r);
// A study table as its file holds it (CP1251, CR LF).
void writeStudyPdf(const std::filesystem::path& target, const app::ReportHeading& h, std::string bytes);

}  // namespace cli
