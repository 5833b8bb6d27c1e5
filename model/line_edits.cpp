#include "model/line_edits.h"

#include <stdexcept>
#include <utility>

#include "model/numbers.h"
#include "model/text.h"

namespace model {

void setLineText(TyLine& line, LineText which, const std::string& text) {
    (which == LineText::NameFrom ? line.NameFrom : line.NameTo) = fitText(text, kNameLen);
}

int setLineNo(TyLine& line, const std::string& text) {
    // The value is stored even when parsing fails, so the line keeps the partial number; the
    // caller acts on the returned position.
    auto p = StrToIntChecked(text);
    line.LineNo = p.value;
    return p.errorPos;
}

void setVoltage(TyLine& line, int uIndex) {
    if (uIndex < 0 || uIndex > 7)
        throw std::out_of_range("voltage index " + std::to_string(uIndex) + " is outside 0..7");
    line.UIndex = static_cast<std::uint8_t>(uIndex);
}

void moveLine(LineSet& set, int k, bool up) {
    const int other = up ? k - 1 : k + 1;
    if (k < 1 || k > set.LineCount || other < 1 || other > set.LineCount) return;
    std::swap(set.Lines[std::size_t(k)], set.Lines[std::size_t(other)]);
    set.CurLine = other;
}

void copyTerminalEquipment(LineSet& set, int from, int to) {
    // Copying a line onto itself is skipped.
    if (from < 1 || from > set.LineCount || to < 1 || to > set.LineCount || from == to) return;
    copyTerminalEquipment(set.line(from), set.line(to));
}

// The names, number, voltage and spans of t are not touched.
void copyTerminalEquipment(const TyLine& s, TyLine& t) {
    t.CableDDTN = s.CableDDTN;
    t.CableADTN = s.CableADTN;
    t.Bus1 = s.Bus1;
    t.Bus2 = s.Bus2;
    t.Bus3 = s.Bus3;
    t.Bus4 = s.Bus4;
    t.CountWireInBus1 = s.CountWireInBus1;
    t.CountWireInBus2 = s.CountWireInBus2;
    t.CountWireInBus3 = s.CountWireInBus3;
    t.CountWireInBus4 = s.CountWireInBus4;
    t.Switch1 = s.Switch1;
    t.Switch2 = s.Switch2;
    t.Disconnector1 = s.Disconnector1;
    t.Disconnector2 = s.Disconnector2;
    t.Minelayer1 = s.Minelayer1;
    t.Minelayer2 = s.Minelayer2;
    t.Transformer1 = s.Transformer1;
    t.Transformer2 = s.Transformer2;
}

void normalizeVoltage(TyLine& line) {
    // Any index above 7 becomes 7; lower ones are kept.
    if (line.UIndex > 7) line.UIndex = 7;
}

}  // namespace model
