// The file commands: what they ask, and that no answer ever loses the open network or its
// file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/edits.h"
#include "app/file_commands.h"
#include "built_files.h"
#include "model/files.h"
#include "model/line_commands.h"
#include "model/line_file.h"
#include "scripted_asker.h"
#include "test_util.h"

namespace fs = std::filesystem;
using app::Answer;
using app::FolderCheck;
using testutil::built;
using testutil::demoFile;
using testutil::ScriptedAsker;

namespace {

// A data folder with the shipped catalogues and a line folder holding the demo network as
// "demo.ksr", opened as the window opens it at start-up.
struct Env {
    testutil::TempDir data, lines;
    app::Session s{data.path, data.path};
    ScriptedAsker asker;
    explicit Env(bool withDemo = true) {
        if (withDemo) fs::copy_file(demoFile(), lines.path / "demo.ksr");
        testutil::seedDataFolder(data.path, lines.path);
        s.loadConfig();
        s.loadCatalogues();
    }
    fs::path demo() const { return lines.path / "demo.ksr"; }
    std::vector<std::uint8_t> demoBytes() const { return model::readWholeFile(demo()); }
    void edit() { app::setLineText(s, 1, model::LineText::NameTo, "ПС Изменённая"); }
};

}  // namespace

TEST(FileCommands, StartUpOpensTheRememberedFile) {
    Env e;
    EXPECT_EQ(app::checkLineFolder(e.s, e.asker), FolderCheck::Ready);
    EXPECT_TRUE(e.asker.asked.empty());
    EXPECT_EQ(e.s.openFile(), e.demo());
    EXPECT_EQ(e.s.set.line(1).SpanCount, 12);
    EXPECT_FALSE(e.s.hasUnsavedChanges());
}

TEST(FileCommands, RememberedRowBeyondTheListOpensTheFirstFile) {
    Env e;
    e.s.folder.FileIndex = 7;
    EXPECT_EQ(app::checkLineFolder(e.s, e.asker), FolderCheck::Ready);
    EXPECT_EQ(e.s.openFile(), e.demo());
    EXPECT_EQ(e.s.folder.FileIndex, 0);
}

TEST(FileCommands, RelativeLineFolderIsTakenFromTheDataFolder) {
    Env e;
    fs::create_directories(e.data.path / "demo");
    fs::copy_file(demoFile(), e.data.path / "demo" / "x.ksr");
    e.s.folder.LineFolder = "demo";
    EXPECT_EQ(e.s.lineFolder(), e.data.path / "demo");
    EXPECT_EQ(app::checkLineFolder(e.s, e.asker), FolderCheck::Ready);
    EXPECT_EQ(e.s.openFile(), e.data.path / "demo" / "x.ksr");
}

TEST(FileCommands, EmptyFolderAnswers) {
    {  // Cancel at once leaves the program and asks nothing else.
        Env e(false);
        e.asker.answers = {Answer::Cancel};
        EXPECT_EQ(app::checkLineFolder(e.s, e.asker), FolderCheck::ExitProgram);
        ASSERT_EQ(e.asker.asked.size(), 1u);
        EXPECT_EQ(e.asker.asked[0], app::emptyFolderQuestion(e.lines.path.string()));
    }
    {  // Create an empty file: one line, in the folder the question was about, opened.
        Env e(false);
        e.asker.answers = {Answer::No, Answer::Yes};
        EXPECT_EQ(app::checkLineFolder(e.s, e.asker), FolderCheck::Ready);
        EXPECT_EQ(fs::file_size(e.lines.path / "Новый файл.ksr"), 5686u);
        EXPECT_EQ(e.s.openFile(), e.lines.path / "Новый файл.ksr");
        EXPECT_EQ(e.s.set.LineCount, 1);
        EXPECT_FALSE(fs::exists(e.data.path / "Новый файл.ksr"));
    }
    {  // "Да" goes to the folder chosen next, and the new file is made there.
        Env e(false);
        testutil::TempDir chosen;
        e.asker.answers = {Answer::Yes, Answer::No, Answer::Yes};
        e.asker.folders = {chosen.path};
        EXPECT_EQ(app::checkLineFolder(e.s, e.asker), FolderCheck::Ready);
        EXPECT_EQ(e.s.openFile(), chosen.path / "Новый файл.ksr");
        EXPECT_EQ(e.s.lineFolder(), chosen.path);
    }
}

