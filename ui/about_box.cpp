#include "ui/about_box.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

TFormAbout::TFormAbout(QWidget* parent) : QDialog(parent) {
    setObjectName("TFormAbout");
    setWindowTitle(QStringLiteral("О программе"));
    auto* lay = new QVBoxLayout(this);
    auto* emblem = new QLabel(QStringLiteral("⚡ КСР"), this);
    emblem->setObjectName("Image1");
    emblem->setAlignment(Qt::AlignCenter);
    QFont ef = emblem->font();
    ef.setPointSize(ef.pointSize() * 3);
    ef.setBold(true);
    emblem->setFont(ef);
    auto* memo1 =
        new QLabel(QStringLiteral("Программа расчета \nдопустимых токовых нагрузок\nи механических параметров \n"
                                  "режима работы ВЛ\n\nКСР  (версия 1.9.3)"),
                   this);
    memo1->setObjectName("Memo1");
    memo1->setAlignment(Qt::AlignCenter);
    QFont f("Times New Roman");
    f.setBold(true);
    f.setItalic(true);
    f.setPointSize(12);
    memo1->setFont(f);
    auto* memo2 = new QLabel(QStringLiteral("Расчёт допустимых токов и режимов воздушных линий 6–750 кВ"), this);
    memo2->setObjectName("Memo2");
    memo2->setAlignment(Qt::AlignCenter);
    QFont f2("Tahoma");
    f2.setItalic(true);
    memo2->setFont(f2);
    auto* ok = new QPushButton(QStringLiteral("Ок"), this);
    ok->setObjectName("SpeedButton1");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    lay->addWidget(emblem);
    lay->addWidget(memo1);
    lay->addWidget(memo2);
    lay->addWidget(ok, 0, Qt::AlignCenter);
}

}  // namespace ui
