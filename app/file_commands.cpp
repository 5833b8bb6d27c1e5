#include "app/file_commands.h"

#include <exception>

#include "model/files.h"
#include "model/line_commands.h"
#include "model/line_file.h"

namespace app {

std::string emptyFolderQuestion(const std::string& folder) {
    return "В папке " + folder +
           " отсутствуют файлы,(Yes - выбрать другую папку, No - Создать файл, Cansel - выйти из программы)";
}

std::string changedOnDiskQuestion(const std::filesystem::path& file) {
    return "Файл " + model::pathText(file) +
           " изменён на диске после того, как был открыт (другой программой или командой). "
           "Записать поверх него данные из программы?";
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

}  // namespace

bool settleUnsavedChanges(Session& s, Asker& asker) {
    if (!s.hasUnsavedChanges()) return true;
    switch (asker.ask(kSaveChangesQuestion, Box::Confirmation, Buttons::YesNoCancel)) {
        case Answer::Yes:
            return save(s, asker);
        case Answer::No:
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
    if (!name) return false;
    if (!trySave(s, asker, *name)) return false;
    rescanLineFolder(s);
    return true;
}

bool newFile(Session& s, Asker& asker) {
    if (!settleUnsavedChanges(s, asker)) return false;
    auto name = asker.chooseLineFile(s.lineFolder(), false);
    if (!name) return false;
    try {
        model::NewLineFile(s.set, *name);
    } catch (const std::exception& e) {
        asker.tell(e.what(), Box::Error);
        return false;
    }
    s.config.FileName = name->string();
    s.markSaved();
    s.rememberStamp();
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

bool openRow(Session& s, Asker& asker, int row) {
    if (row < 0 || row >= int(s.fileList.size())) return false;
    std::filesystem::path file;
    try {
        file = model::lineFilePath(s.lineFolder(), s.fileList[std::size_t(row)]);
    } catch (const std::exception& e) {
        asker.tell(e.what(), Box::Error);
        return false;
    }
    if (!settleUnsavedChanges(s, asker)) return false;
    if (!tryOpen(s, asker, file)) return false;
    s.folder.FileIndex = row;
    return true;
}

FolderCheck checkLineFolder(Session& s, Asker& asker, const ImportHook& import) {
    for (;;) {
        s.scanFolder();
        if (!s.fileList.empty()) break;
        const Answer a = asker.ask(emptyFolderQuestion(s.lineFolder().string()), Box::Custom, Buttons::YesNoCancel);
        if (a == Answer::Cancel) return FolderCheck::ExitProgram;
        if (a == Answer::Yes) {
            if (auto dir = asker.chooseFolder(kChooseFolderCaption, s.lineFolder()))
                s.folder.LineFolder = dir->string();
            continue;
        }
        if (asker.ask(kNewFileQuestion, Box::Custom, Buttons::YesNo) == Answer::Yes) {
            // A new network of one line in the program's own folder; an existing file of
            // that name is never written over.
            s.folder.LineFolder = s.dataFolder.string();
            const auto file = freeName(s.dataFolder, kNewFileName);
            try {
                model::NewLineFile(s.set, file);  // the set changes only once the file is written
            } catch (const std::exception& e) {
                asker.tell(e.what(), Box::Error);
                continue;
            }
            s.config.FileName = file.string();
            s.markSaved();
            s.rememberStamp();
            s.scanFolder();
            s.folder.FileIndex = std::max(0, rowOf(s, file));
            continue;
        }
        const bool byOne = asker.ask(kImportQuestion, Box::Custom, Buttons::YesNo) == Answer::Yes;
        // The import writes and opens its own file; until it does, the open network stays.
        if (import && import(byOne)) {
            rescanLineFolder(s);
            return FolderCheck::Ready;
        }
    }
    // A remembered row beyond the list names no file: the first one is opened instead.
    if (s.folder.FileIndex < 0 || s.folder.FileIndex >= int(s.fileList.size())) s.folder.FileIndex = 0;
    const auto file = s.lineFolder() / s.fileList[std::size_t(s.folder.FileIndex)];
    if (file == std::filesystem::path(s.openFile())) return FolderCheck::Ready;
    return tryOpen(s, asker, file) ? FolderCheck::Ready : FolderCheck::Unchanged;
}

FolderCheck chooseFolder(Session& s, Asker& asker, const ImportHook& import) {
    if (!settleUnsavedChanges(s, asker)) return FolderCheck::Unchanged;
    auto dir = asker.chooseFolder(kChooseFolderCaption, s.lineFolder());
    if (!dir) return FolderCheck::Unchanged;
    const std::string before = s.folder.LineFolder;
    s.folder.LineFolder = dir->string();
    s.scanFolder();
    // Another folder starts at its first file.
    if (s.folder.LineFolder != before) s.folder.FileIndex = 0;
    return checkLineFolder(s, asker, import);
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
    if (asker.ask(model::kDeleteQuestion, Box::Custom, Buttons::YesCancel) == Answer::Cancel)
        return FolderCheck::Unchanged;
    const bool isOpen = file == std::filesystem::path(s.openFile());
    if (isOpen && s.hasUnsavedChanges()) {
        // The file goes; its changes can only be kept under another name.
        switch (asker.ask(kSaveChangesQuestion, Box::Confirmation, Buttons::YesNoCancel)) {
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
    if (file != std::filesystem::path(s.openFile())) {
        rescanLineFolder(s);
        return FolderCheck::Ready;
    }
    s.close();
    return checkLineFolder(s, asker, import);
}

void rescanLineFolder(Session& s) {
    s.scanFolder();
    if (int r = rowOf(s, s.openFile()); r >= 0) s.folder.FileIndex = r;
}

bool saveOnExit(Session& s, Asker& asker) {
    bool write = !s.openFile().empty();
    if (write && s.changedOnDisk()) {
        // Nothing of ours to keep: the newer file stays as the other program wrote it.
        if (!s.hasUnsavedChanges())
            write = false;
        else
            switch (asker.ask(changedOnDiskQuestion(s.openFile()), Box::Confirmation, Buttons::YesNoCancel)) {
                case Answer::Yes:
                    break;
                case Answer::No:
                    write = false;
                    break;
                default:
                    return false;
            }
    }
    if (write) {
        try {
            s.saveTo(s.openFile());
        } catch (const std::exception& e) {
            asker.tell(e.what(), Box::Error);
            return false;
        }
    }
    try {
        s.saveConfig();
    } catch (const std::exception& e) {
        asker.tell(e.what(), Box::Error);
    }
    return true;
}

}  // namespace app
