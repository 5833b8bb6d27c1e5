#pragma once
// Page 2 "Исходные данные": the design conditions and the calculation series.
#include <QWidget>

namespace ui {

class InitialDataPage : public QWidget {
    Q_OBJECT
public:
    explicit InitialDataPage(QWidget* parent = nullptr);
};

}  // namespace ui
