#pragma once
// The three exports of "Загрузка/Выгрузка в Excel" as the window runs them: into the folder
// of the open line file, asking before a workbook is replaced, the heavy part on the Worker
// on a copy, so a cancel or a failure writes nothing and changes nothing.
#include <filesystem>
#include <string>

#include "app/asker.h"
#include "app/session.h"
#include "app/worker.h"

namespace app {

// The common start of the exports when the open line file does not exist.
inline constexpr const char* kNoFileChosen = "Файл не выбан";
inline constexpr const char* kNoFileChosenTitle = "ошибка";

enum class ExportKind {
    Line,      // "Выгрузить в Excel"
    Minimal,   // "Выгрузить в Excel(Минимальная выгрузка)"
    AllLines,  // "Выгрузить в Excel все линии"
};

// The workbook an export writes: named after the current line (the line file for all lines),
// in the folder of the open line file, which the user can write to, unlike the folder of an
// installed program. Empty when there is nothing to export.
std::filesystem::path exportTarget(const Session& s, ExportKind kind);

struct ExportCommand {
    bool written = false;
    bool cancelled = false;
    std::filesystem::path path;  // the workbook written
};
// "Where it went", said after a written export.
std::string exportWrittenMessage(const std::filesystem::path& workbook);

// An export of the current line or of all lines. Asks before replacing an existing workbook;
// the breaking-force questions of the line calculation are asked here, before the worker
// starts. The messages of the export are shown (a stop writes nothing). On success the bus
// wire counts below 1 become 1 (check box off), which marks the session modified; a cancel
// writes nothing and changes nothing.
ExportCommand exportExcel(Session& s, Asker& asker, Worker& worker, ExportKind kind, int jobs = 0);

}  // namespace app
