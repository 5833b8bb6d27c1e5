/*
 * Fills the export workbooks from their templates. fillLineSheet writes a line's header, currents,
 * buses and terminal equipment into the template and clears the "no limit" cells. It then computes
 * the column minima and the limiting-element text that the template's formulas would give.
 * fillMinimalSheet takes those values together with the line sheet's title, and pasteSummaryBlock
 * copies the line sheet's head into the summary at that line's block. loadTemplate finds and opens
 * a template once, and the name helpers replace characters and device names that file systems or
 * Windows refuse.
 */
#include "excel/export.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <set>

#include "catalogs/conductor_catalog.h"
#include "excel/layout.h"
#include "model/files.h"
#include "model/format.h"
#include "model/text.h"

namespace excel {

namespace {

namespace L = layout;

// Columns R (18) and S (19). The equipment rows fill F..R for −20..+40 °C, and S is the +45 °C
// column.
constexpr int kColS = 19, kColR = 18;
// A cell holding this value, as a number or as the text "500000", is cleared on the sheet.
constexpr double kNoLimitCurrent = 500000;  // the catalogues' "no limit"

std::string voltageText(const model::TyLine& line) { return model::kVoltageText[model::shownUIndex(line.UIndex)]; }

// "General" text of a stored single: the shortest that reads back as the same value.
std::string floatText(float x) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, x);
    return std::string(buf, r.ptr);
}

// Rounded to whole amperes and padded to at least five characters, so 412.6 gives "  413".
std::string currentText(double x) { return model::format("%5.0f", {x}); }

// Any cell that is not a number gives its stored text, so an Error cell gives its code. Numbers
// give their shortest round-trip form.
std::string cellText(const Cell& c) {
    if (!c.isNumber()) return c.text;
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, c.number);
    return std::string(buf, r.ptr);
}

// The smallest number of column col over the rows, as MIN over cell references gives it:
// texts and empty cells do not count, and no number at all gives 0.
double columnMinimum(const Workbook& wb, int col, int firstRow) {
    std::optional<double> m;
    // Element rows alternate between long-term and emergency, so the loop steps by 2. A firstRow
    // one higher reads the emergency rows.
    for (int i = 0; i < L::kElementCount; ++i) {
        Cell c = wb.cell(firstRow + 2 * i, col);
        if (c.isNumber()) m = m ? std::min(*m, c.number) : c.number;
    }
    return m.value_or(0);
}

// The text of Q35 or Q36: the first element, in row order, whose current at +25 °C is the
// smallest of the column.
std::string limitText(const Workbook& wb, int firstRow, double minimum, const char* text, const char* end) {
    // The cells are compared exactly against the minimum taken from those same cells, so the first
    // element holding that value is the one named. When the column has no number, the minimum is
    // 0, nothing matches, and the text is empty.
    for (int i = 0; i < L::kElementCount; ++i) {
        Cell c = wb.cell(firstRow + 2 * i, L::kLimitingColumn);
        if (c.isNumber() && c.number == minimum) return text + std::string(L::kElements[i].name) + end;
    }
    return "";
}

// Only a cell that carries a template formula gets a cached result. Plain cells keep what was
// written into them.
void setResultIfFormula(Workbook& wb, int row, int col, double value) {
    if (!wb.cell(row, col).formula.empty()) wb.setFormulaResult(row, col, value);
}

}  // namespace

