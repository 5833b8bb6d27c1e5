#pragma once
// Report texts as lines with their colour, for the window, the batch tool and files.
#include <string>
#include <vector>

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

}  // namespace engine
