// The converter's window: its defaults, and that its choices reach the conversion.
#include <unistd.h>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "ksrconv/convert_window.h"
#include "model/files.h"
#include "model/line_file.h"
#include "release19_writer.h"
#include "test_util.h"

namespace fs = std::filesystem;
using ksrconv::TFormConv;

namespace {
// Drives the converter window TFormConv with a scripted chooser and checks its captions, default
// choices and centring. It also checks that the chosen flavour and naming reach the files it
// converts, and how it reports success, skips and failures. ScriptChooser returns preset answers
// in place of dialogs; an empty optional acts as a cancelled choice and leaves the window idle.
// Folder conversions are awaited through the conversionFinished signal with a 20-second limit. The
// catalogue result, by contrast, is checked right after the click. Files are built with the
// release19 writer through writeOld and read back with the model readers.
class ScriptChooser : public ksrconv::Chooser {
public:
    std::optional<QString> folder, catalogue;
    QString caption;
    std::optional<QString> chooseFolder(QWidget*, const QString& c, const QString&) override {
        caption = c;
        return folder;
    }
    std::optional<QString> chooseCatalogue(QWidget*, const QString&) override { return catalogue; }
};

using testutil::TempDir;

// Writes a one-line old file whose line has the given SpanCount and whose single span slot has the
// given clearness, with all other fields left at their defaults.
void writeOld(const fs::path& p, std::int32_t spanCount, std::int32_t clearness) {
    release19::Line line;
    line.l.SpanCount = spanCount;
    line.spanSlots.resize(1);
    line.spanSlots[0].clearness = clearness;
    const auto b = release19::lineFile({line});
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

template <class T>
T* child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(name);
    // qFatal stops the test run at once, so a renamed control is reported by name instead of
    // crashing on a null pointer.
    if (!c) qFatal("no control %s", name);
    return c;
}
}  // namespace

