// The main window on the offscreen platform: start-up questions, the line list, exit, the
// data-safety rules of the file commands as the window runs them, and its finish (title,
// menus, icons, help, placement, Qt's texts in Russian).
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <deque>
#include <filesystem>
#include <fstream>

#include "app/edits.h"
#include "app/file_commands.h"
#include "catalogs/terminal_equipment.h"
#include "model/files.h"
#include "model/line_file.h"
#include "ui/about_box.h"
#include "ui/application.h"
#include "ui/catalog_window.h"
#include "ui/help_window.h"
#include "ui/ko_window.h"
#include "ui/line_list_model.h"
#include "ui/line_page.h"
#include "ui/main_window.h"
#include "ui_test_util.h"

using namespace ui;
using namespace uitest;

// Each test slot builds its own window over fresh temporary folders, so slots do not depend on one
// another; the one piece of shared state is the application-wide translation set up in
// initTestCase, which QtTest runs before every other slot whatever its position in the class.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    // One Cancel to the empty-folder question makes start() report failure, and exactly one
    // recorded question proves nothing else was asked. The question names the seeded lines folder,
    // not the data folder.
    void emptyFolderCancelEndsWithoutMoreQuestions() {
        TempDir data, lines;
        seedDataFolder(data.path, lines.path);
        app::Session app(data.path, data.path);
        ScriptedAsker asker;
        asker.answers = {Answer::Cancel};
        TForm1 w(app, &asker);
        QVERIFY(!w.start());
        QCOMPARE(asker.asked.size(), 1);
        QVERIFY(
            asker.asked[0].startsWith(QStringLiteral("В папке ") + qs(lines.path.string()) + " отсутствуют файлы,"));
    }

    // Yes takes the next entry of asker.folders as the new line folder. Start-up then succeeds
    // from the demo copy placed there: one line of 12 spans, and the config's LineFolder now names
    // that other folder.
    void emptyFolderChooseAnother() {
        TempDir data, lines, other;
        seedDataFolder(data.path, lines.path);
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

    // No picks the create-file branch of the empty-folder question, and the Yes answers the
    // question that follows it. The title carries Qt's "[*]" placeholder, which shows only while
    // the window is marked modified.
    void emptyFolderCreateNewFile() {
        TempDir data, lines;
        seedDataFolder(data.path, lines.path);
        app::Session app(data.path, data.path);
        ScriptedAsker asker;
        asker.answers = {Answer::No, Answer::Yes};
        TForm1 w(app, &asker);
        QVERIFY(w.start());
        // In the folder the question was about.
        QVERIFY(fs::exists(lines.path / "Новый файл.ksr"));
        // The exact byte count pins the layout written for a new file, so any change to what a new
        // file holds must update this number.
        QCOMPARE(fs::file_size(lines.path / "Новый файл.ksr"), std::uintmax_t(5686));
        QCOMPARE(app.set.LineCount, 1);
        QCOMPARE(app.lineFolder(), lines.path);
        QCOMPARE(w.windowTitle(), QStringLiteral("Новый файл.ksr[*] — КСР 1.9.3"));
    }

    // Four answers lead start-up into the import branch: the third picks import by one
    // measurement, and the last leaves when the first question comes round again.
    void emptyFolderImportThenLeave() {
        TempDir data, lines;
        seedDataFolder(data.path, lines.path);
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
        // The first question must be the exact text built by app::emptyFolderQuestion for the
        // lines folder, and asked[2] is the import-mode question, the third one asked.
        QCOMPARE(asker.asked[0], qs(app::emptyFolderQuestion(lines.path.string())));
        QVERIFY(asker.asked[0].endsWith(
            QStringLiteral("(Да - выбрать другую папку, Нет - Создать файл, Отмена - выйти из программы)")));
        QCOMPARE(asker.asked[2], QStringLiteral("Загрузить из excel (Да - по одному замеру, Нет - по двум замерам)"));
    }

    // A start from the remembered file asks nothing. Grid row r shows line r+1, because set.line
    // is numbered from 1.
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
        // The voltage column is edited with an index (3) that is stored in UIndex, while the
        // display role shows the voltage itself, "220".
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

        // Choosing a line recomputes the stresses of its measured spans, as one command.
        app.editSpan("test", 1, 1, [](model::TySpan& sp) { sp.Si = 1; });
        app.setCurrentSpan(5, 1);
        w.selectLine(1);
        QVERIFY(app.set.line(1).Spans[1].Si > 1.5f);
        QCOMPARE(app.set.CurSpan[1], 1);
        QVERIFY(QString::fromStdString(app.history().undoCommand()->name())
                    .startsWith(QStringLiteral("Пересчёт напряжений")));

        w.linePage()->copyKO();
        w.selectLine(2);
        w.linePage()->pasteKO();
        QCOMPARE(app.set.line(2).Switch1.FullName, app.set.line(1).Switch1.FullName);
        QCOMPARE(app.set.line(2).NameFrom, std::string(""));
    }

    // With span 4 current, the span and line calculations write their reports into two different
    // widgets, read through the "plainText" property, and neither asks anything.
    void spanAndLineCalculationsShowTheirReports() {
        DemoWindow d;
        auto& app = *d.app;
        auto& w = *d.w;
        auto& asker = d.asker;
        QVERIFY(w.start());
        app.setCurrentSpan(4, 1);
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

    // An edit followed by a close answered Cancel leaves the event unaccepted and the disk file
    // unchanged. Yes accepts the close, saves the edit and records the file in the config.
    void exitAsksThenSaves() {
        DemoWindow d;
        auto& app = *d.app;
        auto& w = *d.w;
        auto& asker = d.asker;
        auto& lines = d.lines;
        auto& data = d.data;
        QVERIFY(w.start());
        app::setLineText(app, 1, model::LineText::NameTo, "ПС Изменённая");
        asker.answers = {Answer::Cancel};
        QCloseEvent no;
        QApplication::sendEvent(&w, &no);
        QVERIFY(!no.isAccepted());
        QCOMPARE(asker.asked.last(), QStringLiteral("Сохранить изменения в «demo.ksr»?"));
        QCOMPARE(model::ReadLineFile(lines.path / "demo.ksr")[1].NameTo, std::string("ПС Заречная"));
        asker.answers = {Answer::Yes};
        QCloseEvent yes;
        QApplication::sendEvent(&w, &yes);
        QVERIFY(yes.isAccepted());
        QCOMPARE(model::ReadLineFile(lines.path / "demo.ksr")[1].NameTo, std::string("ПС Изменённая"));
        QCOMPARE(model::PeekConfig(data.path).FileName, (lines.path / "demo.ksr").string());
    }

    // The config is removed again after loadConfig, so the close with no file open must write it
    // from scratch. Its exact size pins the layout of what gets written.
    void exitWithoutAFileStillWritesTheConfiguration() {
        TempDir data, lines;
        seedDataFolder(data.path, lines.path);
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

    // b.ksr holds just the 8 bytes "garbage!". The order of fileList is not assumed, so the row is
    // picked by name.
    void damagedFileLeavesTheDataAndTheProgram() {
        TempDir data, lines;
        fs::copy_file(demoFile(), lines.path / "a.ksr");
        seedDataFolder(data.path, lines.path);
        app::Session app(data.path, data.path);
        ScriptedAsker asker;
        TForm1 w(app, &asker);
        QVERIFY(w.start());
        { std::ofstream(lines.path / "b.ksr", std::ios::binary) << "garbage!"; }
        app.scanFolder();
        const auto before = app.set.Lines;
        const int row = app.fileList[0] == "b.ksr" ? 0 : 1;
        // Opening the damaged file raises a question that names it, and the loaded lines must come
        // through unchanged.
        w.openFileRow(row);
        QVERIFY(asker.asked.last().contains("b.ksr"));
        QVERIFY(app.set.Lines == before);
        // Leaving saves to the file that was read, never over the damaged one.
        asker.answers = {Answer::Yes};
        QCloseEvent yes;
        QApplication::sendEvent(&w, &yes);
        // After the close is answered Yes, b.ksr still has its 8 bytes and the config still names
        // a.ksr, the file that was actually read.
        QCOMPARE(fs::file_size(lines.path / "b.ksr"), std::uintmax_t(8));
        QCOMPARE(app.config.FileName, (lines.path / "a.ksr").string());
    }

    // The C locale stands in for a user with no translation of their own. setUpApplication must
    // still report "ru", and qtDialogsSpeakRussian relies on the translator installed here.
    void initTestCase() {
        // Qt's texts as a user without a translation of their own gets them: Russian.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(setUpApplication(*qApp), QStringLiteral("ru"));
    }

    // --- The data-safety rules as the window runs them ---

    void anEmptyFolderNeverReplacesTheOpenNetwork() {
        // "Выбрать" → an empty folder → No → No → Yes (import, which loads nothing) → Cancel:
        // back in the window with the folder and file of before, both as they were.
        DemoWindow d;
        // The hook replaces the real import. It counts 1 for a by-one import and 100 for a
        // two-measurement one, so a total of exactly 1 proves a single by-one import and no other.
        QVERIFY(d.w->start());
        d.w->show();
        const auto lines = d.app->set.Lines;
        const auto bytes = model::readWholeFile(d.demo());
        TempDir empty;
        int imports = 0;
        d.w->importHook = [&](bool byOne) {
            imports += byOne ? 1 : 100;
            return false;
        };
        d.asker.folders = {empty.path};
        d.asker.answers = {Answer::No, Answer::No, Answer::Yes, Answer::Cancel};
        // After this round the folder, the lines, the open file, the title and the file's bytes
        // must all match the snapshots taken before. Closing with Yes must still leave the bytes
        // unchanged and the config pointing at the demo file.
        const auto folder = d.app->lineFolder();
        d.w->chooseFolder();
        QCOMPARE(imports, 1);
        QVERIFY(d.w->isVisible());  // Отмена never ends the program here
        QCOMPARE(d.app->lineFolder(), folder);
        QVERIFY(d.app->set.Lines == lines);
        QCOMPARE(d.app->openFile(), d.demo());
        QCOMPARE(d.w->windowTitle(), QStringLiteral("demo.ksr[*] — КСР 1.9.3"));
        QCOMPARE(model::readWholeFile(d.demo()), bytes);
        d.asker.answers = {Answer::Yes};
        QVERIFY(d.w->close());
        QCOMPARE(model::readWholeFile(d.demo()), bytes);
        QCOMPARE(model::PeekConfig(d.data.path).FileName, d.demo().string());
    }

    // Every command runs twice, each time in a fresh window holding one unsaved edit: once
    // answering the save question Cancel, and once answering it Yes.
    void everyCommandThatReplacesTheNetworkOffersToSaveIt() {
        struct Command {
            const char* name;
            std::function<void(DemoWindow&)> run;
        };
        const Command commands[] = {
            {"Открыть", [](DemoWindow& d) { d.w->openFile(); }},
            {"Новый", [](DemoWindow& d) { d.w->newFile(); }},
            {"another row of the file list",
             [](DemoWindow& d) { d.w->openFileRow(d.app->fileList[0] == "other.ksr" ? 0 : 1); }},
            {"Выбрать", [](DemoWindow& d) { d.w->chooseFolder(); }},
            {"Удалить of the open file",
             [](DemoWindow& d) {
                 // The answer queue is already set to the one save answer, so pushing Yes to the
                 // front lets the delete confirmation come first. Likewise saved.ksr goes ahead of
                 // another.ksr among the file answers.
                 d.asker.answers.push_front(Answer::Yes);  // "Вы действительно хотите удалить файл «demo.ksr»?"
                 d.asker.files.push_front(d.lines.path / "saved.ksr");  // where its changes may go
                 d.w->deleteFileRow(d.app->folder.FileIndex);
             }},
        };
        for (const auto& c : commands) {
            for (Answer answer : {Answer::Cancel, Answer::Yes}) {
                DemoWindow d;
                TempDir other;
                // other.ksr gives the file list a second row for the file-list command, and
                // another.ksr is what the open dialog returns.
                fs::copy_file(demoFile(), d.lines.path / "other.ksr");
                fs::copy_file(demoFile(), other.path / "another.ksr");
                QVERIFY(d.w->start());
                auto* grid = d.w->linePage()->lineGrid();
                QVERIFY(grid->model()->setData(grid->model()->index(0, LineListModel::To), QStringLiteral("ПС Новая"),
                                               Qt::EditRole));
                QVERIFY(d.w->isWindowModified());
                const auto lines = d.app->set.Lines;
                d.asker.answers = {answer};
                d.asker.files = {other.path / "another.ksr"};
                d.asker.folders = {other.path};
                c.run(d);
                QVERIFY2(d.asker.asked.contains(QStringLiteral("Сохранить изменения в «demo.ksr»?")), c.name);
                // With Cancel nothing may move: the same lines, the same open file, the modified
                // mark still set, and the disk file still holding the old name "ПС Заречная".
                if (answer == Answer::Cancel) {
                    QVERIFY2(d.app->set.Lines == lines, c.name);
                    QCOMPARE(d.app->openFile(), d.demo());
                    QVERIFY2(d.w->isWindowModified(), c.name);
                    QVERIFY2(fs::exists(d.demo()), c.name);
                    QCOMPARE(model::ReadLineFile(d.demo())[1].NameTo, std::string("ПС Заречная"));
                } else {
                    // Saved before the command went on: into the file, or (the file being
                    // deleted) under the name asked for.
                    const fs::path kept = fs::exists(d.demo()) ? d.demo() : d.lines.path / "saved.ksr";
                    // Where the delete removed demo.ksr, the save went to saved.ksr instead, so
                    // the test reads whichever of the two exists.
                    QCOMPARE(model::ReadLineFile(kept)[1].NameTo, std::string("ПС Новая"));
                }
            }
        }
    }

    // Yes deletes the open file, and Cancel at the following empty-folder question stays in the
    // window. No file is left open, there are no lines, the title is bare and the status label is
    // empty.
    void deletingTheOpenFileLeavesNothingUnnamedOpen() {
        DemoWindow d;
        QVERIFY(d.w->start());
        d.w->show();
        d.asker.answers = {Answer::Yes, Answer::Cancel};  // delete it; then stay at the empty folder
        d.w->deleteFileRow(0);
        QVERIFY(!fs::exists(d.demo()));
        QVERIFY(d.app->openFile().empty());
        QCOMPARE(d.app->set.LineCount, 0);
        QCOMPARE(d.w->windowTitle(), QStringLiteral("КСР 1.9.3"));
        QVERIFY(d.w->findChild<QLabel*>("StatusFile")->text().isEmpty());
        QVERIFY(d.w->isVisible());
        d.asker.answers = {Answer::Yes};
        // Closing with Yes must write nothing, since no file is open, so the lines folder stays
        // empty.
        QVERIFY(d.w->close());
        QVERIFY(fs::is_empty(d.lines.path));  // leaving wrote nothing back
    }

    // The folder "demo" is given relative to the data path. It resolves under that path, the file
    // opens with no question asked, and the status label shows the full path.
    void aRelativeLineFolderIsTheProgramFoldersOwn() {
        TempDir data;
        fs::create_directories(data.path / "demo");
        fs::copy_file(demoFile(), data.path / "demo" / demoFile().filename());
        seedDataFolder(data.path, "demo");
        app::Session app(data.path, data.path);
        ScriptedAsker asker;
        TForm1 w(app, &asker);
        QVERIFY(w.start());
        QVERIFY(asker.asked.isEmpty());
        QCOMPARE(app.openFile(), data.path / "demo" / demoFile().filename());
        QCOMPARE(w.findChild<QLabel*>("StatusFile")->text(), qs(app.openFile()));
    }

    // addLine sets the modified mark and saveFile clears it. The saved file then holds three
    // records.
    void titleMarksUnsavedChanges() {
        DemoWindow d;
        QVERIFY(d.w->start());
        QCOMPARE(d.w->windowTitle(), QStringLiteral("demo.ksr[*] — КСР 1.9.3"));
        QVERIFY(!d.w->isWindowModified());
        QCOMPARE(d.w->findChild<QLabel*>("StatusFile")->text(), qs(d.demo()));
        d.w->linePage()->addLine();
        QVERIFY(d.w->isWindowModified());
        d.w->saveFile();
        QVERIFY(!d.w->isWindowModified());
        QCOMPARE(model::ReadLineFile(d.demo()).size(), std::size_t(3));  // element 0 and two lines
    }

    // Three cases: closing the dialog with no edit, editing and then cancelling the confirmation
    // (which restores the line), and editing and then confirming. Only the last may change the
    // line and mark the file unsaved.
    void terminalEquipmentMarksTheFileOnlyWhenTheLineChanged() {
        struct Case {
            bool edit;
            Answer onClosing;  // "Подтверждение сохранения": Cancel restores the line
            bool modified;
        };
        for (const Case c :
             {Case{false, Answer::Ok, false}, Case{true, Answer::Cancel, false}, Case{true, Answer::Ok, true}}) {
            DemoWindow d;
            QVERIFY(d.w->start());
            QVERIFY(!d.app->hasUnsavedChanges());
            d.asker.answers = {c.onClosing};
            const model::TyLine before = d.app->set.line(1);
            // The zero timer fires once showTerminalEquipment's modal dialog is running its event
            // loop. If no terminal-equipment dialog is the active modal widget, the lambda does
            // nothing.
            QTimer::singleShot(0, [&] {
                auto* ko = qobject_cast<TFormSetKO*>(QApplication::activeModalWidget());
                if (!ko) return;
                if (c.edit) {
                    // Another switch at the second end than the one there.
                    ko->selectEnd(catalogs::KOGroup::Switch, 2);
                    for (int i = 0; d.app->set.line(1) == before && i < ko->chooser(catalogs::KOGroup::Switch)->count();
                         ++i)
                        ko->choose(catalogs::KOGroup::Switch, i);
                }
                ko->close();
            });
            d.w->showTerminalEquipment();
            QCOMPARE(d.app->set.line(1) == before, !c.modified);
            QCOMPARE(d.app->hasUnsavedChanges(), c.modified);
        }
    }

    // The catalogue's edition switch and the window's radio button share one state: switching
    // either updates both buttons and cats.RulesEdition. The calculation context keeps pointing at
    // the catalogue's clearances table.
    void theRulesEditionIsOneState() {
        DemoWindow d;
        QVERIFY(d.w->start());
        auto* pue6 = d.w->findChild<QRadioButton*>("RadioButtonPUE6");
        auto* pue7 = d.w->findChild<QRadioButton*>("RadioButtonPUE7");
        QVERIFY(pue7->isChecked());
        d.w->catalogue()->switchEdition(6);
        QVERIFY(pue6->isChecked() && !pue7->isChecked());
        QCOMPARE(d.app->cats.RulesEdition, 6);
        QCOMPARE(d.app->context().clearances, &d.app->cats.clearances);
        QCOMPARE(d.app->cats.clearances.WindByRegion[1], 21.0f);  // the ПУЭ 6 table is the one in use
        pue7->click();
        QCOMPARE(d.app->cats.RulesEdition, 7);
        QVERIFY(d.w->catalogue()->findChild<QRadioButton*>("RadioButtonCatPUE7")->isChecked());
    }

    // asker.starts records the folder each of the three dialogs opens in, and all three must be
    // the lines folder.
    void fileDialogsStartInTheLineFolder() {
        DemoWindow d;
        QVERIFY(d.w->start());
        d.w->openFile();
        d.w->saveFileAs();
        d.w->chooseFolder();
        QCOMPARE(d.asker.starts, (std::vector<fs::path>{d.lines.path, d.lines.path, d.lines.path}));
        // The window's own dialogs open there, or in the nearest folder that still exists.
        QCOMPARE(QtAsker::lineFileDialog(nullptr, d.lines.path, true)->directory().absolutePath(), qs(d.lines.path));
        // For a path that does not exist, the dialog climbs to the nearest existing ancestor. Here
        // that is the lines folder, two levels up.
        QCOMPARE(QtAsker::lineFileDialog(nullptr, d.lines.path / "gone" / "deeper", false)->directory().absolutePath(),
                 qs(d.lines.path));
        QCOMPARE(QtAsker::folderDialog(nullptr, app::kChooseFolderCaption, d.lines.path)->directory().absolutePath(),
                 qs(d.lines.path));
    }

    // --- Finish ---

    void menusHaveMnemonicsAndHelpOpensOnF1() {
        DemoWindow d;
        QVERIFY(d.w->start());
        // Every top-level menu and every menu item other than a separator must carry an '&'
        // mnemonic.
        for (QAction* top : d.w->menuBar()->actions()) {
            QVERIFY2(top->text().contains('&'), qPrintable(top->text()));
            for (QAction* a : top->menu()->actions())
                if (!a->isSeparator()) QVERIFY2(a->text().contains('&'), qPrintable(a->text()));
        }
        auto* help = d.w->findChild<QAction*>("MenuHelp");
        QCOMPARE(help->shortcut(), QKeySequence(Qt::Key_F1));
        d.w->show();
        QVERIFY(QTest::qWaitForWindowActive(d.w.get()));
        // The window must be active for F1 to reach the MenuHelp shortcut. The help text is then
        // checked for its section titles and the demo report phrase.
        QTest::keyClick(d.w.get(), Qt::Key_F1);
        HelpWindow* h = d.w->helpWindow();
        QVERIFY(h->isVisible());
        const QString text = h->browser()->toPlainText();
        for (const char* part : {"Что делает программа", "Страницы окна", "Пример на демонстрационной линии",
                                 "РАБОТАТЬ ПРИ ЗАДАННЫХ УСЛОВИЯХ МОЖНО!!!", "ksr line-report"})
            QVERIFY2(text.contains(QString::fromUtf8(part)), part);
    }

    void iconsAreDistinctAndCrisp() {
        DemoWindow d;
        QVERIFY(d.w->start());
        auto image = [&](const char* name) {
            return child<QAction>(d.w.get(), name)->icon().pixmap(QSize(24, 24), 1.0).toImage();
        };
        const std::vector<std::vector<const char*>> groups = {
            {"SpeedButtonLoadExcel", "SpeedButtonLoadExcelData2", "SpeedButtonSaveExcel", "SpeedButtonSaveExcelMin",
             "SpeedButtonSaveExcelAll"},
            {"SpeedButton5", "SpeedButton6", "SpeedButton7"},
            {"SpeedButton15", "SBRas", "SpeedButtonCp", "SpeedButtonPt", "SpeedButton16"},
            {"SBNew", "SBSave", "SpeedButton28", "SBOpn", "SBCat", "SBExit"},
        };
        // Within each group, every icon must render at 24×24 and differ from every other icon of
        // that group. Icons in different groups may look alike.
        for (const auto& g : groups)
            for (std::size_t i = 0; i < g.size(); ++i) {
                QVERIFY2(!image(g[i]).isNull(), g[i]);
                for (std::size_t j = i + 1; j < g.size(); ++j) QVERIFY2(image(g[i]) != image(g[j]), g[j]);
            }
        // Drawn for the scale asked, not enlarged from a small bitmap.
        const QPixmap big = d.w->findChild<QAction*>("SBRas")->icon().pixmap(QSize(24, 24), 2.0);
        QCOMPARE(big.size(), QSize(48, 48));
        QVERIFY(!QApplication::windowIcon().isNull());
    }

    void dialogsHaveNoMinimiseOrMaximise() {
        DemoWindow d;
        QVERIFY(d.w->start());
        TFormAbout about(d.w.get());
        // The catalogue, the help window and the about box must each lack minimise and maximise
        // hints yet keep the close hint.
        const QWidget* dialogs[] = {d.w->catalogue(), d.w->helpWindow(), &about};
        for (const QWidget* w : dialogs) {
            QVERIFY2(!(w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)),
                     qPrintable(w->objectName()));
            QVERIFY(w->windowFlags() & Qt::WindowCloseButtonHint);
        }
        QCOMPARE(about.findChild<QWidget*>("Memo2")->property("text").toString().isEmpty(), false);
    }

    void restoredPlacementIsClampedToTheScreen() {
        const QRect screen(0, 0, 1280, 760);
        struct Case {
            QRect stored, expected;
        };
        // Tracing the bottom-right case on the 1280×760 screen: the right edge 900+1000 passes
        // 1280, so x becomes 1280−1000 = 280; the bottom edge 500+600 passes 760, so y becomes
        // 760−600 = 160. A rectangle larger than the screen shrinks to it and goes to 0,0.
        const Case cases[] = {
            {{100, 50, 1000, 600}, {100, 50, 1000, 600}},    // fits: kept
            {{-300, -40, 1000, 600}, {0, 0, 1000, 600}},     // off the top left
            {{900, 500, 1000, 600}, {280, 160, 1000, 600}},  // off the bottom right
            {{200, 100, 1920, 1160}, {0, 0, 1280, 760}},     // saved on a larger screen or at 100 %
        };
        for (const auto& c : cases) QCOMPARE(fitToScreen(c.stored, screen), c.expected);

        DemoWindow d;
        // A config saved with a placement far outside any screen must still give a window inside
        // the primary screen's available area at start-up.
        model::Config cfg;
        cfg.WinLeft = 3000;
        cfg.WinTop = -500;
        cfg.WinWidth = 5000;
        cfg.WinHeight = 4000;
        model::SaveConfig(d.data.path, cfg, model::FolderFile{d.lines.path.string(), 0});
        QVERIFY(d.w->start());
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(available.contains(d.w->geometry()));
    }

    void qtDialogsSpeakRussian() {
        // These button and file-dialog texts come from the Russian Qt translation installed in
        // initTestCase, not from the program's own strings.
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Да"));
        QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("&Нет"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Отмена"));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Перейти к:"));
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
