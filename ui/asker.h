#pragma once
// Questions, messages and file choices the window asks of the user. The window uses message
// boxes and native dialogs; the tests answer from a script.
#include <QString>
#include <optional>

class QWidget;

namespace ui {

enum class Box { Custom, Confirmation, Error, Information };
enum class Answer { Yes, No, Cancel, Ok };
enum class Buttons { Ok, Yes, YesNo, YesCancel, YesNoCancel, OkCancel };

class Asker {
public:
    virtual ~Asker() = default;
    virtual Answer ask(const QString& text, Box box, Buttons buttons, const QString& title = {}) = 0;
    // A folder, or nothing when cancelled.
    virtual std::optional<QString> chooseFolder(const QString& caption, const QString& start) = 0;
    // A line file name for Open (existing) or for New / Save as (may be new).
    virtual std::optional<QString> chooseLineFile(const QString& start, bool mustExist) = 0;
    void tell(const QString& text, Box box = Box::Custom) { ask(text, box, Buttons::Ok); }
};

// Message boxes and native dialogs over a parent window.
class QtAsker : public Asker {
public:
    explicit QtAsker(QWidget* parent) : parent_(parent) {}
    Answer ask(const QString& text, Box box, Buttons buttons, const QString& title) override;
    std::optional<QString> chooseFolder(const QString& caption, const QString& start) override;
    std::optional<QString> chooseLineFile(const QString& start, bool mustExist) override;

private:
    QWidget* parent_;
};

}  // namespace ui
