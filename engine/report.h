#pragma once
// Report texts as lines with their colour, for the window, the batch tool and files.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/format.h"
#include "model/records.h"

namespace engine {

enum class Colour { Black, Red, Blue };

struct ReportLine {
    std::string text;
    Colour colour = Colour::Black;
};

struct Report {
    std::vector<ReportLine> lines;
    void add(std::string text, Colour c = Colour::Black) { lines.push_back({std::move(text), c}); }
    // The lines joined, each followed by "\n".
    std::string text() const;
};

// "%3s кВ %s-%s" of the line's voltage and end names.
std::string lineTitle(const model::TyLine& line);

// A row of a report table (model::formatCells): a number too wide for its column shows as
// "#" in every place of the cell; a number that is not finite is a calculation error
// (EngineError), never "inf" or "nan" on the page.
std::string cells(std::string_view fmt, std::initializer_list<model::FmtArg> args);

// What would make a report show a number it must not: a table cell "inf" or "nan", or a
// row of numbers wider than the other rows of its table (a number that pushed its columns
// apart). None when the report is sound; the last guard before a report is shown or written.
std::optional<std::string> reportCellProblem(const Report& r);

}  // namespace engine
