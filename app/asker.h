#pragma once
// Questions, messages and file choices a command asks of the user. The window answers with
// message boxes and dialogs, the batch tool from its options, the tests from a script.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/messages.h"

namespace app {

enum class Box { Custom, Confirmation, Error, Information, Warning };
enum class Answer { Yes, No, Cancel, Ok };
// YesNoDefaultNo: for what cannot be taken back (deleting a file), Enter answers No.
enum class Buttons { Ok, Yes, YesNo, YesCancel, YesNoCancel, OkCancel, YesNoDefaultNo };

class Asker {
public:
    virtual ~Asker() = default;
    virtual Answer ask(const std::string& text, Box box, Buttons buttons, const std::string& title = {}) = 0;
    // A folder, or nothing when cancelled.
    virtual std::optional<std::filesystem::path> chooseFolder(const std::string& caption,
                                                              const std::filesystem::path& start) = 0;
    // A line file for Open (mustExist) or for New / Save as; nothing when cancelled.
    virtual std::optional<std::filesystem::path> chooseLineFile(const std::filesystem::path& start, bool mustExist) = 0;
    void tell(const std::string& text, Box box = Box::Custom) { ask(text, box, Buttons::Ok); }
    // A command's messages, in order, each in the box its kind says.
    void tell(const Messages& messages) {
        for (const auto& m : messages)
            ask(m.text, boxOf(m.kind), Buttons::Yes, m.kind == MessageKind::Error ? "Ошибка" : "");
    }
    static Box boxOf(MessageKind k) {
        return k == MessageKind::Confirmation ? Box::Confirmation : k == MessageKind::Error ? Box::Error : Box::Custom;
    }
};

// The batch tool's answers: every question gets the same answer, nothing is chosen, and
// messages are kept for the caller to print.
class FixedAsker : public Asker {
public:
    explicit FixedAsker(Answer answer) : answer_(answer) {}
    Answer ask(const std::string& text, Box, Buttons buttons, const std::string&) override {
        asked.push_back(text);
        return buttons == Buttons::Ok ? Answer::Ok : answer_;
    }
    std::optional<std::filesystem::path> chooseFolder(const std::string&, const std::filesystem::path&) override {
        return std::nullopt;
    }
    std::optional<std::filesystem::path> chooseLineFile(const std::filesystem::path&, bool) override {
        return std::nullopt;
    }
    std::vector<std::string> asked;

private:
    Answer answer_;
};

}  // namespace app
