// ksrcalc: the window program.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <iostream>

#include "app/session.h"
#include "model/config.h"
#include "ui/application.h"
#include "ui/main_window.h"
#include "ui/qt_asker.h"

namespace {

// An error that escapes a command is shown and ends that command; the program goes on.
class KsrApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* e) override {
        try {
            return QApplication::notify(receiver, e);
        } catch (const std::exception& ex) {
            QMessageBox::critical(activeWindow(), QString::fromUtf8(ui::kProgramTitle), QString::fromUtf8(ex.what()));
        }
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    KsrApplication qapp(argc, argv);
    ui::setUpApplication(qapp);
    const auto program = model::programFolder();
    app::Session session(program, model::resolveDataFolder(program));
    ui::TForm1 w(session);
    // A line file named on the command line (a file manager's double click) is opened.
    const QStringList args = QCoreApplication::arguments();
    const std::filesystem::path file =
        args.size() > 1 ? std::filesystem::absolute(ui::pathOf(args.at(1))) : std::filesystem::path();
    try {
        if (!w.start(file)) return 0;
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QString::fromUtf8(ui::kProgramTitle), QString::fromUtf8(e.what()));
        return 1;
    }
    w.show();
    // KSR_QUIT_AFTER_START: the smoke test of an installed program lets it start and open its
    // line file, reads which one on stdout, and ends it without the exit question and saves.
    if (qEnvironmentVariableIsSet("KSR_QUIT_AFTER_START")) {
        std::cout << session.openFile().string() << std::endl;
        QTimer::singleShot(0, &qapp, [] { QCoreApplication::exit(0); });
    }
    return qapp.exec();
}