LineSheetValues fillLineSheet(const model::TyLine& line, const LineSheetNumbers& numbers, Workbook& wb) {
    LineSheetValues out;
    const model::TySpan& first = line.Spans[1];

    // Header cells.
    const std::string volts = voltageText(line);
    const std::string title = "ВЛ " + volts + "кВ " + line.NameFrom + "-" + line.NameTo;
    wb.setText("A5", std::to_string(line.LineNo));
    // Bus1 and Bus3 stand at rows 9 and 11, next to the NameFrom substation in C9. Bus2 and Bus4
    // stand at rows 21 and 23, next to NameTo in C21. Each row holds long-term currents, and the
    // row below it holds emergency currents.
    const struct {
        const model::TyConductor& bus;
        int count;
        int row;
    } buses[4] = {{line.Bus1, line.CountWireInBus1, 9},
                  {line.Bus2, line.CountWireInBus2, 21},
                  {line.Bus3, line.CountWireInBus3, 11},
                  {line.Bus4, line.CountWireInBus4, 23}};
    // Column E gets the bus mark, preceded by the wire count and a blank whenever the count is not
    // 1.
    for (const auto& b : buses) wb.setText(b.row, 5, (b.count != 1 ? std::to_string(b.count) + " " : "") + b.bus.Mark);
    wb.setText("B5", title);
    wb.setText("C33", title);
    wb.setText("C9", "ПС " + volts + " кВ " + line.NameFrom);
    wb.setText("C21", "ПС " + volts + " кВ " + line.NameTo);

    // The cable insert, only where it has values.
    for (int col = L::kFirstTemperatureColumn; col < L::kFirstTemperatureColumn + L::kTemperatureCount; ++col) {
        // A zero leaves the template's cell as it is. Otherwise row 7 takes CableDDTN and row 8
        // takes CableADTN, with the same value across every temperature column.
        if (line.CableDDTN != 0) wb.setText(7, col, floatText(line.CableDDTN));
        if (line.CableADTN != 0) wb.setText(8, col, floatText(line.CableADTN));
    }

    // The line at each air temperature.
    for (int k = 0; k < L::kTemperatureCount; ++k) {
        const int col = L::kFirstTemperatureColumn + k;
        wb.setText(5, col, currentText(numbers.longTerm[std::size_t(k)]));
        wb.setText(6, col, currentText(numbers.emergency[std::size_t(k)]));
    }

    // The line's conductor.
    std::string conductor = model::trimmed(catalogs::ConductorListText(first.Pr));
    // More than one conductor per phase is written as a count and "x" before the catalogue text;
    // Mpr 2 gives "2x" followed by that text.
    if (first.Mpr != 1) conductor = std::to_string(first.Mpr) + "x" + conductor;
    wb.setText("E5", conductor);

    // Buses and busbars.
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& rows = numbers.buses[i];
        // A bus without numbers keeps its template rows untouched.
        if (!rows) continue;
        for (int k = 0; k < L::kTemperatureCount; ++k) {
            wb.setText(buses[i].row, L::kFirstTemperatureColumn + k, currentText(rows->longTerm[std::size_t(k)]));
            wb.setText(buses[i].row + 1, L::kFirstTemperatureColumn + k, currentText(rows->emergency[std::size_t(k)]));
        }
    }

    // Terminal equipment, −20..+40 °C.
    const struct {
        const model::TyKO& item;
        int row;
    } items[8] = {{line.Switch1, 13},    {line.Switch2, 25},    {line.Disconnector1, 15}, {line.Disconnector2, 27},
                  {line.Minelayer1, 17}, {line.Minelayer2, 29}, {line.Transformer1, 19},  {line.Transformer2, 31}};
    for (const auto& it : items) {
        // An item without a full name keeps the template's cells.
        if (it.item.FullName.empty()) continue;
        // DDTN and ADTN are read at indices 1..13, which land in columns F (6) through R (18).
        for (int k = 1; k <= 13; ++k) {
            wb.setNumber(it.row, 5 + k, it.item.DDTN[k]);
            wb.setNumber(it.row + 1, 5 + k, it.item.ADTN[k]);
        }
    }
    // The equipment has no value of its own at +45 °C; it keeps the +40 °C one.
    for (int row : {13, 14, 15, 16, 17, 18, 19, 20, 25, 26, 27, 28, 29, 30, 31, 32}) {
        Cell r = wb.cell(row, kColR);
        if (r.isNumber())
            wb.setNumber(row, kColS, r.number);
        else if (r.kind == CellKind::Text)
            wb.setString(row, kColS, r.text);
        else
            wb.clear(row, kColS);
    }
    // "No limit" is shown as an empty cell.
    for (int row = 5; row <= 32; ++row)
        for (int col = L::kFirstTemperatureColumn; col <= kColS; ++col) {
            Cell c = wb.cell(row, col);
            if ((c.isNumber() && c.number == kNoLimitCurrent) || (c.kind == CellKind::Text && c.text == "500000"))
                wb.clear(row, col);
        }

    // The template's formulas, computed here too: cached results for readers that do not
    // recalculate, and the values the minimal export takes.
    for (int k = 0; k < L::kTemperatureCount; ++k) {
        const int col = L::kFirstTemperatureColumn + k;
        // The minima run after the "no limit" clearing, so a cleared 500000 cannot count. A column
        // with no numbers gives 0.
        out.longTerm[std::size_t(k)] = columnMinimum(wb, col, L::kFirstElementRow);
        out.emergency[std::size_t(k)] = columnMinimum(wb, col, L::kFirstElementRow + 1);
        setResultIfFormula(wb, L::kLongTermMinRow, col, out.longTerm[std::size_t(k)]);
        setResultIfFormula(wb, L::kEmergencyMinRow, col, out.emergency[std::size_t(k)]);
    }
    // The position of the +25 °C column within the temperature arrays, used to find the limiting
    // element.
    const std::size_t at25 = std::size_t(L::kLimitingColumn - L::kFirstTemperatureColumn);
    // The long-term text comes first, then the emergency text. Either one is empty when its column
    // at +25 °C holds no number.
    out.limits =
        limitText(wb, L::kFirstElementRow, out.longTerm[at25], L::kLongTermLimitText, L::kLongTermLimitEnd) +
        limitText(wb, L::kFirstElementRow + 1, out.emergency[at25], L::kEmergencyLimitText, L::kEmergencyLimitEnd);

    // T5 holds the text, the working block goes.
    wb.setText("T5", out.limits);
    // The working block is cleared only after its values have been used and the text written to
    // T5. A full recalculation is then requested, so readers refresh the formulas that remain.
    wb.clear("A35:Q62");
    wb.markFullRecalculation();
    return out;
}

