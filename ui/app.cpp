/*
 * Holds the program's working state (settings, the line folder and its file list, the catalogues
 * and the open line set) and runs the file and start-up commands on it. All reports and questions
 * go through an Asker, so the same logic runs under real dialogs or a script. loadConfig fills
 * folder and scans it, so it must come before the folder commands. loadCatalogues fills cats and
 * the unreadable list that mayWrite checks. Commands that change the current file update
 * config.FileName and rescan fileList, so that folder.FileIndex can point into the fresh list.
 */
#include "ui/app.h"

#include "model/bytes.h"
#include "model/files.h"
#include "model/line_commands.h"
#include "model/line_edits.h"
#include "model/line_file.h"
#include "model/text.h"

namespace ui {

// The explicit length is passed, so a zero byte inside the string does not cut it short.
QString qs(const std::string& utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }
std::string us(const QString& s) { return s.toStdString(); }

App::App(std::filesystem::path program, std::filesystem::path data)
    : programFolder(std::move(program)), dataFolder(std::move(data)) {}

// The context keeps a pointer to cats.clearances, so it is valid only while this App lives and it
// sees any later catalogue reload.
engine::CalcContext App::context() const { return engine::CalcContext{&cats.clearances, config.TDop, twoPointMethod}; }

void App::loadConfig() {
    auto lc = model::LoadConfig(dataFolder);
    config = lc.config;
    folder = lc.folder;
    scanFolder();
}

void App::saveConfig() { model::SaveConfig(dataFolder, config, folder); }

// The search compares exact path values, so the same file written another way (relative against
// absolute) does not match.
bool App::mayWrite(const std::filesystem::path& path, Asker& asker) const {
    for (const auto& p : unreadable)
        if (p == path) {
            asker.tell(QStringLiteral("Файл ") + qs(path.string()) +
                           QStringLiteral(" не был прочитан при загрузке; он не перезаписывается."),
                       Box::Error);
            return false;
        }
    return true;
}

std::vector<std::string> App::loadCatalogues() {
    auto rep = catalogs::LoadCatalogues(cats, dataFolder, config.CatFile);
    // The list is replaced rather than extended, so a file that reads correctly on a later load
    // becomes writable again.
    unreadable = rep.damaged;
    catalogs::useForNewSpans(set, cats);
    return rep.errors;
}

void App::setRulesEdition(int edition) {
    cats.RulesEdition = edition;
    loadCatalogues();
}

// An empty LineFolder is scanned as the root folder.
void App::scanFolder() { fileList = model::ScanLineFolder(folder.LineFolder.empty() ? "/" : folder.LineFolder); }

bool App::openFile(const std::filesystem::path& fileName, Asker& asker) {
    try {
        // The name is cut to 255 characters, and it is stored only after OpenLineFile returns
        // without throwing.
        const std::string name = model::fitText(fileName.string(), 255);
        catalogs::OpenLineFile(set, fileName, cats.conductors);
        // Only a file that was read becomes the one Save and exit write to.
        config.FileName = name;
        // Lines are numbered from 1 to LineCount.
        for (int li = 1; li <= set.LineCount; ++li) model::normalizeVoltage(set.line(li));
        return true;
    } catch (const std::exception& e) {
        asker.tell(qs(e.what()), Box::Error);
        return false;
    }
}

bool App::writeTo(const std::filesystem::path& p, Asker& asker) {
    try {
        model::WriteLineFile(p, set);
        return true;
    } catch (const std::exception& e) {
        asker.tell(qs(e.what()), Box::Error);
        return false;
    }
}

bool App::save(Asker& asker) {
    const std::filesystem::path name = config.FileName;
    if (model::SaveLineFile(set, name) == model::SaveOutcome::Saved) return true;
    // Any outcome other than Saved means there is no file to write to. The user is told so, then
    // asked for a new name; the button pressed is not examined.
    asker.ask(qs(model::kSaveNeedsNewMessage), Box::Confirmation, Buttons::Yes);
    return newFile(asker);
}

bool App::saveAs(Asker& asker) {
    auto name = asker.chooseLineFile(qs(programFolder.string()), false);
    if (!name) return false;
    std::filesystem::path p = us(*name);
    if (!writeTo(p, asker)) return false;
    config.FileName = p.string();
    scanFolder();
    openFile(p, asker);
    // The last row of the rescanned list becomes the selected one.
    folder.FileIndex = int(fileList.size()) - 1;
    return true;
}

bool App::newFile(Asker& asker) {
    auto name = asker.chooseLineFile(qs(programFolder.string()), false);
    if (!name) return false;
    std::filesystem::path p = us(*name);
    try {
        model::NewLineFile(set, p);
    } catch (const std::exception& e) {
        asker.tell(qs(e.what()), Box::Error);
        return false;
    }
    config.FileName = p.string();
    scanFolder();
    openFile(p, asker);
    // The row whose name matches the new file's name is selected; when no name matches, FileIndex
    // stays as it was.
    for (std::size_t r = 0; r < fileList.size(); ++r)
        if (fileList[r] == p.filename().string()) folder.FileIndex = int(r);
    return true;
}

bool App::deleteFile(int row, Asker& asker) {
    if (row < 0 || row >= int(fileList.size())) return false;
    if (asker.ask(QStringLiteral("Вы действительно хотите удалить данный файл?"), Box::Custom, Buttons::YesCancel) ==
        Answer::Cancel)
        return false;
    try {
        model::DeleteLineFile(folder.LineFolder, fileList[std::size_t(row)]);
    } catch (const std::exception& e) {
        asker.tell(qs(e.what()), Box::Error);
        return false;
    }
    scanFolder();
    return true;
}

bool App::chooseFolder(Asker& asker) {
    // An open file is saved first, even when the folder dialog that follows is cancelled.
    if (!config.FileName.empty()) save(asker);
    auto dir = asker.chooseFolder(QStringLiteral("Выберите папку с файлами"), qs(folder.LineFolder));
    if (!dir) return false;
    folder.LineFolder = us(*dir);
    return true;
}

bool App::checkLineFolder(Asker& asker) {
    // Loops until the folder holds files or the user chooses Cancel. Yes picks another folder, and
    // a cancelled pick simply rescans the same one. Creating an empty file saves a one-line set
    // into dataFolder and switches to that folder. The Excel branch only shows a message and
    // resets the set, then the question is asked again.
    for (;;) {
        scanFolder();
        if (!fileList.empty()) break;
        const QString where = qs(folder.LineFolder);
        const Answer a =
            asker.ask(QStringLiteral("В папке ") + where +
                          QStringLiteral(" отсутствуют файлы,(Yes - выбрать другую папку, No - Создать файл, "
                                         "Cansel - выйти из программы)"),
                      Box::Custom, Buttons::YesNoCancel);
        if (a == Answer::Cancel) return false;
        if (a == Answer::Yes) {
            if (auto dir = asker.chooseFolder(QStringLiteral("Выберите папку с файлами"), where))
                folder.LineFolder = us(*dir);
            continue;
        }
        if (asker.ask(QStringLiteral("Создать новый файл (Yes - создать пустой, No - импорт из excel)"), Box::Custom,
                      Buttons::YesNo) == Answer::Yes) {
            folder.LineFolder = dataFolder.string();
            set.LineCount = 0;
            set.Lines.resize(1);
            model::AddLine(set);
            config.FileName = (dataFolder / "Новый файл.ksr").string();
            save(asker);
            continue;
        }
        asker.ask(QStringLiteral("Загрузить из excel (Yes - по одному замеру, No - по двум замерам)"), Box::Custom,
                  Buttons::YesNo);
        asker.tell(QStringLiteral("Загрузка из Excel появится в следующей версии программы."), Box::Information);
        set.LineCount = 0;
        set.Lines.resize(1);
        model::AddLine(set);
    }
    if (folder.FileIndex < 0 || folder.FileIndex >= int(fileList.size())) {
        // A row beyond the list names no file: one default line, as for a missing file, and
        // Save asks for a name.
        config.FileName.clear();
        set.LineCount = 1;
        set.CurLine = 1;
        set.Lines.resize(1);
        model::InitLine(set, 1);
        return true;
    }
    // A file that fails to open is reported by openFile, but start-up still carries on.
    openFile(model::lineFilePath(folder.LineFolder, fileList[std::size_t(folder.FileIndex)]), asker);
    return true;
}

}  // namespace ui
