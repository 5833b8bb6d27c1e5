#pragma once
// The workbooks of the export of permissible currents, made from the templates: the line
// sheet of one line, the minimal export of its two rows of smallest currents, and the
// summary of all lines. The numbers come from the caller; this is where they go.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "excel/layout.h"
#include "excel/workbook.h"
#include "model/records.h"

namespace excel {

inline constexpr const char* kLineTemplate = "шаблон экспорта.xlsx";
inline constexpr const char* kMinimalTemplate = "шаблон экспорта2.xlsx";
inline constexpr const char* kSummaryTemplate = "шаблон экспорта3.xlsx";

// A bus or busbar of the line sheet: long-term and emergency currents at the 14 air
// temperatures of layout::temperatureOf.
struct LineSheetBus {
    std::array<double, layout::kTemperatureCount> longTerm{}, emergency{};
};
// The numbers of a line sheet, computed by the caller for those temperatures.
struct LineSheetNumbers {
    // Rows 5 and 6: the line's long-term and emergency permissible currents.
    std::array<double, layout::kTemperatureCount> longTerm{}, emergency{};
    // The buses Bus1..Bus4 that have a mark.
    std::array<std::optional<LineSheetBus>, 4> buses;
};

// The line sheet's smallest currents (rows 33 and 34, columns F..S) and its T5 text.
struct LineSheetValues {
    std::array<double, layout::kTemperatureCount> longTerm{}, emergency{};
    std::string limits;
};

// Writes the line sheet of line (as it was calculated: source conditions and wire counts
// applied) with its numbers into the active sheet of wb, the template's formulas computed
// too; returns the values the minimal export takes.
LineSheetValues fillLineSheet(const model::TyLine& line, const LineSheetNumbers& numbers, Workbook& wb);
// The minimal workbook: the title of the line sheet and the line's two rows of smallest
// currents.
void fillMinimalSheet(Workbook& wb, const Workbook& lineSheet, const LineSheetValues& values);
// The head block A1:T5 of the line sheet of the lineIndex-th line (1-based) into the
// summary.
void pasteSummaryBlock(Workbook& summary, const Workbook& lineSheet, int lineIndex);

// A template read and checked once; each use gets its own copy.
struct Template {
    std::vector<std::uint8_t> bytes;
    std::string name;
    Workbook open() const { return Workbook::fromBytes(bytes, name); }
};
// The template fileName from the first of folders that has it; nothing, with the reason in
// error, when none has it or it is damaged.
std::optional<Template> loadTemplate(const std::vector<std::filesystem::path>& folders, const char* fileName,
                                     std::string& error);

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
