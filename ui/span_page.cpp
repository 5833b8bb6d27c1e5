#include "ui/span_page.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ui {

namespace {
QLabel* comingLater(QWidget* page, const QString& text) {
    auto* l = new QVBoxLayout(page);
    auto* label = new QLabel(text, page);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    l->addWidget(label);
    return label;
}
}  // namespace

SpanPage::SpanPage(QWidget* parent) : QWidget(parent) {
    setObjectName("TSVnUsl");
    comingLater(this, QStringLiteral("Параметры пролетов текущей линии появятся в следующей версии программы."));
}

}  // namespace ui
