// The main window on the offscreen platform: start-up questions, the line list, exit.
#include <unistd.h>
#include <QApplication>
#include <QCloseEvent>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <deque>
#include <filesystem>
#include <fstream>

#include "app/session.h"
#include "model/config.h"
#include "model/line_file.h"
#include "ui/line_list_model.h"
#include "ui/line_page.h"
#include "ui/main_window.h"

namespace fs = std::filesystem;
using namespace ui;

namespace {

// Answers from a script and records every question.
class ScriptedAsker : public Asker {
public:
    std::deque<Answer> answers;
    std::deque<std::optional<fs::path>> folders, files;
    QStringList asked;
    Answer ask(const std::string& text, Box, Buttons, const std::string&) override {
        asked << qs(text);
        if (answers.empty()) return Answer::Ok;
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<fs::path> chooseFolder(const std::string&, const fs::path&) override {
        if (folders.empty()) return std::nullopt;
        auto f = folders.front();
        folders.pop_front();
        return f;
    }
    std::optional<fs::path> chooseLineFile(const fs::path&, bool) override {
        if (files.empty()) return std::nullopt;
        auto f = files.front();
        files.pop_front();
        return f;
    }
};

struct TempDir {
    fs::path path;
    TempDir() {
        static int n = 0;
        path = fs::temp_directory_path() / ("ksr_ui_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

// A data folder with the shipped catalogues and LODL.txt pointing at lineFolder.
void seed(const fs::path& data, const fs::path& lineFolder, int index = 0) {
    for (const char* f : {"glld.cat", "hdg7.cat", "hdg6.cat", "концевое оборудование.cat"})
        fs::copy_file(fs::path(KSR_BUILD_DIR) / f, data / f);
    model::SaveConfig(data, model::Config{}, model::FolderFile{lineFolder.string(), index});
}

fs::path demoFile() { return fs::path(KSR_BUILD_DIR) / "demo" / "ВЛ 110 кВ Северная - Заречная.ksr"; }

// A window started on a folder holding a copy of the demo network as "demo.ksr".
struct DemoWindow {
    TempDir data, lines;
    ScriptedAsker asker;
    std::unique_ptr<app::Session> app;
    std::unique_ptr<TForm1> w;
    DemoWindow() {
        fs::copy_file(demoFile(), lines.path / "demo.ksr");
        seed(data.path, lines.path);
        app = std::make_unique<app::Session>(data.path, data.path);
        w = std::make_unique<TForm1>(*app, &asker);
    }
};

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void emptyFolderCancelEndsWithoutMoreQuestions() {
        TempDir data, lines;
        seed(data.path, lines.path);
        app::Session app(data.path, data.path);
        ScriptedAsker asker;
        asker.answers = {Answer::Cancel};
        TForm1 w(app, &asker);
        QVERIFY(!w.start());
        QCOMPARE(asker.asked.size(), 1);
        QVERIFY(
            asker.asked[0].startsWith(QStringLiteral("В папке ") + qs(lines.path.string()) + " отсутствуют файлы,"));
    }

    void emptyFolderChooseAnother() {
        TempDir data, lines, other;
        seed(data.path, lines.path);
        fs::copy_file(demoFile(), other.path / "demo.ksr");
        app::Session app(data.path, data.path);
        ScriptedAsker asker;
        asker.answers = {Answer::Yes};
        asker.folders = {other.path};
        TForm1 w(app, &asker);
        QVERIFY(w.start());
        QCOMPARE(app.folder.LineFolder, other.path.string());
        QCOMPARE(app.set.LineCount, 1);
        QCOMPARE(app.set.line(1).SpanCount, 12);
    }

    void emptyFolderCreateNewFile() {
        TempDir data, lines;
        seed(data.path, lines.path);
        app::Session app(data.path, data.path);
        ScriptedAsker asker;
        asker.answers = {Answer::No, Answer::Yes};
        TForm1 w(app, &asker);
        QVERIFY(w.start());
        QVERIFY(fs::exists(data.path / "Новый файл.ksr"));
        QCOMPARE(fs::file_size(data.path / "Новый файл.ksr"), std::uintmax_t(5686));
        QCOMPARE(app.set.LineCount, 1);
        QCOMPARE(app.folder.LineFolder, data.path.string());
    }

    void emptyFolderImportThenLeave() {
        TempDir data, lines;
        seed(data.path, lines.path);
        app::Session app(data.path, data.path);
        ScriptedAsker asker;
        // No (not another folder), No (not an empty file), Yes (one measurement), then leave.
        asker.answers = {Answer::No, Answer::No, Answer::Yes, Answer::Cancel};
        TForm1 w(app, &asker);
        // The import window opens modally; closed without importing, the first question comes again.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QWidget* m = QApplication::activeModalWidget()) m->close();
        });
        closer.start(10);
        QVERIFY(!w.start());
        QCOMPARE(asker.asked[2], QStringLiteral("Загрузить из excel (Yes - по одному замеру, No - по двум замерам)"));
    }

