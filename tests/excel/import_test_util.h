#pragma once
// Shared by the import tests: a temporary folder, the shipped catalogues, and reading a
// workbook made from rows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalogs/catalogues.h"
#include "excel/import_read.h"
#include "import_workbooks.h"
#include "test_util.h"

namespace importtest {

using testutil::TempDir;

// The catalogues built beside the programs (АС 240/32 and АС 300/39 among them).
inline const catalogs::Catalogues& shipped() {
    static const catalogs::Catalogues cats = [] {
        catalogs::Catalogues c;
        auto rep = catalogs::LoadCatalogues(c, KSR_DATA_DIR, "glld.cat");
        if (!rep.conductorFileFound || !rep.clearanceFileFound) throw std::runtime_error("no shipped catalogues");
        return c;
    }();
    return cats;
}

inline std::filesystem::path fixture(const std::string& name) {
    return std::filesystem::path(KSR_SOURCE_DIR) / "tests/excel/fixtures" / name;
}

// Writes the rows as an .xlsx and reads them back through the import.
inline excel::ImportReading readRows(const std::vector<wb::Row>& rows,
                                     excel::ImportKind kind = excel::ImportKind::OneMeasurement, bool multi = false) {
    TempDir d;
    const auto path = d.path / "book.xlsx";
    wb::writeXlsx(path, rows, excel::columnCount(kind));
    return excel::readImportWorkbook(path, {kind, multi}, shipped().conductors);
}

inline std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += x + "\n";
    return s;
}

}  // namespace importtest
