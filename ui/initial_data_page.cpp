#include "ui/initial_data_page.h"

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

InitialDataPage::InitialDataPage(QWidget* parent) : QWidget(parent) {
    setObjectName("TabSheetSP");
    comingLater(this, QStringLiteral("Исходные данные пролетов появятся в следующей версии программы."));
}

}  // namespace ui
