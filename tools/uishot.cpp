// Renders a window of the program with the demo network into a PNG, without a display:
//   uishot OUT.png [PAGE | catalogue | equipment | about | help]
// PAGE is a page of the main window (3: after "Расчет пролета", 4: after "Расчет ВЛ").
#include <QApplication>
#include <QPixmap>
#include <QTabWidget>
#include <QTimer>
#include <cstring>
#include <filesystem>

#include "app/session.h"
#include "model/config.h"
#include "ui/about_box.h"
#include "ui/application.h"
#include "ui/catalog_window.h"
#include "ui/help_window.h"
#include "ui/ko_window.h"
#include "ui/main_window.h"

namespace {
bool save(QWidget& w, const char* out) {
    w.show();
    QApplication::processEvents();
    return w.grab().save(QString::fromLocal8Bit(out));
}
}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    ui::setUpApplication(qapp);
    if (argc < 2) return 2;
    const char* what = argc > 2 ? argv[2] : "0";
    const auto program = model::executableFolder().parent_path();  // tools/ lies in the build folder
    // A scratch data folder, so the real settings stay as they are.
    const auto data = std::filesystem::temp_directory_path() / "ksr_uishot";
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    for (int i = 0; model::kReferenceFiles[i]; ++i)
        std::filesystem::copy_file(program / model::kReferenceFiles[i], data / model::kReferenceFiles[i]);
    model::SaveConfig(data, model::Config{}, model::FolderFile{(program / "demo").string(), 0});
    app::Session session(program, data);
    ui::TForm1 w(session);
    if (!w.start()) return 1;
    w.resize(1400, 800);
    bool ok = false;
    if (std::strcmp(what, "catalogue") == 0) {
        w.catalogue()->resize(1000, 600);
        ok = save(*w.catalogue(), argv[1]);
    } else if (std::strcmp(what, "equipment") == 0) {
        ui::TFormSetKO ko(session, w.asker(), 1, {}, &w);
        ok = save(ko, argv[1]);
    } else if (std::strcmp(what, "about") == 0) {
        ui::TFormAbout about(&w);
        ok = save(about, argv[1]);
    } else if (std::strcmp(what, "help") == 0) {
        ok = save(*w.helpWindow(), argv[1]);
    } else {
        w.show();
        const int page = std::atoi(what);
        if (page == 3) w.spanCalculation();
        if (page == 4) w.lineCalculation();
        if (page >= 0 && page <= 2) w.pages()->setCurrentIndex(page);
        ok = save(w, argv[1]);
    }
    std::filesystem::remove_all(data);
    return ok ? 0 : 1;
}
