#pragma once
// Reading a workbook of spans ("Загрузить данные из Excel"): every row from row 3 on is
// parsed into a TyDataImportExcel; the first bad cell stops the reading with its message.
#include <filesystem>
#include <string>
#include <vector>

#include "catalogs/conductor_catalog.h"
#include "excel/import_record.h"
#include "excel/workbook_reader.h"

namespace excel {

// One workbook row as the preview shows it.
struct PreviewRow {
    int sheetRow = 0;
    std::vector<std::string> cells;  // columns 1..columnCount(kind)
    bool skipped = false;            // empty date cell: read past, nothing loaded from it
    bool title = false;              // a title row of a multi-line workbook
};

struct ImportReading {
    bool ok = false;
    // What to show, in order: the one message that stopped the reading, or the texts of the
    // two-point geometry check, one per failing row (shown together in one box).
    std::vector<std::string> messages;
    std::vector<TyDataImportExcel> records;  // title rows included, skipped rows not
    std::vector<PreviewRow> preview;         // every row from row 3 to the last used one
    std::filesystem::path workbook;
    std::string newFileName;  // the workbook's name without folder and extension

    std::string countLabel() const;  // "Загруженно данных: N"
    std::string fileLabel() const;   // "Последний загруженный файл PATH"
};

struct ReadOptions {
    ImportKind kind = ImportKind::OneMeasurement;
    bool multiLine = false;  // "В файле Excel несколько линий"
};

// Reads the first worksheet of the file and parses it. A workbook that cannot be read gives
// "ошибка при открытии: " and the reason.
ImportReading readImportWorkbook(const std::filesystem::path& workbook, const ReadOptions& opt,
                                 const catalogs::ConductorCatalog& conductors);
// Parses a sheet already read.
ImportReading parseImportSheet(const Sheet& sheet, const ReadOptions& opt,
                               const catalogs::ConductorCatalog& conductors);

}  // namespace excel
