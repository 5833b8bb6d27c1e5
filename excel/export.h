#pragma once
// The export of permissible currents into workbooks made from the templates: the line
// sheet of one line, the minimal export of its two rows of smallest currents, and the
// summary of all lines. Headless: the window and the batch tool only choose the target,
// show the messages and open the file.
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/context.h"
#include "engine/line_report.h"
#include "excel/workbook.h"
#include "measure/flows.h"
#include "model/line_set.h"

namespace excel {

inline constexpr const char* kLineTemplate = "шаблон экспорта.xlsx";
inline constexpr const char* kMinimalTemplate = "шаблон экспорта2.xlsx";
inline constexpr const char* kSummaryTemplate = "шаблон экспорта3.xlsx";

// Error boxes of a bus row that cannot be computed, for Bus1, Bus2, Bus3, Bus4.
inline constexpr const char* kBusErrors[4] = {"Ошибка при расчёте ошиновки 1", "Ошибка при расчёте ошиновки 2",
                                              "Ошибка при расчёте шины 1", "Ошибка при расчёте шины 2"};

// Custom: the program's own box with the button Yes; Error: error icon, button OK.
enum class MessageKind { Custom, Error };
struct Message {
    std::string text;
    MessageKind kind = MessageKind::Custom;
    bool operator==(const Message&) const = default;
};

struct ExportSettings {
    // "Учитывать температуру воздуху,  скорость и направление ветра": the line rows at clear
    // sky and 0.6 m/s across the line instead of the spans' own design conditions.
    bool sourceConditions = false;
    // Folders searched for the templates, in order (templateFolders).
    std::vector<std::filesystem::path> templateFolders;
    // Threads of each line calculation (0: all cores).
    int jobs = 0;
    // The measurement method of a line; unset: the context's for every line.
    std::function<bool(const model::TyLine&)> twoPointMethod;
    // The breaking-force question of the line calculation; each span is asked once per
    // export, on the thread that runs it. Unset: No.
    measure::Question ask;
    // Progress over the whole export (setProgress(done, 1000), back to 0 at the end) and its
    // cancel button, asked between spans; called on the thread that runs the export.
    engine::Progress* progress = nullptr;
};

struct ExportResult {
    bool written = false;
    bool cancelled = false;
    std::filesystem::path path;  // the workbook written
    // Why nothing was written, or the warnings of the line calculations of a written export
    // (each text once).
    std::vector<Message> messages;
    int line = 0;  // all lines: the line that stopped the export
};

// The line sheet's smallest currents (rows 33 and 34, columns F..S) and its T5 text.
struct LineSheetValues {
    std::array<double, 14> longTerm{}, emergency{};
    std::string limits;
};

struct FillResult {
    bool ok = false;
    bool cancelled = false;
    std::vector<Message> messages;
    LineSheetValues values;
};

// Computes a line and writes its line sheet into the active sheet of sheet. The line is
// worked on as a copy and is not changed (the wire-count rule is raiseWireCounts, which
// the exports apply once the workbook is written).
FillResult CalculateAllLine(const model::TyLine& line, Workbook& sheet, const engine::CalcContext& ctx,
                            const ExportSettings& settings);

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

// File names. A name is made safe for every common file system: "/", "\", the characters
// Windows refuses (: * ? " < > |) and control characters become "_", so do a leading ".",
// and a name Windows reserves for a device (CON, NUL, COM1, …) gets a "_" in front.
std::string safeFileName(std::string_view name);
// "NameFrom NameTo.xlsx"
std::string lineWorkbookName(const model::TyLine& line);
// "NameFrom NameTo (минимальная выгрузка).xlsx"
std::string minimalWorkbookName(const model::TyLine& line);
// "Все линии <name of the line file without .ksr>.xlsx"
std::string allLinesWorkbookName(const std::filesystem::path& lineFile);

// Where the templates are looked for: the data folder first (a user's own templates), then
// the program folder, where the build and the installation put them.
std::vector<std::filesystem::path> templateFolders(const std::filesystem::path& dataFolder,
                                                   const std::filesystem::path& programFolder);

}  // namespace excel
