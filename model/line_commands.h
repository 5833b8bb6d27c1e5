#pragma once
// The file commands of the line folder without their dialogs: the window asks for names
// and confirmations, then calls these.
#include <filesystem>
#include <string>

#include "model/line_set.h"

namespace model {

inline constexpr const char* kLineFileFilter = "Данные для КСР (*.ksr);;Все файлы (*)";
inline constexpr const char* kSaveNeedsNewMessage =
    "В данной папке не содержится ksr файлов, выберите имя для нового файла";
inline constexpr const char* kDeleteQuestion = "Вы действительно хотите удалить данный файл?";

// A name from the file list joined to the line folder. Refuses names that would leave the
// folder ("..", "/" inside) so a list entry can never point elsewhere.
std::filesystem::path lineFilePath(const std::filesystem::path& folder, const std::string& name);

// New: the line set becomes one default line and is written to fileName at once.
void NewLineFile(LineSet& set, const std::filesystem::path& fileName);

// Delete: removes the named file of the folder (after the caller's confirmation).
void DeleteLineFile(const std::filesystem::path& folder, const std::string& name);

}  // namespace model
