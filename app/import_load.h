#pragma once
// "Подтвердить" of the import windows: the rows read are loaded into lines (a new network,
// a new line of the open network, or more spans of the chosen line), every span gets its
// initial state, and the line file is saved. Nothing changes unless all of it succeeds:
// the rows are loaded into a copy of the network, the copy is saved atomically, and only
// then does it replace the caller's network.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "catalogs/conductor_catalog.h"
#include "engine/context.h"
#include "engine/line_report.h"
#include "excel/import_record.h"
#include "model/line_set.h"

namespace app {

enum class ImportChoice {
    NewNetwork,  // "Создать новую сеть ВЛ(новый файл)"
    AddLine,     // "Добавить к существующей сети ВЛ"
    AddToLine,   // "Добавить к выбранной линии": the network's current line
};

struct ImportSettings {
    excel::ImportKind kind = excel::ImportKind::OneMeasurement;
    ImportChoice choice = ImportChoice::NewNetwork;
    bool multiLine = false;  // "В файле Excel несколько линий"
    std::string from, to;    // "начало", "конец" (single-line workbooks)
    // "Напряжение" as UIndex; nullopt leaves the voltage of the chosen line as it is.
    std::optional<int> voltageIndex = excel::kDefaultVoltageIndex;
    std::string newFileName;            // "Название нового файла", without ".ksr"
    std::filesystem::path lineFolder;   // where a new network's file is made
    std::filesystem::path networkFile;  // the open network's file, saved by the other choices
};

// The questions the loading asks; the window shows a box, the batch tool answers from its
// options, the tests from a script.
class ImportAsker {
public:
    virtual ~ImportAsker() = default;
    // A file of the new network's name exists already: replace it (true) or stop.
    virtual bool replaceFile(const std::string& question) = 0;
};

struct LoadedLine {
    int line = 0;  // number in the network
    bool created = false;
    int spansBefore = 0;  // spans the line had before the import
    int spans = 0;        // spans it has now
};

struct ImportOutcome {
    bool ok = false;
    std::vector<std::string> messages;  // why nothing was loaded
    std::filesystem::path file;         // the line file written
    std::vector<LoadedLine> lines;
    int records = 0;  // span rows loaded (rows of the same towers count each)
    // Spans whose initial-state routines failed; the failure is ignored as the window does.
    std::vector<std::string> initialStateFailures;
    std::string resultLabel() const;  // "Созданна и загруженна новая сеть PATH"
};

inline constexpr const char* kNoLineChosen = "Не выбрана линия, к которой добавляются пролёты";
inline constexpr const char* kNothingToLoad = "В файле Excel нет пролётов для загрузки";
inline constexpr const char* kCancelled = "Импорт отменён";
std::string replaceFileQuestion(const std::filesystem::path& file);
std::string tooManyLinesMessage(int lines);
std::string tooManySpansMessage(const std::string& line, int spans);
std::string tooManyObstaclesMessage(const std::string& nop1, const std::string& nop2);
std::string lineWithoutSpansMessage(const std::string& from, const std::string& to);

// The check of "Подтвердить" that keeps the dialog open: an open line with the same ends.
// Empty when the import may go on.
std::string checkLineEnds(const model::LineSet& set, const ImportSettings& s);

// Loads the records read and saves the line file; progress reports the rows loaded and may
// cancel, which changes nothing.
ImportOutcome loadImport(model::LineSet& set, const std::vector<excel::TyDataImportExcel>& records,
                         const ImportSettings& s, const catalogs::ConductorCatalog& conductors,
                         const engine::CalcContext& ctx, ImportAsker& asker, engine::Progress* progress = nullptr);

}  // namespace app
