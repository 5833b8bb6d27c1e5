#pragma once
// The export of permissible currents as the window and the batch tool run it, headless:
// each line calculated at the 14 air temperatures of the line sheet, its buses at the site
// of span 1, and the numbers handed to the workbooks (excel/export.h). A stop, an error or a
// cancel writes nothing.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/flows.h"
#include "engine/context.h"
#include "engine/progress.h"
#include "excel/export.h"
#include "model/line_set.h"

namespace app {

// Error boxes of a bus row that cannot be computed, for Bus1, Bus2, Bus3, Bus4.
inline constexpr const char* kBusErrors[4] = {"Ошибка при расчёте ошиновки 1", "Ошибка при расчёте ошиновки 2",
                                              "Ошибка при расчёте шины 1", "Ошибка при расчёте шины 2"};

struct ExportSettings {
    // "Учитывать температуру воздуху,  скорость и направление ветра": the line rows at clear
    // sky and 0.6 m/s across the line instead of the spans' own design conditions.
    bool sourceConditions = false;
    // Folders searched for the templates, in order (excel::templateFolders).
    std::vector<std::filesystem::path> templateFolders;
    // Threads of each line calculation (0: all cores).
    int jobs = 0;
    // The measurement method of a line; unset: the context's for every line.
    std::function<bool(const model::TyLine&)> twoPointMethod;
    // The breaking-force question of the line calculation; each span is asked once per
    // export, on the thread that runs it. Unset: No.
    Question ask;
    // Progress over the whole export (setProgress(done, 1000), back to 0 at the end) and its
    // cancel button, asked between spans; called on the thread that runs the export.
    engine::Progress* progress = nullptr;
};

struct ExportResult {
    bool written = false;
    bool cancelled = false;
    std::filesystem::path path;  // the workbook written
    // Why nothing was written (Custom or Error boxes), or the warnings of the line
    // calculations of a written export (each text once).
    std::vector<Message> messages;
    int line = 0;  // all lines: the line that stopped the export
};

// Bus wire counts below 1 become 1, what a line keeps after an export with the source
// conditions off.
void raiseWireCounts(model::TyLine& line);

// "Выгрузить в Excel": the line sheet of line, written to target. On success the line gets
// the wire-count rule (source conditions off); on a stop, an error or a cancel, nothing is
// written and the line is unchanged.
ExportResult exportLine(model::TyLine& line, const engine::CalcContext& ctx, const ExportSettings& settings,
                        const std::filesystem::path& target);
// "Выгрузить в Excel(Минимальная выгрузка)": the two rows of smallest currents of the line
// in the minimal template, written to target.
ExportResult exportLineMinimal(model::TyLine& line, const engine::CalcContext& ctx, const ExportSettings& settings,
                               const std::filesystem::path& target);
// "Выгрузить в Excel все линии": the head block A1:T5 of the line sheet of every line,
// one below the other in the summary template, written to target. The line sheets
// themselves are not written.
ExportResult exportAllLines(model::LineSet& set, const engine::CalcContext& ctx, const ExportSettings& settings,
                            const std::filesystem::path& target);

}  // namespace app