void fillMinimalSheet(Workbook& wb, const Workbook& lineSheet, const LineSheetValues& values) {
    // B5 holds the title that fillLineSheet wrote.
    wb.setText("A4", cellText(lineSheet.cell("B5")));
    for (int k = 0; k < L::kTemperatureCount; ++k) {
        // Read back as integers, as the line sheet shows them.
        const auto i = std::size_t(k);
        // llrint rounds in the current rounding mode, to nearest by default, so 412.6 gives "413".
        wb.setText(4, L::kMinimalFirstColumn + k, std::to_string(std::llrint(values.longTerm[i])));
        wb.setText(5, L::kMinimalFirstColumn + k, std::to_string(std::llrint(values.emergency[i])));
    }
    wb.markFullRecalculation();
}

void pasteSummaryBlock(Workbook& summary, const Workbook& lineSheet, int lineIndex) {
    const CellRange head{{1, 1}, {L::kHeadRows, L::kLastColumn}};
    summary.paste(lineSheet, head, L::kSummaryBlockRows * (lineIndex - 1) + 1, 1);
}

std::optional<Template> loadTemplate(const std::vector<std::filesystem::path>& folders, const char* fileName,
                                     std::string& error) {
    // Folders that lack the file are collected for the not-found message.
    std::string searched;
    for (const auto& folder : folders) {
        const auto path = folder / fileName;
        std::error_code ec;
        // With the error_code form, a folder that cannot be read counts as lacking the file
        // instead of throwing.
        if (!std::filesystem::is_regular_file(path, ec)) {
            searched += (searched.empty() ? "" : ", ") + model::pathText(folder);
            continue;
        }
        // The first folder holding the file decides. A damaged copy there ends the search with its
        // error rather than trying the later folders.
        try {
            Template t{model::readWholeFile(path), model::pathText(path)};
            t.open();  // a damaged template is found before anything is computed
            return t;
        } catch (const std::exception& e) {
            error = "Шаблон " + model::pathText(path) + " повреждён или не читается: " + e.what();
            return std::nullopt;
        }
    }
    error = std::string("Не найден шаблон \"") + fileName + "\"" +
            (searched.empty() ? "" : " (искали в: " + searched + ")");
    return std::nullopt;
}

std::string safeFileName(std::string_view name) {
    std::string out;
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        // Control characters, DEL and the characters listed here are each replaced by "_", one for
        // one.
        const bool bad = c < 0x20 || c == 0x7f || std::string_view("/\\:*?\"<>|").find(ch) != std::string_view::npos;
        out += bad ? '_' : ch;
    }
    // Only the first character is checked, so ".a.b" becomes "_a.b".
    if (!out.empty() && out[0] == '.') out[0] = '_';
    // Windows takes these as devices whatever follows the first dot, and ignores blanks
    // before it.
    std::string base = out.substr(0, out.find('.'));
    // Trailing blanks are trimmed from the part before the first dot and the rest is upper-cased,
    // so "con .txt" gives base "CON" and the name "_con .txt". A base made only of blanks becomes
    // empty.
    base = base.substr(0, base.find_last_not_of(' ') + 1);
    for (auto& c : base) c = char(std::toupper(static_cast<unsigned char>(c)));
    static const std::set<std::string> reserved = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4",
                                                   "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3",
                                                   "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};
    if (reserved.count(base)) out.insert(out.begin(), '_');
    return out;
}

std::string lineWorkbookName(const model::TyLine& line) {
    // Both ends are joined by a blank before the name is cleaned, and the extension is added
    // afterwards.
    return safeFileName(line.NameFrom + " " + line.NameTo) + ".xlsx";
}

std::string minimalWorkbookName(const model::TyLine& line) {
    return safeFileName(line.NameFrom + " " + line.NameTo) + " (минимальная выгрузка).xlsx";
}

std::string allLinesWorkbookName(const std::filesystem::path& lineFile) {
    return "Все линии " + safeFileName(lineFile.stem().string()) + ".xlsx";
}

std::vector<std::filesystem::path> templateFolders(const std::filesystem::path& dataFolder,
                                                   const std::filesystem::path& programFolder) {
    std::vector<std::filesystem::path> out{dataFolder};
    std::error_code ec;
    // The data folder comes first. The program folder is added unless it is the same folder. When
    // the comparison fails, for example because a path does not exist, equivalent gives false and
    // the program folder is kept.
    if (!std::filesystem::equivalent(dataFolder, programFolder, ec)) out.push_back(programFolder);
    return out;
}

}  // namespace excel
