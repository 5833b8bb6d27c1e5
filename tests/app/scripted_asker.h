/*
 * Stands in for the user's dialogs in command tests by returning queued answers and paths, front
 * first. It records each question text and its buttons for later checks. Tests fill `answers`,
 * `folders` and `files` before calling a command. Once a queue is empty, a question answers Ok and
 * a path choice returns no path.
 */
#pragma once
// Answers from a script and records every question; for the tests of the commands.
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/asker.h"

namespace testutil {

class ScriptedAsker : public app::Asker {
public:
    std::deque<app::Answer> answers;
    std::deque<std::optional<std::filesystem::path>> folders, files;
    std::vector<std::string> asked;
    // Parallel to `asked`: entry k holds the buttons of question k.
    std::vector<app::Buttons> buttons;  // of each question asked
    // The box kind and the last string are ignored; only the text and the buttons are recorded.
    app::Answer ask(const std::string& text, app::Box, app::Buttons b, const std::string&) override {
        asked.push_back(text);
        buttons.push_back(b);
        if (answers.empty()) return app::Answer::Ok;
        const app::Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<std::filesystem::path> chooseFolder(const std::string&, const std::filesystem::path&) override {
        return take(folders);
    }
    std::optional<std::filesystem::path> chooseLineFile(const std::filesystem::path&, bool) override {
        return take(files);
    }

private:
    // Shared by both path choices, so `folders` and `files` drain independently of each other.
    static std::optional<std::filesystem::path> take(std::deque<std::optional<std::filesystem::path>>& q) {
        if (q.empty()) return std::nullopt;
        auto f = q.front();
        q.pop_front();
        return f;
    }
};

}  // namespace testutil
