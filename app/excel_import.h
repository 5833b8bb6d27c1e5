#pragma once
// The two imports as the window runs them: the reading of "Загрузить данные из Excel" and
// "Подтвердить", the heavy part on the Worker on a copy, so a failure changes nothing.
#include <filesystem>
#include <string>
#include <vector>

#include "app/asker.h"
#include "app/import_load.h"
#include "app/session.h"
#include "app/worker.h"
#include "excel/import_read.h"

namespace app {

// "Загрузить данные из Excel": reads the workbook with a copy of the conductor catalogue on
// the worker. The caller shows a failed reading with showReadingMessages.
excel::ImportReading readImport(const Session& s, Worker& worker, const std::filesystem::path& workbook,
                                excel::ImportKind kind, bool multiLine);
// The messages of a failed reading, in one box, one per line.
void showReadingMessages(const excel::ImportReading& reading, Asker& asker);

// The folder of a new network made by an import: the line folder, or the data folder (which
// then becomes the line folder) when the line folder does not exist.
std::filesystem::path importFolder(const Session& s);

inline constexpr const char* kImportCommandName = "Импорт из Excel";

enum class ImportConfirm {
    Stay,    // nothing happened; the dialog stays as it was (line ends exist, changes kept)
    Failed,  // the loading failed or was cancelled; nothing changed
    Loaded,  // the line file was written and the session holds it
};
struct ImportCommand {
    ImportConfirm result = ImportConfirm::Stay;
    ImportOutcome outcome;
};
// "Подтвердить". The caller fills the dialog's part of settings (kind, choice, multiLine,
// from, to, voltageIndex, newFileName); the folders and the network file come from the
// session. A new network replaces the open one only after its unsaved changes were settled
// and, when a file of that name exists, after "replace?" was answered Yes. On success the
// session holds what the file holds: a new network is opened from its file, the other
// choices keep the loaded network, saved.
ImportCommand confirmImport(Session& s, Asker& asker, Worker& worker,
                            const std::vector<excel::TyDataImportExcel>& records, ImportSettings settings);

}  // namespace app
