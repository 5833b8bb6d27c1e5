#pragma once
// A drawing of a span that names the quantities of the geometry fields beside it: the
// tower base elevations, the suspension heights and the span length.
#include <QWidget>

namespace ui {

class SpanSketch : public QWidget {
    Q_OBJECT
public:
    explicit SpanSketch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {340, 150}; }

protected:
    void paintEvent(QPaintEvent* e) override;
};

}  // namespace ui
