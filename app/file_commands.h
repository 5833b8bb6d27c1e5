#pragma once
// The file commands of the line folder: New, Open, Save, Save as, Delete, the choice of
// another folder and the start-up folder check. None of them ever throws the open network
// away or writes over its file unasked: a network with unsaved changes is offered for
// saving first, and a command that fails leaves the network and its file as they were.
#include <functional>

#include "app/asker.h"
#include "app/session.h"

namespace app {

inline constexpr const char* kSaveChangesQuestion = "Сохранить изменения?";
inline constexpr const char* kChooseFolderCaption = "Выберите папку с файлами";
inline constexpr const char* kNewFileQuestion = "Создать новый файл (Yes - создать пустой, No - импорт из excel)";
inline constexpr const char* kImportQuestion = "Загрузить из excel (Yes - по одному замеру, No - по двум замерам)";
inline constexpr const char* kNewFileName = "Новый файл.ksr";

// The question of an empty line folder.
std::string emptyFolderQuestion(const std::string& folder);
// Asked before a save would write over a file another program or command changed on disk
// since it was opened here.
std::string changedOnDiskQuestion(const std::filesystem::path& file);

// Opens the import window of the start-up question (true: by one measurement). Returns
// true when it wrote a line file and opened it.
using ImportHook = std::function<bool(bool byOneMeasurement)>;

// With unsaved changes: "Сохранить изменения?" Yes saves (Save as when there is no file),
// No lets them go. False when the user cancelled or the save failed.
bool settleUnsavedChanges(Session& s, Asker& asker);

// Save asks first when the file was changed on disk since it was opened (No: nothing is
// written).
bool save(Session& s, Asker& asker);
bool saveAs(Session& s, Asker& asker);
// These replace the open network; each returns true when it did.
bool newFile(Session& s, Asker& asker);
bool openWithDialog(Session& s, Asker& asker);
bool openRow(Session& s, Asker& asker, int row);

enum class FolderCheck { Ready, Unchanged, ExitProgram };
// The start-up folder check: opens the remembered file of the line folder, or asks what to
// do with an empty folder (choose another, create a file, import, leave the program).
FolderCheck checkLineFolder(Session& s, Asker& asker, const ImportHook& import = {});
// "Выбрать": another line folder, then the folder check.
FolderCheck chooseFolder(Session& s, Asker& asker, const ImportHook& import = {});
// "Удалить" of the file list: the file of row after confirmation. Deleting the open file
// leaves nothing open and runs the folder check.
FolderCheck deleteRow(Session& s, Asker& asker, int row, const ImportHook& import = {});

// Scans the line folder again; the list's row follows the open file when it is there.
void rescanLineFolder(Session& s);

// Leaving the program: the open file and the settings are saved. False, after saying why,
// when the file could not be saved (the program should then stay open). A file changed on
// disk since it was opened is left to the other program when nothing here changed, and
// otherwise asked about (Cancel stays in the program).
bool saveOnExit(Session& s, Asker& asker);

}  // namespace app
