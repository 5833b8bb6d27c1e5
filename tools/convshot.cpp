// Renders the converter's window after converting a small folder into a PNG, without a
// display:  convshot OUT.png
#include <unistd.h>
#include <QApplication>
#include <filesystem>
#include <fstream>
#include <string>

#include "ksrconv/convert_window.h"
#include "model/line_file.h"

namespace {
// A release 1.9 file of one line of one span with only its names set.
void writeOldFile(const std::filesystem::path& p) {
    std::vector<char> b(4 + 965965, 0);
    b[0] = 1;
    const std::string from = "\xcf\xd1 \xd1\xe5\xe2\xe5\xf0\xed\xe0\xff";  // "ПС Северная" in CP1251
    b[4] = char(from.size());
    std::copy(from.begin(), from.end(), b.begin() + 5);
    b[4 + 73] = 1;  // SpanCount
    std::ofstream(p, std::ios::binary).write(b.data(), std::streamsize(b.size()));
}
class NoChooser : public ksrconv::Chooser {
    std::optional<QString> chooseFolder(QWidget*, const QString&, const QString&) override { return {}; }
    std::optional<QString> chooseCatalogue(QWidget*, const QString&) override { return {}; }
};
}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    if (argc < 2) return 2;
    const auto dir =
        std::filesystem::temp_directory_path() / ("ksr_convshot_" + std::to_string(::getpid())) / "Сеть 2009";
    std::filesystem::create_directories(dir);
    writeOldFile(dir / "ВЛ 110 кВ Северная - Заречная.ksr");
    writeOldFile(dir / "ВЛ 35 кВ Озерная.ksr");
    model::LineSet current;
    current.Now = [] { return 45000.0; };
    model::AddLine(current);
    model::WriteLineFile(dir / "Сеть 2024.ksr", current);

    NoChooser chooser;
    ksrconv::TFormConv w(chooser);
    w.show();
    w.convertFolder(QString::fromStdString(dir.string()));
    while (w.busy()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QApplication::processEvents();
    const bool ok = w.grab().save(QString::fromLocal8Bit(argv[1]));
    std::filesystem::remove_all(dir.parent_path());
    return ok ? 0 : 1;
}
