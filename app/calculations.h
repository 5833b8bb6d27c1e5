#pragma once
// The calculation commands of the main window and the batch tool: "Расчет пролета" (from
// the toolbar with its checks, from the menu without), "Расчет ВЛ", the permissible-
// temperature reports and the studies of one span. Each works on the current line and
// span of the session, asks its questions through the Asker and hands its heavy part to
// the Worker; the messages come back in the order the window shows them.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/asker.h"
#include "app/flows.h"
#include "app/session.h"
#include "app/worker.h"
#include "engine/line_report.h"
#include "engine/span_report.h"
#include "engine/studies.h"

namespace app {

// The problems as one message for a box: the first ones, then how many more there are.
std::string inputProblemsText(const std::vector<std::string>& problems);

// What stops a calculation before it starts: a damaged catalogue it depends on, then the
// values of the spans it reads (engine/input_ranges.h), as one error whose details are the
// problems. Empty when it may start. Every command checks through here.
Messages calculationRefusal(const Session& s, const std::vector<std::string>& problems);
// The same for a calculation outside a session: the values only.
Messages inputRefusal(const std::vector<std::string>& problems);

struct SpanCalculation {
    std::vector<Message> messages;
    std::optional<engine::SpanReport> report;
};
// The toolbar command: checks, the initial state from the measurements, the report. The
// recomputed initial state stays in the span.
SpanCalculation calculateSpan(Session& s, Asker& asker);
// The menu command: the report from the stored initial state.
SpanCalculation reportSpan(Session& s);

struct LineCalculation {
    std::vector<Message> messages;
    std::optional<engine::LineReport> report;
    bool cancelled = false;
};
// "Расчет ВЛ": the checks of every span and their questions here, then the calculation by
// the worker on a copy of the line, which replaces the line when it finished. A cancelled
// calculation leaves the line set exactly as it was.
LineCalculation calculateLine(Session& s, Asker& asker, Worker& worker, int jobs = 0);

struct TempReport {
    std::optional<engine::Report> report;  // what the file holds; none when cancelled
    Messages messages;                     // why there is none (refused, or not written)
};
// "Расчет допустимых температур" of the current line, or of every line in turn into one
// file; the file is replaced as a whole.
TempReport permissibleTemperatures(Session& s, Worker& worker, bool allLines, const std::filesystem::path& file,
                                   int jobs = 0);

// A study table as "111.txt" holds it: CP1251, every line ended by CR LF.
struct StudyFile {
    std::string bytes;
    std::int64_t rows = 0;
    // False when the user stopped it: the file holds the heading and the rows computed so
    // far, without the closing line.
    bool complete = true;
    // Why nothing was written: the refusal, the calculation's error, or the file's.
    Messages messages;
};
// The calculation series and the latitude/orientation sweep of the current span: the
// worker computes the rows on all cores (jobs 0) on a copy of the span and writes file
// ("111.txt") atomically from the same bytes it returns. The span is not changed. Nothing is
// written, the file left as it was, and the messages say why, when the span or the series
// settings hold values the calculation cannot use or a catalogue it needs is damaged, when
// a row cannot be computed or a number cannot be shown, or when the file cannot be written.
// Without a current span nothing is done.
StudyFile calculationSeries(Session& s, const engine::SeriesSettings& settings, const std::filesystem::path& file,
                            Worker& worker, int jobs = 0);
StudyFile latitudeSweep(Session& s, const std::filesystem::path& file, Worker& worker, int jobs = 0);

// The current line and span of the session, or null when there is none.
const model::TyLine* currentLine(const Session& s);
const model::TySpan* currentSpan(const Session& s);

// How a command names a span ("3 - 4") and a line ("2 (ПС А - ПС Б)") to the user.
std::string spanName(const model::TySpan& span);
std::string lineName(const model::TyLine& line, int number);

}  // namespace app
