#pragma once
// The file commands of the line folder: New, Open, Save, Save as, Delete, the choice of
// another folder, the start-up folder check and leaving the program. None of them ever
// throws the open network away or writes over its file unasked: a network with unsaved
// changes is offered for saving first, what the user declines is dropped for good, and a
// command that fails leaves the network and its file as they were.
#include <functional>

#include "app/asker.h"
#include "app/session.h"

namespace app {

inline constexpr const char* kChooseFolderCaption = "Выберите папку с файлами";
inline constexpr const char* kNewFileQuestion = "Создать новый файл (Да - создать пустой, Нет - импорт из excel)";
inline constexpr const char* kImportQuestion = "Загрузить из excel (Да - по одному замеру, Нет - по двум замерам)";
inline constexpr const char* kNewFileName = "Новый файл.ksr";

// "Сохранить изменения в «<file>»?" (without a file: "Сохранить изменения?").
std::string saveChangesQuestion(const std::filesystem::path& file);
// "Вы действительно хотите удалить файл «<name>»?"
std::string deleteFileQuestion(const std::filesystem::path& file);
// The question of an empty line folder. cancelLeaves: Отмена ends the program (at start,
// with nothing open); otherwise it goes back to the folder open before.
std::string emptyFolderQuestion(const std::string& folder, bool cancelLeaves = true);
// Asked before a save would write over a file another program or command changed on disk
// since it was opened here.
std::string changedOnDiskQuestion(const std::filesystem::path& file);
// Said at start-up when the remembered file cannot be read.
std::string rememberedFileMessage(const std::filesystem::path& file, const std::string& reason);

// Opens the import window of the start-up question (true: by one measurement). Returns
// true when it wrote a line file and opened it.
using ImportHook = std::function<bool(bool byOneMeasurement)>;

// With unsaved changes: "Сохранить изменения в «…»?" Yes saves (Save as when there is no
// file); No drops the changes for good (the network is what its file holds again). False
// when the user cancelled or the save failed.
bool settleUnsavedChanges(Session& s, Asker& asker);
// The network goes back to what its file holds: the commands since the save are undone and
// forgotten, or the file is read again when they are no longer held.
void discardChanges(Session& s);

// Save asks first when the file was changed on disk since it was opened (No: nothing is
// written).
bool save(Session& s, Asker& asker);
bool saveAs(Session& s, Asker& asker);
// These replace the open network; each returns true when it did.
bool newFile(Session& s, Asker& asker);
bool openWithDialog(Session& s, Asker& asker);
bool openRow(Session& s, Asker& asker, int row);
// Opens file (the command line's, a file manager's): the same question as "Открыть".
bool openPath(Session& s, Asker& asker, const std::filesystem::path& file);

enum class FolderCheck { Ready, Unchanged, ExitProgram };
// The start-up folder check: opens the file remembered in ksr.cfg (or the remembered row of
// the line folder), or asks what to do with an empty folder (choose another, create a file,
// import, leave the program). A file that cannot be read is said once and not opened.
FolderCheck checkLineFolder(Session& s, Asker& asker, const ImportHook& import = {});
// "Выбрать": another line folder, then the folder check; Отмена in its questions goes back
// to the folder and file open before.
FolderCheck chooseFolder(Session& s, Asker& asker, const ImportHook& import = {});
// "Удалить" of the file list: the file of row after confirmation (default Нет). Deleting
// the open file leaves nothing open and runs the folder check.
FolderCheck deleteRow(Session& s, Asker& asker, int row, const ImportHook& import = {});

// Scans the line folder again; the list's row follows the open file when it is there.
void rescanLineFolder(Session& s);
// The row of the line folder's list holding the open file, or -1.
int openFileRow(const Session& s);

// Leaving the program. With unsaved changes it asks "Сохранить изменения в «…»?" (Да saves,
// Нет leaves the file as it is, Отмена stays: false); without them the file is not written.
// The settings are saved either way. False, after saying why, also when the file could not
// be saved (the program should then stay open). A file changed on disk since it was opened
// is asked about before it is written over.
bool saveOnExit(Session& s, Asker& asker);

}  // namespace app
