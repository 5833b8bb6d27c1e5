#pragma once
// What the window tests share: a scripted Asker, scratch folders and a window started on a
// copy of the demo network.
#include <unistd.h>
#include <QStringList>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/session.h"
#include "model/config.h"
#include "test_util.h"
#include "ui/main_window.h"
#include "ui/qt_asker.h"

namespace uitest {

namespace fs = std::filesystem;
using ui::Answer;

// Answers from a script (then the fallback, Ok) and records every question and where each
// dialog was asked to start.
class ScriptedAsker : public ui::Asker {
public:
    std::deque<Answer> answers;
    Answer fallback = Answer::Ok;  // when the script has run out
    std::deque<std::optional<fs::path>> folders, files;
    QStringList asked;
    std::vector<fs::path> starts;
    Answer ask(const std::string& text, ui::Box, ui::Buttons, const std::string&) override {
        asked << ui::qs(text);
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

using testutil::TempDir;

// A data folder with the shipped catalogues and LODL.txt naming lineFolder.
inline void seed(const fs::path& data, const fs::path& lineFolder, int index = 0) {
    for (const char* f : {"glld.cat", "hdg7.cat", "hdg6.cat", "концевое оборудование.cat"})
        fs::copy_file(fs::path(KSR_BUILD_DIR) / f, data / f);
    model::SaveConfig(data, model::Config{}, model::FolderFile{lineFolder.string(), index});
}

inline fs::path demoFile() { return fs::path(KSR_BUILD_DIR) / "demo" / "ВЛ 110 кВ Северная - Заречная.ksr"; }

// A window started on a folder holding a copy of the demo network as "demo.ksr".
struct DemoWindow {
    TempDir data, lines;
    ScriptedAsker asker;
    std::unique_ptr<app::Session> app;
    std::unique_ptr<ui::TForm1> w;
    DemoWindow() {
        fs::copy_file(demoFile(), lines.path / "demo.ksr");
        seed(data.path, lines.path);
        app = std::make_unique<app::Session>(data.path, data.path);
        w = std::make_unique<ui::TForm1>(*app, &asker);
    }
    fs::path demo() const { return lines.path / "demo.ksr"; }
};

}  // namespace uitest
