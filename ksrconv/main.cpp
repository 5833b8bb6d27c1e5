// ksrconv: converts line files and the conductor catalogue of release 1.9.
#include <QApplication>

#include "ksrconv/convert_window.h"

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Конвертер файлов программы КСР"));
    ksrconv::DialogChooser chooser;
    ksrconv::TFormConv w(chooser);
    w.show();
    return qapp.exec();
}
