#pragma once
// What the batch tool says on stderr besides its output, as the window says it: a message a
// command went on after (the window shows it in a box and goes on) and every question the
// tool answered for the user are "note: …" lines; a command that stops says why on its
// last line.
#include <ostream>
#include <string>
#include <vector>

#include "app/asker.h"
#include "app/flows.h"

namespace cli {

void printNote(const std::string& text, std::ostream& err);
// The questions answered, each with its answer.
void printAnswered(const std::vector<std::string>& questions, std::ostream& err);
// After a command that succeeded: notices (said after a report) as they are, every other
// message as a note.
void printOutcome(const std::vector<app::Message>& msgs, std::ostream& err);
// After a command that stopped: the errors and the last message (why it stopped) as they
// are, the messages it went on after before them as notes.
void printStop(const std::vector<app::Message>& msgs, std::ostream& err);

}  // namespace cli
