#include "app/file_commands.h"

#include <exception>

#include "app/output_guard.h"
#include "model/files.h"
#include "model/line_commands.h"
#include "model/line_file.h"

namespace app {

namespace {
constexpr const char* kExitQuestion = " Вы действительно хотите выйти из программы? ";
}  // namespace

std::string saveChangesQuestion(const std::filesystem::path& file) {
    if (file.empty()) return "Сохранить изменения?";
    return "Сохранить изменения в «" + model::pathText(file.filename()) + "»?";
}

std::string deleteFileQuestion(const std::filesystem::path& file) {
    return "Вы действительно хотите удалить файл «" + model::pathText(file.filename()) + "»?";
}

std::string emptyFolderQuestion(const std::string& folder, bool cancelLeaves) {
    return "В папке " + folder + " отсутствуют файлы,(Да - выбрать другую папку, Нет - Создать файл, Отмена - " +
           (cancelLeaves ? "выйти из программы)" : "вернуться к прежней папке)");
}

std::string changedOnDiskQuestion(const std::filesystem::path& file) {
    return "Файл " + model::pathText(file) +
           " изменён на диске после того, как был открыт (другой программой или командой). "
           "Записать поверх него данные из программы?";
}

std::string rememberedFileMessage(const std::filesystem::path& file, const std::string& reason) {
    return "Не удалось открыть файл " + model::pathText(file) + ": " + reason;
}

namespace {

// The row of the list naming file, or -1.
int rowOf(const Session& s, const std::filesystem::path& file) {
    if (file.empty() || file.parent_path() != s.lineFolder()) return -1;
    for (std::size_t r = 0; r < s.fileList.size(); ++r)
        if (s.fileList[r] == file.filename().string()) return int(r);
    return -1;
}

bool tryOpen(Session& s, Asker& asker, const std::filesystem::path& file) {
    try {
        s.open(file);
        return true;
    } catch (const std::exception& e) {
        asker.tell(e.what(), Box::Error);
        return false;
    }
}

// A line file may take the open file's place (that is a save), never that of another file the
// program reads (a catalogue, ksr.cfg, a template).
bool refusedAsLineFile(const Session& s, Asker& asker, const std::filesystem::path& file) {
    std::error_code ec;
    if (!s.openFile().empty() && std::filesystem::equivalent(file, s.openFile(), ec)) return false;
    auto why = outputRefusal(s, file);
    if (why) asker.tell(*why, Box::Error);
    return why.has_value();
}

bool trySave(Session& s, Asker& asker, const std::filesystem::path& file) {
    try {
        s.saveTo(file);
        return true;
    } catch (const std::exception& e) {
        asker.tell(e.what(), Box::Error);
        return false;
    }
}

// A name in folder that no file has yet: the given one, else with a number.
std::filesystem::path freeName(const std::filesystem::path& folder, const std::string& name) {
    std::error_code ec;
    std::filesystem::path p = folder / name;
    const std::string stem = std::filesystem::path(name).stem().string();
    for (int n = 2; std::filesystem::exists(p, ec); ++n) p = folder / (stem + " (" + std::to_string(n) + ").ksr");
    return p;
}

// A new network of one default line written to file; the session takes it once it is.
bool createFile(Session& s, Asker& asker, const std::filesystem::path& file) {
    model::LineSet fresh;
    fresh.NewSpanConductor = s.set.NewSpanConductor;
    fresh.Now = s.set.Now;
    try {
        model::NewLineFile(fresh, file);
    } catch (const std::exception& e) {
        asker.tell(e.what(), Box::Error);
        return false;
    }
    s.adopt(std::move(fresh.Lines), file);
    return true;
}

enum class CheckMode { Startup, Choose, AfterDelete };
enum class CheckResult { Ready, Unchanged, Cancelled };

// The folder check proper. Cancel in the empty-folder question gives Cancelled.
CheckResult checkFolder(Session& s, Asker& asker, const ImportHook& import, CheckMode mode) {
    for (;;) {
        s.scanFolder();
        if (!s.fileList.empty()) break;
        const Answer a = asker.ask(emptyFolderQuestion(model::pathText(s.lineFolder()), mode == CheckMode::Startup),
                                   Box::Custom, Buttons::YesNoCancel);
        if (a == Answer::Cancel) return CheckResult::Cancelled;
        if (a == Answer::Yes) {
            if (auto dir = asker.chooseFolder(kChooseFolderCaption, s.lineFolder())) {
                s.folder.LineFolder = dir->string();
                s.folder.FileIndex = 0;
            }
            continue;
        }
        if (asker.ask(kNewFileQuestion, Box::Custom, Buttons::YesNo) == Answer::Yes) {
            // A new network of one line in the folder the question was about (the data
            // folder when there is none); an existing file of that name is never written over.
            std::filesystem::path folder = s.lineFolder();
            std::error_code ec;
            if (folder.empty() || !std::filesystem::is_directory(folder, ec)) {
                folder = s.dataFolder;
                s.folder.LineFolder = folder.string();
            }
            const auto file = freeName(folder, kNewFileName);
            if (!createFile(s, asker, file)) continue;
            s.scanFolder();
            s.folder.FileIndex = std::max(0, rowOf(s, file));
            continue;
        }
        const bool byOne = asker.ask(kImportQuestion, Box::Custom, Buttons::YesNo) == Answer::Yes;
        // The import writes and opens its own file; until it does, the open network stays.
        if (import && import(byOne)) {
            rescanLineFolder(s);
            return CheckResult::Ready;
        }
    }
    // At start the file remembered in ksr.cfg, when it is there; else the remembered row (a
    // row beyond the list names no file: the first one then).
    std::filesystem::path file;
    std::error_code ec;
    if (mode == CheckMode::Startup && !s.config.FileName.empty() &&
        std::filesystem::is_regular_file(s.config.FileName, ec))
        file = s.config.FileName;
    if (file.empty()) {
        if (s.folder.FileIndex < 0 || s.folder.FileIndex >= int(s.fileList.size())) s.folder.FileIndex = 0;
        file = s.lineFolder() / s.fileList[std::size_t(s.folder.FileIndex)];
    }
    if (file == s.openFile()) return CheckResult::Ready;
    try {
        s.open(file);
    } catch (const std::exception& e) {
        // Nothing is open that was not read: the title names no file, and nothing is written
        // over the file at exit.
        asker.tell(mode == CheckMode::Startup ? rememberedFileMessage(file, e.what()) : std::string(e.what()),
                   Box::Error);
        return CheckResult::Unchanged;
    }
    rescanLineFolder(s);
    return CheckResult::Ready;
}

FolderCheck folderCheckOf(CheckResult r) {
    return r == CheckResult::Ready ? FolderCheck::Ready : FolderCheck::Unchanged;
}

}  // namespace

void discardChanges(Session& s) {
    if (!s.hasUnsavedChanges()) return;
    if (s.rollBackToSaved()) return;
    // The saved state is no longer in the history: the file is read again, or, without one,
    // nothing is open.
    const std::filesystem::path file = s.openFile();
    std::error_code ec;
    if (!file.empty() && std::filesystem::is_regular_file(file, ec)) {
        try {
            s.open(file);
            return;
        } catch (const std::exception&) {
        }
    }
    s.close();
}

bool settleUnsavedChanges(Session& s, Asker& asker) {
    if (!s.hasUnsavedChanges()) return true;
    switch (asker.ask(saveChangesQuestion(s.openFile()), Box::Confirmation, Buttons::YesNoCancel)) {
        case Answer::Yes:
            return save(s, asker);
        case Answer::No:
            discardChanges(s);
            return true;
        default:
            return false;
    }
}

bool save(Session& s, Asker& asker) {
    const std::filesystem::path name = s.openFile();
    std::error_code ec;
    const bool folderExists =
        !name.empty() && (name.parent_path().empty() || std::filesystem::is_directory(name.parent_path(), ec));
    if (folderExists) {
        if (s.changedOnDisk() &&
            asker.ask(changedOnDiskQuestion(name), Box::Confirmation, Buttons::YesNo) != Answer::Yes)
            return false;
        if (!trySave(s, asker, name)) return false;
        rescanLineFolder(s);
        return true;
    }
    // Nowhere to save: choose a name for this network (never a fresh empty one, which would
    // throw the network away).
    asker.ask(model::kSaveNeedsNewMessage, Box::Confirmation, Buttons::Yes);
    return saveAs(s, asker);
}

bool saveAs(Session& s, Asker& asker) {
    auto name = asker.chooseLineFile(s.lineFolder(), false);
    if (!name || refusedAsLineFile(s, asker, *name)) return false;
    if (!trySave(s, asker, *name)) return false;
    rescanLineFolder(s);
    return true;
}

bool newFile(Session& s, Asker& asker) {
    if (!settleUnsavedChanges(s, asker)) return false;
    auto name = asker.chooseLineFile(s.lineFolder(), false);
    if (!name || refusedAsLineFile(s, asker, *name)) return false;
    if (!createFile(s, asker, *name)) return false;
    rescanLineFolder(s);
    return true;
}

bool openWithDialog(Session& s, Asker& asker) {
    if (!settleUnsavedChanges(s, asker)) return false;
    auto name = asker.chooseLineFile(s.lineFolder(), true);
    if (!name) return false;
    if (!tryOpen(s, asker, *name)) return false;
    rescanLineFolder(s);
    return true;
}

bool openPath(Session& s, Asker& asker, const std::filesystem::path& file) {
    if (!settleUnsavedChanges(s, asker)) return false;
    if (!tryOpen(s, asker, file)) return false;
    rescanLineFolder(s);
    return true;
}

bool openRow(Session& s, Asker& asker, int row) {
    if (row < 0 || row >= int(s.fileList.size())) return false;
    std::filesystem::path file;
    try {
        file = model::lineFilePath(s.lineFolder(), s.fileList[std::size_t(row)]);
    } catch (const std::exception& e) {
        asker.tell(e.what(), Box::Error);
        return false;
    }
    if (file == s.openFile()) return false;
    if (!settleUnsavedChanges(s, asker)) return false;
    if (!tryOpen(s, asker, file)) return false;
    s.folder.FileIndex = row;
    return true;
}

FolderCheck checkLineFolder(Session& s, Asker& asker, const ImportHook& import) {
    const CheckResult r = checkFolder(s, asker, import, CheckMode::Startup);
    if (r == CheckResult::Cancelled) return FolderCheck::ExitProgram;
    return folderCheckOf(r);
}

FolderCheck chooseFolder(Session& s, Asker& asker, const ImportHook& import) {
    if (!settleUnsavedChanges(s, asker)) return FolderCheck::Unchanged;
    auto dir = asker.chooseFolder(kChooseFolderCaption, s.lineFolder());
    if (!dir) return FolderCheck::Unchanged;
    const model::FolderFile before = s.folder;
    s.folder.LineFolder = dir->string();
    // Another folder starts at its first file.
    if (s.folder.LineFolder != before.LineFolder) s.folder.FileIndex = 0;
    const CheckResult r = checkFolder(s, asker, import, CheckMode::Choose);
    if (r == CheckResult::Cancelled) {
        // Back to the folder of before; the open file never changed.
        s.folder = before;
        rescanLineFolder(s);
        return FolderCheck::Unchanged;
    }
    return folderCheckOf(r);
}

FolderCheck deleteRow(Session& s, Asker& asker, int row, const ImportHook& import) {
    if (row < 0 || row >= int(s.fileList.size())) return FolderCheck::Unchanged;
    std::filesystem::path file;
    try {
        file = model::lineFilePath(s.lineFolder(), s.fileList[std::size_t(row)]);
    } catch (const std::exception& e) {
        asker.tell(e.what(), Box::Error);
        return FolderCheck::Unchanged;
    }
    if (asker.ask(deleteFileQuestion(file), Box::Confirmation, Buttons::YesNoDefaultNo) != Answer::Yes)
        return FolderCheck::Unchanged;
    const bool isOpen = file == s.openFile();
    if (isOpen && s.hasUnsavedChanges()) {
        // The file goes; its changes can only be kept under another name.
        switch (asker.ask(saveChangesQuestion(file), Box::Confirmation, Buttons::YesNoCancel)) {
            case Answer::Yes:
                if (!saveAs(s, asker)) return FolderCheck::Unchanged;
                break;
            case Answer::No:
                break;
            default:
                return FolderCheck::Unchanged;
        }
    }
    try {
        model::DeleteLineFile(file.parent_path(), file.filename().string());
    } catch (const std::exception& e) {
        asker.tell(e.what(), Box::Error);
        return FolderCheck::Unchanged;
    }
    if (file != s.openFile()) {
        rescanLineFolder(s);
        return FolderCheck::Ready;
    }
    s.close();
    // With nothing open, Отмена of an empty folder leaves the window as it is.
    return folderCheckOf(checkFolder(s, asker, import, CheckMode::AfterDelete));
}

int openFileRow(const Session& s) { return rowOf(s, s.openFile()); }

void rescanLineFolder(Session& s) {
    s.scanFolder();
    if (int r = rowOf(s, s.openFile()); r >= 0) s.folder.FileIndex = r;
}

bool saveOnExit(Session& s, Asker& asker) {
    if (s.hasUnsavedChanges()) {
        switch (asker.ask(saveChangesQuestion(s.openFile()), Box::Confirmation, Buttons::YesNoCancel)) {
            case Answer::Yes:
                if (s.openFile().empty()) {
                    if (!saveAs(s, asker)) return false;
                } else {
                    if (s.changedOnDisk() && asker.ask(changedOnDiskQuestion(s.openFile()), Box::Confirmation,
                                                       Buttons::YesNo) != Answer::Yes)
                        return false;
                    if (!trySave(s, asker, s.openFile())) return false;
                }
                break;
            case Answer::No:
                break;
            default:
                return false;
        }
    } else if (asker.ask(kExitQuestion, Box::Confirmation, Buttons::YesNo) != Answer::Yes) {
        return false;
    }
    try {
        s.saveConfig();
    } catch (const std::exception& e) {
        asker.tell(e.what(), Box::Error);
    }
    return true;
}

}  // namespace app
