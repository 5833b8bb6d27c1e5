#include "engine/report.h"

#include "model/format.h"

namespace engine {

std::string Report::text() const {
    std::string out;
    for (const auto& l : lines) out += l.text + "\n";
    return out;
}

std::string lineTitle(const model::TyLine& line) {
    return model::format("%3s кВ %s-%s",
                         {model::kVoltageText[model::shownUIndex(line.UIndex)], line.NameFrom, line.NameTo});
}

}  // namespace engine