class ConvertWindowTest : public QObject {
    Q_OBJECT
private slots:
    void captionsAndDefaults() {
        ScriptChooser chooser;
        TFormConv w(chooser);
        QCOMPARE(w.windowTitle(), QStringLiteral("Конвертер файлов программы КСР"));
        QCOMPARE(child<QPushButton>(w, "Button1")->text(), QStringLiteral("Выбрать папку  с линиями"));
        QCOMPARE(child<QPushButton>(w, "Button2")->text(), QStringLiteral("Конвертировать каталог проводов"));
        QCOMPARE(child<QLabel>(w, "Label1")->text(), QStringLiteral("Файлы KSR из версии 1.9 в "));
        QVERIFY(!child<QRadioButton>(w, "RadioButton1")->isChecked());
        QVERIFY(child<QRadioButton>(w, "RadioButton2")->isChecked());
        QCOMPARE(child<QRadioButton>(w, "RadioButton3")->text(),
                 QStringLiteral("Дописывать в названии файла <_new> после конвертации"));
        QVERIFY(!child<QRadioButton>(w, "RadioButton3")->isChecked());
        // RadioButton2 (release 1.9.3) and RadioButton4 (in place) start checked, matching
        // options(): flavour 1.9.3, no "_new" suffix, and a backup copy.
        QVERIFY(child<QRadioButton>(w, "RadioButton4")->isChecked());
        QVERIFY(child<QLabel>(w, "Label2")->isHidden());
        QCOMPARE(w.options().flavour, convert::Flavour::Release193);
        QVERIFY(!w.options().suffixNew);
        QVERIFY(w.options().backup);
        // It opens in the middle of the screen.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QPoint centre = w.screen()->availableGeometry().center();
        // The frame centre must lie within 2 pixels, in Manhattan distance, of the centre of the
        // screen's available area.
        QVERIFY2((w.frameGeometry().center() - centre).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("%1,%2").arg(w.frameGeometry().center().x()).arg(centre.x())));
    }

    void cancelledChoiceDoesNothing() {
        ScriptChooser chooser;
        TFormConv w(chooser);
        // Both choosers return nothing here, so neither click may start work, show Label2 or leave
        // a result.
        QTest::mouseClick(child<QPushButton>(w, "Button1"), Qt::LeftButton);
        QCOMPARE(chooser.caption, QStringLiteral("Выберите папку с линиями"));
        QTest::mouseClick(child<QPushButton>(w, "Button2"), Qt::LeftButton);
        QVERIFY(!w.busy());
        QVERIFY(child<QLabel>(w, "Label2")->isHidden());
        QVERIFY(w.results().isEmpty());
    }

    void chosenFlavourAndNamingReachTheFiles() {
        TempDir dir;
        writeOld(dir.path / "a.ksr", 1, 3);
        const auto before = model::readWholeFile(dir.path / "a.ksr");
        ScriptChooser chooser;
        chooser.folder = QString::fromStdString(dir.path.string());
        TFormConv w(chooser);
        // RadioButton1 selects release 1.9.2 and RadioButton3 the "_new" suffix, as shown by the
        // output name and the clearness that stays 3.
        child<QRadioButton>(w, "RadioButton1")->click();
        child<QRadioButton>(w, "RadioButton3")->click();
        QSignalSpy finished(&w, &TFormConv::conversionFinished);
        QTest::mouseClick(child<QPushButton>(w, "Button1"), Qt::LeftButton);
        // Conversion finishes asynchronously; waiting for the signal keeps the checks from running
        // before it ends.
        QVERIFY(finished.wait(20000));
        QCOMPARE(child<QLabel>(w, "Label2")->text(), QStringLiteral("файлы успешно конвертированы"));
        QVERIFY(!child<QLabel>(w, "Label2")->isHidden());
        QCOMPARE(w.results(), QStringLiteral("a.ksr: конвертирован в a_new.ksr, линий: 1"));
        QVERIFY(model::readWholeFile(dir.path / "a.ksr") == before);
        QVERIFY(!fs::exists(dir.path / "a.ksr.bak"));  // "_new" leaves the original where it was
        QCOMPARE(model::ReadLineFile(dir.path / "a_new.ksr")[1].Spans[1].Tzv, 3);  // 1.9.2 keeps it
    }

    void aFailedFileIsNotReportedAsSuccess() {
        TempDir dir;
        // A SpanCount of 300 makes bad.ksr fail while good.ksr still converts in the same run.
        writeOld(dir.path / "bad.ksr", 300, 1);
        writeOld(dir.path / "good.ksr", 1, 3);
        ScriptChooser chooser;
        chooser.folder = QString::fromStdString(dir.path.string());
        TFormConv w(chooser);
        QSignalSpy finished(&w, &TFormConv::conversionFinished);
        QTest::mouseClick(child<QPushButton>(w, "Button1"), Qt::LeftButton);
        QVERIFY(finished.wait(20000));
        QCOMPARE(child<QLabel>(w, "Label2")->text(),
                 QStringLiteral("конвертировано файлов: 1, пропущено: 0, с ошибкой: 1"));
        QVERIFY(w.results().startsWith(
            QStringLiteral("bad.ksr: не конвертирован: ошибка: line 1: offset 73: SpanCount 300")));
        QVERIFY(w.results().endsWith(
            QStringLiteral("good.ksr: конвертирован, линий: 1, исходный файл сохранён как good.ksr.bak")));
        // Under the default release 1.9.3 rule, a stored clearness of 3 becomes 2.
        QCOMPARE(model::ReadLineFile(dir.path / "good.ksr")[1].Spans[1].Tzv, 2);  // 1.9.3 by default
        // In place, each original is kept, and an older copy is never written over.
        QVERIFY(fs::exists(dir.path / "good.ksr.bak"));
        // file_size throws for a missing file, so this also requires bad.ksr.bak, a backup of the
        // file that failed; both sources are one-line files of equal length.
        QCOMPARE(fs::file_size(dir.path / "good.ksr.bak"), fs::file_size(dir.path / "bad.ksr.bak"));
    }

    void skippedFilesAreCountedAndCopiesAreNotReplaced() {
        TempDir dir;
        writeOld(dir.path / "a.ksr", 1, 3);
        { std::ofstream(dir.path / "new.ksr", std::ios::binary) << "not old"; }
        { std::ofstream(dir.path / "a.ksr.bak", std::ios::binary) << "older copy"; }
        ScriptChooser chooser;
        chooser.folder = QString::fromStdString(dir.path.string());
        TFormConv w(chooser);
        QSignalSpy finished(&w, &TFormConv::conversionFinished);
        QTest::mouseClick(child<QPushButton>(w, "Button1"), Qt::LeftButton);
        QVERIFY(finished.wait(20000));
        QCOMPARE(child<QLabel>(w, "Label2")->text(),
                 QStringLiteral("конвертировано файлов: 1, пропущено: 1, с ошибкой: 0"));
        QVERIFY(w.results().contains(QStringLiteral("new.ksr: пропущен: длина 7 байт")));
        // The existing 10-byte "older copy" is still there, so an existing backup is not replaced.
        QCOMPARE(fs::file_size(dir.path / "a.ksr.bak"), std::uintmax_t(10));
    }

    void catalogue() {
        TempDir dir;
        model::TyConductor m;
        m.Mark = "М";
        const auto b = release19::catalogue({m}, 0);
        std::ofstream(dir.path / "glld.cat", std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        ScriptChooser chooser;
        chooser.catalogue = QString::fromStdString((dir.path / "glld.cat").string());
        TFormConv w(chooser);
        // No wait is needed: the catalogue result is already present when the click returns.
        QTest::mouseClick(child<QPushButton>(w, "Button2"), Qt::LeftButton);
        QCOMPARE(w.results(), *chooser.catalogue + QStringLiteral(": конвертирован, проводов: 1, исходный файл "
                                                                  "сохранён как glld.cat.bak"));
        // One entry and three tables: 1 + 67 + 3060 = 3128 bytes.
        QCOMPARE(fs::file_size(dir.path / "glld.cat"), std::uintmax_t(1 + 67 + 3 * 1020));
        QVERIFY(model::readWholeFile(dir.path / "glld.cat.bak") == b);
    }
};

QTEST_MAIN(ConvertWindowTest)
#include "convert_window_test.moc"