TEST(FileCommands, ChoosingAnEmptyFolderNeverTouchesTheOpenNetwork) {
    // Any sequence of answers, ending by leaving the program: the network in memory and its
    // file stay as they were, and the file stays the one exit writes to.
    const std::vector<std::vector<Answer>> sequences = {
        {Answer::Cancel},
        {Answer::No, Answer::No, Answer::Yes, Answer::Cancel},  // import by one measurement, then leave
        {Answer::No, Answer::No, Answer::No, Answer::Cancel},   // import by two measurements
        {Answer::Yes, Answer::Cancel},                          // another folder (dialog cancelled)
    };
    for (const auto& seq : sequences) {
        Env e;
        testutil::TempDir empty;
        ASSERT_EQ(app::checkLineFolder(e.s, e.asker), FolderCheck::Ready);
        const auto lines = e.s.set.Lines;
        const auto bytes = e.demoBytes();
        const auto folderBefore = e.s.folder.LineFolder;
        e.asker.folders = {empty.path};
        e.asker.answers.assign(seq.begin(), seq.end());
        bool importAsked = false;
        // Отмена goes back to the folder of before; it never ends the program.
        EXPECT_EQ(app::chooseFolder(e.s, e.asker, [&](bool) { return importAsked = true, false; }),
                  FolderCheck::Unchanged);
        EXPECT_EQ(importAsked, seq.size() == 4 && seq[1] == Answer::No);
        EXPECT_EQ(e.asker.asked[0], app::emptyFolderQuestion(empty.path.string(), false));
        EXPECT_EQ(e.s.folder.LineFolder, folderBefore);
        EXPECT_TRUE(e.s.set.Lines == lines);
        EXPECT_EQ(e.s.openFile(), e.demo());
        e.asker.answers = {Answer::Yes};  // leave
        EXPECT_TRUE(app::saveOnExit(e.s, e.asker));
        EXPECT_EQ(e.demoBytes(), bytes);
    }
}

TEST(FileCommands, UnsavedChangesAreOfferedBeforeTheNetworkIsReplaced) {
    // Each command that would throw the network away asks; Cancel keeps everything.
    testutil::TempDir other;
    fs::copy_file(demoFile(), other.path / "other.ksr");
    struct Command {
        const char* name;
        std::function<bool(Env&)> run;  // true when the network was replaced
    };
    const Command commands[] = {
        {"open", [&](Env& e) { return app::openWithDialog(e.s, e.asker); }},
        {"new", [&](Env& e) { return app::newFile(e.s, e.asker); }},
        {"open another row",
         [&](Env& e) {
             fs::copy_file(demoFile(), e.lines.path / "second.ksr");
             app::rescanLineFolder(e.s);
             return app::openRow(e.s, e.asker, e.s.fileList[0] == "second.ksr" ? 0 : 1);
         }},
        {"choose a folder",
         [&](Env& e) { return app::chooseFolder(e.s, e.asker) == FolderCheck::Ready && e.s.openFile() != e.demo(); }},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        {  // Cancel: nothing changes, no dialog is shown.
            Env e;
            ASSERT_EQ(app::checkLineFolder(e.s, e.asker), FolderCheck::Ready);
            e.edit();
            const auto lines = e.s.set.Lines;
            e.asker.answers = {Answer::Cancel};
            e.asker.files = {other.path / "other.ksr"};
            e.asker.folders = {other.path};
            EXPECT_FALSE(c.run(e));
            EXPECT_EQ(e.asker.asked.back(), app::saveChangesQuestion(e.demo()));
            EXPECT_EQ(e.asker.asked.back(), "Сохранить изменения в «demo.ksr»?");
            EXPECT_TRUE(e.s.set.Lines == lines);
            EXPECT_EQ(e.s.openFile(), e.demo());
            EXPECT_TRUE(e.s.hasUnsavedChanges());
        }
        {  // Yes: the changes reach the file before the command goes on.
            Env e;
            ASSERT_EQ(app::checkLineFolder(e.s, e.asker), FolderCheck::Ready);
            e.edit();
            e.asker.answers = {Answer::Yes};
            e.asker.files = {other.path / "other.ksr"};
            e.asker.folders = {other.path};
            c.run(e);
            EXPECT_EQ(model::ReadLineFile(e.demo())[1].NameTo, "ПС Изменённая");
        }
    }
    {  // A click on the open file's row keeps the network and its changes: nothing to ask.
        Env e;
        ASSERT_EQ(app::checkLineFolder(e.s, e.asker), FolderCheck::Ready);
        e.edit();
        EXPECT_FALSE(app::openRow(e.s, e.asker, app::openFileRow(e.s)));
        EXPECT_TRUE(e.asker.asked.empty());
        EXPECT_TRUE(e.s.hasUnsavedChanges());
    }
    // Without changes nothing is asked.
    Env e;
    ASSERT_EQ(app::checkLineFolder(e.s, e.asker), FolderCheck::Ready);
    e.edit();
    ASSERT_TRUE(e.s.undo());  // back to what the file holds
    e.asker.files = {other.path / "other.ksr"};
    EXPECT_TRUE(app::openWithDialog(e.s, e.asker));
    EXPECT_TRUE(e.asker.asked.empty());
    EXPECT_EQ(e.s.openFile(), other.path / "other.ksr");
}

