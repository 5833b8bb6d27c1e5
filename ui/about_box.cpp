/*
 * Builds the modal about window: an SVG emblem on top, a serif text box naming the calculation
 * program and its version, a sans-serif box with the rights and contact lines, and an OK button
 * that accepts the dialog. The local helper memo makes both text boxes the same way, as centred,
 * word-wrapped labels with a filled background, so the boxes differ only in text, font and colour.
 * The dialog's width is fixed from the layout's size hint once every widget has been added.
 */
#include "ui/about_box.h"
#include "model/version.h"

#include <QLabel>
#include <QPushButton>
#include <QSvgWidget>
#include <QVBoxLayout>

#include "ui/widgets.h"

namespace ui {

namespace {
// Who holds the rights and how to reach them: the second text box of the window.
const char* const kRightsHolder = "© 2026 Разработчики программы КСР. Все права защищены.";
const char* const kContact = "Вопросы и предложения: разработчикам КСР через систему задач проекта.";
// The look of the window's first text box: the colour of inactive window borders.
const QColor kInactiveBorder(0xD4, 0xD0, 0xC8);

// Returns a label owned by parent. The background colour is visible only because autofill is on
// and the palette's Window role is set. Text is forced to black so it stays readable on either
// background whatever the desktop theme is.
QLabel* memo(const QString& text, const QFont& font, const QColor& background, const char* name, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    l->setFont(font);
    l->setMargin(8);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(p);
    return l;
}
}  // namespace

TFormAbout::TFormAbout(QWidget* parent) : QDialog(parent) {
    setObjectName("TFormAbout");
    setWindowTitle(QStringLiteral("О программе"));
    makeDialog(this);
    auto* lay = new QVBoxLayout(this);
    // The emblem is drawn as SVG and stretched over its place: sharp at any scaling.
    auto* emblem = new QSvgWidget(QStringLiteral(":/emblem.svg"), this);
    emblem->setObjectName("Image1");
    emblem->setFixedSize(320, 160);
    QFont f1(QStringLiteral("Times New Roman"));
    f1.setStyleHint(QFont::Serif);
    f1.setBold(true);
    f1.setItalic(true);
    f1.setPointSize(13);
    // The version comes from model::kVersion when the window is built and is not part of the
    // literal text.
    auto* memo1 = memo(QStringLiteral("Программа расчета \nдопустимых токовых нагрузок\nи механических параметров \n"
                                      "режима работы ВЛ\n\nКСР  (версия ") +
                           QString::fromUtf8(model::kVersion) + QStringLiteral(")"),
                       f1, kInactiveBorder, "Memo1", this);
    QFont f2(QStringLiteral("Tahoma"));
    f2.setStyleHint(QFont::SansSerif);
    f2.setItalic(true);
    // This background is read from the dialog's own tooltip colour, so it follows the current
    // palette, while the first box keeps a fixed colour.
    auto* memo2 = memo(QString::fromUtf8(kRightsHolder) + "\n" + QString::fromUtf8(kContact), f2,
                       palette().color(QPalette::ToolTipBase), "Memo2", this);
    // Making the text selectable lets the user copy the contact lines.
    memo2->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* ok = new QPushButton(QStringLiteral("Ок"), this);
    ok->setObjectName("SpeedButton1");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    lay->addWidget(emblem, 0, Qt::AlignHCenter);
    lay->addWidget(memo1);
    lay->addWidget(memo2);
    lay->addWidget(ok, 0, Qt::AlignCenter);
    // This must come after all four widgets are in the layout, or sizeHint would leave some of
    // them out. Only the width is fixed; the height can still change.
    setFixedWidth(sizeHint().width());
}

}  // namespace ui
