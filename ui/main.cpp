// ksrcalc: the window program.
#include <QApplication>
#include <QMessageBox>

#include "model/config.h"
#include "ui/app.h"
#include "ui/main_window.h"

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("КСР 1.9.3"));
    const auto program = model::executableFolder();
    ui::App app(program, model::resolveDataFolder(program));
    ui::TForm1 w(app);
    try {
        if (!w.start()) return 0;
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("КСР 1.9.3"), QString::fromUtf8(e.what()));
        return 1;
    }
    w.show();
    return qapp.exec();
}
