#pragma once
// What a command of the application layer says to the user and asks of them, the same for
// every command: its messages in the order the window shows them, and Yes/No questions.
#include <functional>
#include <string>
#include <vector>

namespace app {

// Custom, Confirmation, Error: the box a message is shown in. Notice: said after a result
// that was made (the command succeeded).
enum class MessageKind { Custom, Confirmation, Error, Notice };
struct Message {
    std::string text;
    MessageKind kind = MessageKind::Custom;
    // Every line of a message whose text a box shortens (the problems of a refused
    // calculation); the batch tool prints these instead of the text.
    std::vector<std::string> details{};
    bool operator==(const Message&) const = default;
};
using Messages = std::vector<Message>;

// An error box of one text.
inline Message errorMessage(std::string text) { return {std::move(text), MessageKind::Error}; }
// Asked with Yes/No; true means Yes.
using Question = std::function<bool(const std::string& text)>;

}  // namespace app
