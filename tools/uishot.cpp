// Renders the main window with the demo network into a PNG, without a display:
//   uishot OUT.png [PAGE]
#include <QApplication>
#include <QPixmap>
#include <QTabWidget>
#include <filesystem>

#include "app/session.h"
#include "model/config.h"
#include "ui/main_window.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    if (argc < 2) return 2;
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
    w.show();
    if (argc > 2) {
        const int page = std::atoi(argv[2]);
        if (page == 3) w.spanCalculation();
        if (page == 4) w.lineCalculation();
    }
    QApplication::processEvents();
    const bool ok = w.grab().save(QString::fromLocal8Bit(argv[1]));
    std::filesystem::remove_all(data);
    return ok ? 0 : 1;
}
