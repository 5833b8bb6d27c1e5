/*
 * Formats the batch tool's stderr messages: notes carry a "note: " prefix, and the stop and
 * outcome printers decide which messages become notes.
 */
#include "cli/notes.h"

#include "model/text.h"

namespace cli {

void printNote(const std::string& text, std::ostream& err) { err << "note: " << text << "\n"; }

void printAnswered(const std::vector<std::string>& questions, std::ostream& err) {
    for (const auto& q : questions) printNote(model::trimmed(q) + " — да", err);
}

void printOutcome(const std::vector<app::Message>& msgs, std::ostream& err) {
    for (const auto& m : msgs) {
        if (m.kind == app::MessageKind::Notice)
            err << m.text << "\n";
        else
            printNote(m.text, err);
    }
}

// Every message before the last that is not an Error becomes a note; errors and the last message
// are printed as they are, with their details lines in place of the text when there are any.
void printStop(const std::vector<app::Message>& msgs, std::ostream& err) {
    for (std::size_t i = 0; i < msgs.size(); ++i) {
        if (i + 1 < msgs.size() && msgs[i].kind != app::MessageKind::Error)
            printNote(msgs[i].text, err);
        else if (!msgs[i].details.empty())
            for (const auto& line : msgs[i].details) err << line << "\n";
        else
            err << msgs[i].text << "\n";
    }
}

}  // namespace cli