    void opensTheRememberedFileAndLineListWorks() {
        DemoWindow d;
        auto& app = *d.app;
        auto& w = *d.w;
        auto& asker = d.asker;
        QVERIFY(w.start());
        QVERIFY(asker.asked.isEmpty());
        auto* grid = w.findChild<QTableView*>("StringGridUl");
        QVERIFY(grid);
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(grid->model()->index(0, LineListModel::From).data().toString(), QStringLiteral("ПС Северная"));
        QCOMPARE(grid->model()->index(0, LineListModel::Voltage).data().toString(), QStringLiteral("110"));

        w.linePage()->addLine();
        QCOMPARE(app.set.LineCount, 2);
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(app.set.CurLine, 2);
        w.linePage()->insertLine();  // at line 2
        QCOMPARE(app.set.LineCount, 3);
        QVERIFY(grid->model()->setData(grid->model()->index(1, LineListModel::From), QStringLiteral("ПС Новая"),
                                       Qt::EditRole));
        QCOMPARE(app.set.line(2).NameFrom, std::string("ПС Новая"));
        QVERIFY(grid->model()->setData(grid->model()->index(1, LineListModel::Voltage), 3, Qt::EditRole));
        QCOMPARE(int(app.set.line(2).UIndex), 3);
        QCOMPARE(grid->model()->index(1, LineListModel::Voltage).data().toString(), QStringLiteral("220"));

        w.selectLine(2);
        w.linePage()->moveLine(true);  // line 2 becomes line 1 and stays current
        QCOMPARE(app.set.CurLine, 1);
        QCOMPARE(app.set.line(1).NameFrom, std::string("ПС Новая"));
        QCOMPARE(app.set.line(2).NameFrom, std::string("ПС Северная"));
        w.linePage()->moveLine(true);  // the first line does not move
        QCOMPARE(app.set.CurLine, 1);

        asker.answers = {Answer::Cancel};
        w.linePage()->deleteLine();
        QCOMPARE(app.set.LineCount, 3);
        asker.answers = {Answer::Yes};
        w.linePage()->deleteLine();
        QCOMPARE(app.set.LineCount, 2);
        QCOMPARE(app.set.line(1).NameFrom, std::string("ПС Северная"));

        // Choosing a line recomputes the stresses of its measured spans.
        app.set.line(1).Spans[1].Si = 1;
        app.set.CurSpan[1] = 5;
        w.selectLine(1);
        QVERIFY(app.set.line(1).Spans[1].Si > 1.5f);
        QCOMPARE(app.set.CurSpan[1], 1);

        w.linePage()->copyKO();
        w.selectLine(2);
        w.linePage()->pasteKO();
        QCOMPARE(app.set.line(2).Switch1.FullName, app.set.line(1).Switch1.FullName);
        QCOMPARE(app.set.line(2).NameFrom, std::string(""));
    }

    void spanAndLineCalculationsShowTheirReports() {
        DemoWindow d;
        auto& app = *d.app;
        auto& w = *d.w;
        auto& asker = d.asker;
        QVERIFY(w.start());
        app.set.CurSpan[1] = 4;
        w.spanCalculation();
        auto* rez = w.findChild<QWidget*>("RichEditRez");
        QVERIFY(rez);
        QVERIFY(rez->property("plainText").toString().contains(QStringLiteral("РАБОТАТЬ ПРИ ЗАДАННЫХ УСЛОВИЯХ")));
        w.lineCalculation();
        QVERIFY(w.findChild<QWidget*>("RichEdit1")
                    ->property("plainText")
                    .toString()
                    .contains(QStringLiteral("Допустимый ток по габариту")));
        QVERIFY(asker.asked.isEmpty());
    }

    void exitAsksThenSaves() {
        DemoWindow d;
        auto& app = *d.app;
        auto& w = *d.w;
        auto& asker = d.asker;
        auto& lines = d.lines;
        auto& data = d.data;
        QVERIFY(w.start());
        app.set.line(1).NameTo = "ПС Изменённая";
        asker.answers = {Answer::No};
        QCloseEvent no;
        QApplication::sendEvent(&w, &no);
        QVERIFY(!no.isAccepted());
        QCOMPARE(asker.asked.last(), QStringLiteral(" Вы действительно хотите выйти из программы? "));
        QCOMPARE(model::ReadLineFile(lines.path / "demo.ksr")[1].NameTo, std::string("ПС Заречная"));
        asker.answers = {Answer::Yes};
        QCloseEvent yes;
        QApplication::sendEvent(&w, &yes);
        QVERIFY(yes.isAccepted());
        QCOMPARE(model::ReadLineFile(lines.path / "demo.ksr")[1].NameTo, std::string("ПС Изменённая"));
        QCOMPARE(model::PeekConfig(data.path).FileName, (lines.path / "demo.ksr").string());
    }

    void exitWithoutAFileStillWritesTheConfiguration() {
        TempDir data, lines;
        seed(data.path, lines.path);
        fs::remove(data.path / "ksr.cfg");
        app::Session app(data.path, data.path);
        ScriptedAsker asker;
        TForm1 w(app, &asker);
        app.loadConfig();
        fs::remove(data.path / "ksr.cfg");
        asker.answers = {Answer::Yes};
        QCloseEvent yes;
        QApplication::sendEvent(&w, &yes);
        QVERIFY(yes.isAccepted());
        QCOMPARE(fs::file_size(data.path / "ksr.cfg"), std::uintmax_t(812));
    }

    void damagedFileLeavesTheDataAndTheProgram() {
        TempDir data, lines;
        fs::copy_file(demoFile(), lines.path / "a.ksr");
        seed(data.path, lines.path);
        app::Session app(data.path, data.path);
        ScriptedAsker asker;
        TForm1 w(app, &asker);
        QVERIFY(w.start());
        { std::ofstream(lines.path / "b.ksr", std::ios::binary) << "garbage!"; }
        app.scanFolder();
        const auto before = app.set.Lines;
        const int row = app.fileList[0] == "b.ksr" ? 0 : 1;
        w.openFileRow(row);
        QVERIFY(asker.asked.last().contains("b.ksr"));
        QVERIFY(app.set.Lines == before);
        // Leaving saves to the file that was read, never over the damaged one.
        asker.answers = {Answer::Yes};
        QCloseEvent yes;
        QApplication::sendEvent(&w, &yes);
        QCOMPARE(fs::file_size(lines.path / "b.ksr"), std::uintmax_t(8));
        QCOMPARE(app.config.FileName, (lines.path / "a.ksr").string());
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
