#pragma once
// The window's answers to the questions of the application layer: message boxes and
// dialogs over a parent window.
#include <QString>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/asker.h"

class QWidget;
class QFileDialog;

namespace ui {

using app::Answer;
using app::Asker;
using app::Box;
using app::Buttons;

QString qs(const std::string& utf8);
inline QString qs(const char* utf8) { return QString::fromUtf8(utf8); }
std::string us(const QString& s);
QString qs(const std::filesystem::path& p);
std::filesystem::path pathOf(const QString& s);

// The window's own questions, with the texts it builds as QString.
inline Answer ask(Asker& a, const QString& text, Box box, Buttons buttons, const QString& title = {}) {
    return a.ask(us(text), box, buttons, us(title));
}
inline void tell(Asker& a, const QString& text, Box box = Box::Custom) { a.tell(us(text), box); }

}  // namespace ui

namespace app {
class Session;
}

namespace ui {

// False, after saying so, when path was not read at start-up and must not be replaced.
bool mayWrite(const app::Session& s, const std::filesystem::path& path, Asker& asker);

class QtAsker : public Asker {
public:
    explicit QtAsker(QWidget* parent) : parent_(parent) {}
    Answer ask(const std::string& text, Box box, Buttons buttons, const std::string& title) override;
    std::optional<std::filesystem::path> chooseFolder(const std::string& caption,
                                                      const std::filesystem::path& start) override;
    std::optional<std::filesystem::path> chooseLineFile(const std::filesystem::path& start, bool mustExist) override;

    // The dialogs it shows, opening in `start` (the line folder; its nearest existing folder
    // when it is gone).
    static std::unique_ptr<QFileDialog> lineFileDialog(QWidget* parent, const std::filesystem::path& start,
                                                       bool mustExist);
    static std::unique_ptr<QFileDialog> folderDialog(QWidget* parent, const std::string& caption,
                                                     const std::filesystem::path& start);

private:
    QWidget* parent_;
};

}  // namespace ui
