/*
 * Collects report lines, checks the number cells of report tables and titles a line. cells() turns
 * a non-finite value met by model::formatCells into an EngineError. reportCellProblem scans a
 * finished Report line by line with the helpers below: it tests every piece of a table row for inf
 * or nan, and holds rows of numbers alone to the width of their table's rule and of the number
 * rows before them.
 */
#include "engine/report.h"

#include <cctype>

#include "engine/error.h"
#include "model/format.h"
#include "model/text.h"

namespace engine {

std::string Report::text() const {
    std::string out;
    for (const auto& l : lines) out += l.text + "\n";
    return out;
}

std::string cells(std::string_view fmt, std::initializer_list<model::FmtArg> args) {
    try {
        // Only model::NotFiniteCell becomes an EngineError, with the same what() text; any other
        // exception passes through unchanged.
        return model::formatCells(fmt, args);
    } catch (const model::NotFiniteCell& e) {
        throw EngineError(e.what());
    }
}

namespace {

bool isTableRow(std::string_view l) { return l.starts_with("|") || l.starts_with(" |"); }

// A row of numbers only: digits, signs, points, blanks, "#" and the rules of the table.
bool isNumberRow(std::string_view l) {
    bool digit = false;
    for (char c : l) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c != ' ' && c != '|' && c != '.' && c != '-' && c != '+' && c != '#')
            return false;
    }
    // A line of '-', '+', '|' and blanks alone, such as " |-----+-----|", has no digit and so is
    // no number row.
    return digit;
}

bool isNonFiniteCell(std::string_view cell) {
    while (!cell.empty() && cell.front() == ' ') cell.remove_prefix(1);
    while (!cell.empty() && cell.back() == ' ') cell.remove_suffix(1);
    // One sign is dropped: " -Inf " is trimmed to "-Inf", becomes "Inf", and lowercased to "inf"
    // it matches below.
    if (!cell.empty() && (cell.front() == '-' || cell.front() == '+')) cell.remove_prefix(1);
    // Numbers and the table's texts start otherwise: only these need a closer look.
    if (cell.empty() || std::string_view("iInN").find(cell.front()) == std::string_view::npos) return false;
    std::string low(cell);
    for (char& c : low) c = char(std::tolower(static_cast<unsigned char>(c)));
    return low == "inf" || low == "nan" || low == "infinity" || low.starts_with("nan(");
}

bool isRule(std::string_view l) {
    return l.find('-') != std::string_view::npos && l.find_first_not_of("- ") == std::string_view::npos;
}

}  // namespace

std::optional<std::string> reportCellProblem(const Report& r) {
    std::size_t rowWidth = 0;   // of the number rows of the current table
    std::size_t ruleWidth = 0;  // of the rule above it: no row is wider than its table
    for (std::size_t i = 0; i < r.lines.size(); ++i) {
        const std::string_view l = r.lines[i].text;
        // Any other line ends the current table. A rule sets a new width bound, and other text
        // clears it.
        if (!isTableRow(l)) {
            rowWidth = 0;
            ruleWidth = isRule(l) ? model::charCount(l) : 0;
            continue;
        }
        // The row is cut at each '|', including the pieces before the first bar and after the
        // last: " | nan |" gives " ", " nan " and "".
        for (std::size_t a = 0, b; a < l.size(); a = b + 1) {
            b = l.find('|', a);
            if (b == std::string_view::npos) b = l.size();
            if (isNonFiniteCell(l.substr(a, b - a)))
                return "line " + std::to_string(i + 1) + " of the report shows a number that is not finite";
        }
        if (!isNumberRow(l)) continue;
        const std::size_t w = model::charCount(l);
        // Under a rule of width 72, a number row of 73 fails. Once one number row is taken, each
        // later number row of the table must match its width exactly.
        if ((ruleWidth > 0 && w > ruleWidth) || (rowWidth > 0 && w != rowWidth))
            return "line " + std::to_string(i + 1) + " of the report is wider than the other rows of its table";
        rowWidth = w;
    }
    return std::nullopt;
}

std::string lineTitle(const model::TyLine& line) {
    return model::format("%3s кВ %s-%s",
                         {model::kVoltageText[model::shownUIndex(line.UIndex)], line.NameFrom, line.NameTo});
}

}  // namespace engine
