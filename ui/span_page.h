#pragma once
// Page 1 "Параметры пролетов": the spans of the current line.
#include <QWidget>

namespace ui {

class SpanPage : public QWidget {
    Q_OBJECT
public:
    explicit SpanPage(QWidget* parent = nullptr);
};

}  // namespace ui
