#pragma once
// Quick studies of one span that need no clearance search: the conductor temperature and
// the maximum and long-term currents over a grid of air temperature, wind and current
// ("Серия расчетов"), and over latitude and orientation.
//
// A table can have a million rows, so the rows are computed on all cores in chunks of a
// fixed size and joined in order: the text never depends on the number of threads.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/progress.h"
#include "model/records.h"

namespace engine {

struct SeriesSettings {
    int NT = 1, NV = 1, NI = 1;    // points of air temperature, wind, current (1..100)
    float dT = 0, dV = 0, dI = 0;  // steps: °C, m/s, A of the whole phase
};

// The lines above and below the rows (UTF-8).
inline constexpr const char* kSeriesHeading[3] = {"------------------------------------------------------------------",
                                                  "|   Tв    |    v     |    I     |    Tпр   |    Iмд   |    Iмдд  |",
                                                  "|---------+----------+----------+----------+----------+----------|"};
inline constexpr const char* kSweepHeading[3] = {
    "----------------------------------------------------------------------------------------",
    "|   Tв    |    v     |    I     |    Tпр   |    Iмд   |    Iмдд  |    шир.  |  ориен.  |",
    "|---------+----------+----------+----------+----------+---------------------------------"};
inline constexpr const char* kStudyClosing = "------------------------------------------------------------------";

// Rows per chunk: large enough that handing out chunks costs nothing, small enough that
// progress and cancel follow closely.
inline constexpr int kStudyChunkRows = 2048;

struct StudyRows {
    std::int64_t rows = 0;  // rows appended
    bool complete = true;   // false when cancelled before the last row
};

std::int64_t seriesRowCount(const SeriesSettings& k);

// Told every piece of rows as it is appended to the text, in order, so that a file can be
// written while the rest is still computed. What it throws ends the study like an error.
using RowSink = std::function<void(std::string_view rows)>;
inline constexpr int kSweepRows = 19 * 19;

// Appends the rows of the series of span s to out, each followed by eol (the rows are
// ASCII). T outer, wind, current inner, starting from the span's Tvv, Vv and Iv. A
// permissible current that cannot be computed is 0; a conductor temperature that cannot be
// computed throws EngineError. jobs: threads (0: all cores). When progress is cancelled the
// rows finished so far, in order, are appended and the result is not complete.
StudyRows appendSeriesRows(std::string& out, const model::TySpan& s, float TDop, const SeriesSettings& k,
                           std::string_view eol, int jobs = 0, Progress* progress = nullptr, const RowSink& sink = {});
// The same for latitude 0..90 by 5 (outer) and orientation 0..90 by 5 (inner); every
// error throws EngineError. The span is not changed.
StudyRows appendSweepRows(std::string& out, const model::TySpan& s, float TDop, std::string_view eol, int jobs = 0,
                          Progress* progress = nullptr, const RowSink& sink = {});

// "%W.Pf" of x, exactly as printf writes it in the C locale, appended to out; a number
// wider than W fills the cell with "#", and one that is not finite throws EngineError.
void appendFixed(std::string& out, double x, int width, int prec);

}  // namespace engine
