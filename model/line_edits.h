#pragma once
// The edits the line list makes to a line: one function per kind of edit, shared by the
// window, the batch tool and the tests.
#include <string>

#include "model/line_set.h"

namespace model {

enum class LineText { NameFrom, NameTo };
// Stores the text cut to 25 characters; throws TextError for a character CP1251 lacks.
void setLineText(TyLine& line, LineText which, const std::string& text);
// Stores the parsed number (the partial value on error); returns the error position, 0 = ok.
int setLineNo(TyLine& line, const std::string& text);
void setVoltage(TyLine& line, int uIndex);
// Moves line k one place up (towards 1) or down; the current line follows it.
void moveLine(LineSet& set, int k, bool up);
// Copies the terminal equipment, buses, wire counts and cable values of line from to line to.
void copyTerminalEquipment(LineSet& set, int from, int to);
void copyTerminalEquipment(const TyLine& from, TyLine& to);
// Sets shown voltage indexes above 7 to 7, as the list shows them.
void normalizeVoltage(TyLine& line);

}  // namespace model