TEST(FileCommands, SaveWithoutAFileAsksForANameAndKeepsTheNetwork) {
    Env e;
    ASSERT_EQ(app::checkLineFolder(e.s, e.asker), FolderCheck::Ready);
    e.s.adopt(e.s.set.Lines, {});  // the network of no file
    e.edit();
    const auto lines = e.s.set.Lines;
    e.asker.files = {e.lines.path / "named.ksr"};
    EXPECT_TRUE(app::save(e.s, e.asker));
    EXPECT_EQ(e.asker.asked.back(), model::kSaveNeedsNewMessage);
    EXPECT_TRUE(e.s.set.Lines == lines);
    EXPECT_EQ(model::ReadLineFile(e.lines.path / "named.ksr")[1].NameTo, "ПС Изменённая");
    EXPECT_EQ(e.s.openFile(), e.lines.path / "named.ksr");
}

TEST(FileCommands, DeletingTheOpenFileLeavesNothingPretendingToBeOpen) {
    {  // Another file remains: it is opened.
        Env e;
        fs::copy_file(demoFile(), e.lines.path / "second.ksr");
        ASSERT_EQ(app::checkLineFolder(e.s, e.asker), FolderCheck::Ready);
        e.s.scanFolder();
        const int row = e.s.fileList[0] == "demo.ksr" ? 0 : 1;
        e.s.folder.FileIndex = row;
        e.asker.answers = {Answer::Yes};
        EXPECT_EQ(app::deleteRow(e.s, e.asker, row), FolderCheck::Ready);
        EXPECT_FALSE(fs::exists(e.demo()));
        EXPECT_EQ(e.s.openFile(), e.lines.path / "second.ksr");
    }
    {  // The folder becomes empty: Отмена stays in the window with nothing open, and exit
        // writes no file back.
        Env e;
        ASSERT_EQ(app::checkLineFolder(e.s, e.asker), FolderCheck::Ready);
        e.edit();
        e.asker.answers = {Answer::Yes, Answer::No, Answer::Cancel};  // delete, drop the changes, stay
        EXPECT_EQ(app::deleteRow(e.s, e.asker, 0), FolderCheck::Unchanged);
        EXPECT_TRUE(e.s.openFile().empty());
        EXPECT_EQ(e.s.set.LineCount, 0);
        e.asker.answers = {Answer::Yes};  // leave
        EXPECT_TRUE(app::saveOnExit(e.s, e.asker));
        EXPECT_TRUE(fs::is_empty(e.lines.path));
    }
    {  // Deleting another file keeps the open network and its changes.
        Env e;
        fs::copy_file(demoFile(), e.lines.path / "second.ksr");
        ASSERT_EQ(app::checkLineFolder(e.s, e.asker), FolderCheck::Ready);
        e.edit();
        e.s.scanFolder();
        const int other = e.s.fileList[0] == "second.ksr" ? 0 : 1;
        e.asker.answers = {Answer::Yes};
        EXPECT_EQ(app::deleteRow(e.s, e.asker, other), FolderCheck::Ready);
        EXPECT_EQ(e.s.set.line(1).NameTo, "ПС Изменённая");
        EXPECT_EQ(e.s.fileList, std::vector<std::string>{"demo.ksr"});
    }
}

TEST(FileCommands, AFileThatCannotBeReadChangesNothing) {
    Env e;
    ASSERT_EQ(app::checkLineFolder(e.s, e.asker), FolderCheck::Ready);
    { std::ofstream(e.lines.path / "bad.ksr", std::ios::binary) << "garbage!"; }
    e.s.scanFolder();
    const auto lines = e.s.set.Lines;
    const int row = e.s.fileList[0] == "bad.ksr" ? 0 : 1;
    EXPECT_FALSE(app::openRow(e.s, e.asker, row));
    EXPECT_NE(e.asker.asked.back().find("bad.ksr"), std::string::npos);
    EXPECT_TRUE(e.s.set.Lines == lines);
    EXPECT_EQ(e.s.openFile(), e.demo());
}

