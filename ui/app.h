#pragma once
// The program's working data and its file and start-up logic, apart from the widgets.
#include <QString>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogs/catalogues.h"
#include "engine/context.h"
#include "model/config.h"
#include "model/line_set.h"
#include "ui/asker.h"

namespace ui {

QString qs(const std::string& utf8);
std::string us(const QString& s);

class App {
public:
    // programFolder: where the reference files were installed; dataFolder: where settings
    // and catalogues are read and written.
    App(std::filesystem::path programFolder, std::filesystem::path dataFolder);

    std::filesystem::path programFolder, dataFolder;
    model::Config config;
    model::FolderFile folder;  // LineFolder, FileIndex
    std::vector<std::string> fileList;
    catalogs::Catalogues cats;
    model::LineSet set;
    bool twoPointMethod = false;  // the span page's "По двум замерам"
    // Files that exist but could not be read: never written over.
    std::vector<std::filesystem::path> unreadable;
    // False, with a message, when path was not read correctly and must not be replaced.
    bool mayWrite(const std::filesystem::path& path, Asker& asker) const;

    engine::CalcContext context() const;

    // Reads ksr.cfg and LODL.txt (defaults written when missing) and scans the folder.
    void loadConfig();
    void saveConfig();
    // Loads the three catalogues; returns the messages of damaged files.
    std::vector<std::string> loadCatalogues();
    void setRulesEdition(int edition);

    void scanFolder();
    // Opens fileName (a name that does not exist gives one default line). A file that cannot
    // be read leaves the line set as it was and is reported through asker.
    bool openFile(const std::filesystem::path& fileName, Asker& asker);
    // Save; asks for a new name when there is no file to save to. False when nothing was saved.
    bool save(Asker& asker);
    bool saveAs(Asker& asker);
    bool newFile(Asker& asker);
    bool deleteFile(int row, Asker& asker);
    bool chooseFolder(Asker& asker);

    // The start-up folder check: opens the remembered file, or asks what to do with an
    // empty folder. False when the user chose to leave the program.
    bool checkLineFolder(Asker& asker);

private:
    bool writeTo(const std::filesystem::path& p, Asker& asker);
};

}  // namespace ui
