// Renders the main window with the demo network into a PNG, without a display:
//   uishot OUT.png [PAGE | ru]
// PAGE 1 and 2 show the span pages (page 2 with a calculation series), 3 and 4 calculate the
// span and the line first; "ru" renders the window "Расчет начальных условий" of span 2.
#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPixmap>
#include <QSpinBox>
#include <QTabWidget>
#include <filesystem>
#include <string>

#include "app/session.h"
#include "model/config.h"
#include "ui/initial_conditions_window.h"
#include "ui/initial_data_page.h"
#include "ui/main_window.h"
#include "ui/span_page.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    // Dates and times as a Russian user's system shows them.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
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
    QWidget* shot = &w;
    const std::string what = argc > 2 ? argv[2] : "";
    auto* spans = w.findChild<ui::SpanPage*>("TSVnUsl");
    if (what == "ru") {
        spans->selectSpan(2);  // a span with two measurements
        auto& ru = spans->initialConditions();
        ru.show();
        shot = &ru;
    } else if (!what.empty()) {
        const int page = std::atoi(argv[2]);
        if (page == 1 || page == 2) w.pages()->setCurrentIndex(page);
        if (page == 1) spans->selectSpan(11);  // a span with two crossings
        if (page == 2) {
            auto* p = w.findChild<ui::InitialDataPage*>("TabSheetSP");
            const int counts[] = {3, 2, 3};
            const char* steps[] = {"10", "2", "100"};
            for (int i = 0; i < 3; ++i) {
                p->findChild<QSpinBox*>(QStringLiteral("SpinEdit%1").arg(i + 1))->setValue(counts[i]);
                p->findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(i + 1))->setText(steps[i]);
            }
            p->runSeries();
        }
        if (page == 3) w.spanCalculation();
        if (page == 4) w.lineCalculation();
    }
    QApplication::processEvents();
    const bool ok = shot->grab().save(QString::fromLocal8Bit(argv[1]));
    std::filesystem::remove_all(data);
    return ok ? 0 : 1;
}
