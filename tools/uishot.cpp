// Renders the main window with the demo network into a PNG, without a display:
//   uishot OUT.png [PAGE [SPAN]]
// PAGE 3 the span report of SPAN (default 1), 3v its span view; 4 the line report, 4g the
// line's plots.
#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTabWidget>
#include <filesystem>

#include "app/session.h"
#include "model/config.h"
#include "ui/line_calc_page.h"
#include "ui/main_window.h"
#include "ui/span_calc_page.h"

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
        const std::string page = argv[2];
        if (page[0] == '3') {
            const int span = argc > 3 ? std::atoi(argv[3]) : 1;
            if (span >= 1 && span <= session.set.line(session.set.CurLine).SpanCount)
                session.set.CurSpan[session.set.CurLine] = span;
            w.spanCalculation();
            if (page == "3v") w.spanCalcPage()->subPages()->setCurrentIndex(1);
        }
        if (page[0] == '4') {
            w.lineCalculation();
            if (page == "4g") {
                w.lineCalcPage()->subPages()->setCurrentIndex(1);
                // The currents are computed once the plots are shown.
                QElapsedTimer t;
                t.start();
                while (w.lineCalcPage()->pendingCurves() && t.elapsed() < 60000) QApplication::processEvents();
            }
        }
    }
    QApplication::processEvents();
    const bool ok = w.grab().save(QString::fromLocal8Bit(argv[1]));
    std::filesystem::remove_all(data);
    return ok ? 0 : 1;
}
