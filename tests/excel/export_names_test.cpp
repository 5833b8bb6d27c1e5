// The names the exports give their workbooks, and where they look for the templates.
#include <gtest/gtest.h>

#include "excel/export.h"
#include "excel_test_util.h"

using testutil::TempDir;

// File names never leave the chosen folder and never hit a device name.
TEST(ExportNames, SafeFileNames) {
    struct Case {
        const char* from;
        const char* to;
        const char* name;
    };
    // Each name is the two ends joined by a space, plus ".xlsx". Slashes, backslashes, colons,
    // wildcards, quotes, angle brackets, pipes, tabs and newlines become "_", and so does a
    // leading dot. Device names such as CON, NUL and COM1 get a "_" prefix, in any case and also
    // with an extension. LPT10 and CONSOLE are not device names, so they stay as they are.
    const Case cases[] = {
        {"ПС Северная", "ПС Заречная", "ПС Северная ПС Заречная.xlsx"},
        {"../..", "etc/passwd", "_._.. etc_passwd.xlsx"},
        {"a\\b", "c:d*e?f", "a_b c_d_e_f.xlsx"},
        {"\"<x>\"", "|y|", "__x__ _y_.xlsx"},
        {"tab\there", "new\nline", "tab_here new_line.xlsx"},
        {".hidden", "", "_hidden .xlsx"},
        {"CON", "", "_CON .xlsx"},
        {"nul.txt", "x", "_nul.txt x.xlsx"},
        {"Com1", "", "_Com1 .xlsx"},
        {"LPT10", "", "LPT10 .xlsx"},
        {"CONSOLE", "", "CONSOLE .xlsx"},
    };
    // A fresh line per case, so only the two end names differ between cases.
    for (const auto& c : cases) {
        model::TyLine l;
        l.NameFrom = c.from;
        l.NameTo = c.to;
        EXPECT_EQ(excel::lineWorkbookName(l), c.name) << c.from << "|" << c.to;
    }
    model::TyLine l;
    l.NameFrom = "ПС А";
    l.NameTo = "ПС/Б";
    EXPECT_EQ(excel::minimalWorkbookName(l), "ПС А ПС_Б (минимальная выгрузка).xlsx");
    EXPECT_EQ(excel::allLinesWorkbookName("/data/ВЛ 110 кВ Северная - Заречная.ksr"),
              "Все линии ВЛ 110 кВ Северная - Заречная.xlsx");
    // The file name ".ksr" is taken whole as its own stem, and its leading dot then becomes "_",
    // giving "_ksr".
    EXPECT_EQ(excel::allLinesWorkbookName(".ksr"), "Все линии _ksr.xlsx");
}

TEST(ExportNames, TemplateFolders) {
    TempDir a, b;
    // Two distinct folders are kept in the order given.
    EXPECT_EQ(excel::templateFolders(a.path, b.path), (std::vector<std::filesystem::path>{a.path, b.path}));
    // a.path / "." names the same folder as a.path, so it is listed only once.
    EXPECT_EQ(excel::templateFolders(a.path, a.path / "."), (std::vector<std::filesystem::path>{a.path}));
}