TEST(FileCommands, ACopiedProgramFolderOpensItsOwnDemo) {
    // The program folder as the build makes it, copied elsewhere: the folder file names
    // the demo folder relatively, so the copy works on its own files.
    testutil::TempDir copy;
    testutil::copyCatalogues(copy.path);
    for (const char* f : {"LODL.txt", "ksr.cfg"}) fs::copy_file(built(f), copy.path / f);
    fs::create_directories(copy.path / "demo");
    fs::copy_file(demoFile(), copy.path / "demo" / demoFile().filename());
    app::Session s(copy.path, copy.path);
    ScriptedAsker asker;
    s.loadConfig();
    s.loadCatalogues();
    EXPECT_EQ(app::checkLineFolder(s, asker), FolderCheck::Ready);
    EXPECT_EQ(s.openFile(), copy.path / "demo" / demoFile().filename());
}

TEST(FileCommands, AFileInAFolderWhoseNameCP1251CannotHoldOpensAndSaves) {
    Env e;
    ASSERT_EQ(app::checkLineFolder(e.s, e.asker), FolderCheck::Ready);
    const fs::path folder = e.lines.path / "Café";
    fs::create_directories(folder);
    fs::copy_file(e.demo(), folder / "сеть.ksr");
    e.s.open(folder / "сеть.ksr");
    EXPECT_EQ(e.s.openFile(), folder / "сеть.ksr");
    e.edit();
    EXPECT_TRUE(app::save(e.s, e.asker));
    EXPECT_EQ(model::ReadLineFile(folder / "сеть.ksr")[1].NameTo, "ПС Изменённая");
    EXPECT_FALSE(e.s.hasUnsavedChanges());
    EXPECT_EQ(e.s.openFile(), folder / "сеть.ksr");
}

TEST(FileCommands, RestartsLeaveTheRememberedFileAsItWas) {
    // Start, leave, start again: each start reads the file ksr.cfg remembers, and a run
    // without changes never writes it.
    Env first;
    ASSERT_EQ(app::checkLineFolder(first.s, first.asker), FolderCheck::Ready);
    first.asker.answers = {Answer::Yes};
    ASSERT_TRUE(app::saveOnExit(first.s, first.asker));
    const auto bytes = first.demoBytes();
    const auto stamp = fs::last_write_time(first.demo());
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        app::Session s{first.data.path, first.data.path};
        ScriptedAsker asker;
        s.loadConfig();
        s.loadCatalogues();
        EXPECT_EQ(s.config.FileName, first.demo().string());
        ASSERT_EQ(app::checkLineFolder(s, asker), FolderCheck::Ready);
        EXPECT_EQ(s.openFile(), first.demo());
        EXPECT_EQ(s.set.LineCount, 1);
        EXPECT_EQ(s.set.line(1).SpanCount, 12);
        asker.answers = {Answer::Yes};
        ASSERT_TRUE(app::saveOnExit(s, asker));
        EXPECT_EQ(asker.asked.back(), " Вы действительно хотите выйти из программы? ");
        EXPECT_EQ(first.demoBytes(), bytes);
        EXPECT_EQ(fs::last_write_time(first.demo()), stamp);
    }
}

TEST(FileCommands, ARememberedFileThatCannotBeReadIsSaidAndNeverWritten) {
    Env e;
    ASSERT_EQ(app::checkLineFolder(e.s, e.asker), FolderCheck::Ready);
    const auto bad = e.lines.path / "bad.ksr";
    { std::ofstream(bad, std::ios::binary) << "garbage!"; }
    app::Session s{e.data.path, e.data.path};
    ScriptedAsker asker;
    s.loadConfig();
    s.loadCatalogues();
    s.config.FileName = bad.string();
    EXPECT_EQ(app::checkLineFolder(s, asker), FolderCheck::Unchanged);
    ASSERT_EQ(asker.asked.size(), 1u);
    EXPECT_NE(asker.asked[0].find(bad.string()), std::string::npos) << asker.asked[0];
    EXPECT_TRUE(s.openFile().empty());
    EXPECT_EQ(s.set.LineCount, 0);
    asker.answers = {Answer::Yes};
    EXPECT_TRUE(app::saveOnExit(s, asker));
    EXPECT_EQ(model::readWholeFile(bad), std::vector<std::uint8_t>({'g', 'a', 'r', 'b', 'a', 'g', 'e', '!'}));
}

