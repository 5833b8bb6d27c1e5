#pragma once
#include <QDialog>

namespace ui {

// "О программе": what the program is and its version.
class TFormAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFormAbout(QWidget* parent = nullptr);
};

}  // namespace ui
