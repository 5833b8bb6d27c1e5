#pragma once
// The user guide: a Russian HTML page shipped inside the program, shown on F1.
#include <QDialog>

class QTextBrowser;

namespace ui {

class HelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);
    QTextBrowser* browser() const { return browser_; }

private:
    QTextBrowser* browser_ = nullptr;
};

}  // namespace ui