TEST(FileCommands, LeavingAsksOnlyAboutUnsavedChanges) {
    struct Case {
        Answer answer;
        bool leaves, written;
    };
    for (const Case& c :
         {Case{Answer::Yes, true, true}, Case{Answer::No, true, false}, Case{Answer::Cancel, false, false}}) {
        Env e;
        ASSERT_EQ(app::checkLineFolder(e.s, e.asker), FolderCheck::Ready);
        const auto bytes = e.demoBytes();
        e.edit();
        e.asker.answers = {c.answer};
        EXPECT_EQ(app::saveOnExit(e.s, e.asker), c.leaves);
        ASSERT_EQ(e.asker.asked.size(), 1u);
        EXPECT_EQ(e.asker.asked[0], "Сохранить изменения в «demo.ksr»?");
        EXPECT_EQ(e.demoBytes() != bytes, c.written);
    }
}

TEST(FileCommands, DeclinedChangesAreDroppedForGood) {
    // Edit, "Выбрать", Нет to saving, an empty folder, Отмена: back in the window with the
    // file of before open, as its file holds it; leaving writes nothing.
    Env e;
    testutil::TempDir empty;
    ASSERT_EQ(app::checkLineFolder(e.s, e.asker), FolderCheck::Ready);
    const auto bytes = e.demoBytes();
    const auto lines = e.s.set.Lines;
    e.edit();
    e.asker.answers = {Answer::No, Answer::Cancel};
    e.asker.folders = {empty.path};
    EXPECT_EQ(app::chooseFolder(e.s, e.asker), FolderCheck::Unchanged);
    EXPECT_EQ(e.s.openFile(), e.demo());
    EXPECT_FALSE(e.s.hasUnsavedChanges());
    EXPECT_TRUE(e.s.set.Lines == lines);
    EXPECT_EQ(e.s.lineFolder(), e.lines.path);
    e.asker.answers = {Answer::Yes};
    EXPECT_TRUE(app::saveOnExit(e.s, e.asker));
    EXPECT_EQ(e.demoBytes(), bytes);
}

TEST(FileCommands, DeleteNamesTheFileAndDefaultsToNo) {
    Env e;
    fs::copy_file(demoFile(), e.lines.path / "second.ksr");
    ASSERT_EQ(app::checkLineFolder(e.s, e.asker), FolderCheck::Ready);
    e.s.scanFolder();
    const int other = e.s.fileList[0] == "second.ksr" ? 0 : 1;
    EXPECT_EQ(app::openFileRow(e.s), 1 - other);
    e.asker.answers = {Answer::No};
    EXPECT_EQ(app::deleteRow(e.s, e.asker, other), FolderCheck::Unchanged);
    EXPECT_EQ(e.asker.asked.back(), "Вы действительно хотите удалить файл «second.ksr»?");
    EXPECT_EQ(e.asker.buttons.back(), app::Buttons::YesNoDefaultNo);
    EXPECT_TRUE(fs::exists(e.lines.path / "second.ksr"));
    // A file opened from elsewhere is not in the list: no row stands for it.
    testutil::TempDir elsewhere;
    fs::copy_file(demoFile(), elsewhere.path / "far.ksr");
    e.asker.files = {elsewhere.path / "far.ksr"};
    ASSERT_TRUE(app::openWithDialog(e.s, e.asker));
    EXPECT_EQ(app::openFileRow(e.s), -1);
}

TEST(FileCommands, SaveAsAndNewFileNeverReplaceAFileTheProgramReads) {
    Env e;
    ASSERT_EQ(app::checkLineFolder(e.s, e.asker), FolderCheck::Ready);
    const fs::path catalogue = e.data.path / "glld.cat";
    const auto before = model::readWholeFile(catalogue);
    for (auto command : {&app::saveAs, &app::newFile}) {
        e.asker.asked.clear();
        e.asker.files = {catalogue};
        EXPECT_FALSE(command(e.s, e.asker));
        ASSERT_EQ(e.asker.asked.size(), 1u);
        EXPECT_NE(e.asker.asked[0].find("glld.cat"), std::string::npos) << e.asker.asked[0];
        EXPECT_EQ(model::readWholeFile(catalogue), before);
        EXPECT_EQ(e.s.openFile(), e.demo());
    }
    // Saving the open file under its own name is a save.
    e.edit();
    e.asker.files = {e.demo()};
    EXPECT_TRUE(app::saveAs(e.s, e.asker));
    EXPECT_FALSE(e.s.hasUnsavedChanges());
}
