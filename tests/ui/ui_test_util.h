#pragma once
// What the window tests share: a scripted Asker, scratch folders and a window started on a
// copy of the demo network.
#include <unistd.h>
#include <QStringList>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/session.h"
#include "built_files.h"
#include "test_util.h"
#include "ui/main_window.h"
#include "ui/qt_asker.h"

namespace uitest {

namespace fs = std::filesystem;
using ui::Answer;

// A question as the window put it.
struct Question {
    QString text;
    ui::Box box;
    ui::Buttons buttons;
    QString title;
};

// Answers from a script (then the fallback, Ok) and records every question and where each
// dialog was asked to start.
class ScriptedAsker : public ui::Asker {
public:
    std::deque<Answer> answers;
    Answer fallback = Answer::Ok;  // when the script has run out
    std::deque<std::optional<fs::path>> folders, files;
    QStringList asked;          // the texts
    QList<Question> questions;  // and all of each question
    std::vector<fs::path> starts;
    ScriptedAsker() = default;
    explicit ScriptedAsker(Answer otherwise) : fallback(otherwise) {}
    Answer ask(const std::string& text, ui::Box box, ui::Buttons buttons, const std::string& title) override {
        asked << ui::qs(text);
        questions.append({ui::qs(text), box, buttons, ui::qs(title)});
        if (answers.empty()) return fallback;
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<fs::path> chooseFolder(const std::string&, const fs::path& start) override {
        starts.push_back(start);
        if (folders.empty()) return std::nullopt;
        auto f = folders.front();
        folders.pop_front();
        return f;
    }
    std::optional<fs::path> chooseLineFile(const fs::path& start, bool) override {
        starts.push_back(start);
        if (files.empty()) return std::nullopt;
        auto f = files.front();
        files.pop_front();
        return f;
    }
};

using testutil::demoFile;
using testutil::seedDataFolder;
using testutil::TempDir;

// The named child, or an exception naming it: a test fails where a control is missing
// rather than crashing on a null pointer.
template <class T>
T* child(const QObject* parent, const char* name) {
    T* c = parent->findChild<T*>(name);
    if (!c) throw std::runtime_error(std::string("no control ") + name);
    return c;
}

// A window started on a folder holding a copy of the demo network as "demo.ksr"; the
// program folder (templates, the help) is the data folder unless given.
struct DemoWindow {
    TempDir data, lines;
    ScriptedAsker asker;
    std::unique_ptr<app::Session> app;
    std::unique_ptr<ui::TForm1> w;
    explicit DemoWindow(const std::optional<fs::path>& programFolder = std::nullopt) {
        fs::copy_file(demoFile(), lines.path / "demo.ksr");
        seedDataFolder(data.path, lines.path);
        app = std::make_unique<app::Session>(programFolder.value_or(data.path), data.path);
        w = std::make_unique<ui::TForm1>(*app, &asker);
    }
    fs::path demo() const { return lines.path / "demo.ksr"; }
};

}  // namespace uitest
