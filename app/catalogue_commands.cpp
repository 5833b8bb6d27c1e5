/*
 * Wraps catalogue changes as named history commands of the session and writes the catalogues to
 * the data folder. Saving first checks that each target file was read at load, then writes, then
 * stores what was written back into the session through editCatalogue and marks the documents
 * saved. Every failure is told through the Asker and returns false or none. The exchange file is
 * written from a given catalogue and read back onto a copy of the one in force; the caller gets
 * that copy only after the user accepts any conductors it would cut off.
 */
#include "app/catalogue_commands.h"

#include <exception>

#include "catalogs/conductor_grid.h"
#include "catalogs/ko_catalog.h"
#include "model/files.h"

namespace app {

namespace {

// A file the session did not read at load is never overwritten; the user is told why and the
// caller gives up.
bool mayWriteTold(const Session& s, const std::filesystem::path& path, Asker& asker) {
    if (s.mayWrite(path)) return true;
    asker.tell("Файл " + model::pathText(path) + " не был прочитан при загрузке; он не перезаписывается.", Box::Error);
    return false;
}

}  // namespace

bool editConductorCatalogue(Session& s, const std::string& what,
                            const std::function<void(catalogs::ConductorCatalog&)>& edit) {
    // The name and the document tag make this edit a history command of its own; the result is
    // whatever editCatalogue returns.
    return s.editCatalogue("Изменение каталога проводов: " + what, Document::Conductors,
                           [&](catalogs::Catalogues& c) { edit(c.conductors); });
}

bool editClearanceTables(Session& s, const std::string& what,
                         const std::function<void(catalogs::ClearanceTables&)>& edit) {
    return s.editCatalogue("Изменение допустимых габаритов: " + what, Document::Clearances,
                           [&](catalogs::Catalogues& c) { edit(c.clearances); });
}

bool editEquipmentCatalogue(Session& s, const std::string& what,
                            const std::function<void(std::vector<model::TyKO>&)>& edit) {
    return s.editCatalogue("Изменение каталога оборудования: " + what, Document::Equipment,
                           [&](catalogs::Catalogues& c) { edit(c.KOCat); });
}

bool saveConductorCatalogue(Session& s, Asker& asker, const catalogs::ConductorCatalog* pendingImport) {
    const auto condPath = s.dataFolder / s.config.CatFile;
    // The clearance file is the one of the rules edition in force.
    const auto gabPath = s.dataFolder / catalogs::clearanceFileName(s.cats.RulesEdition);
    // Both paths are checked before anything is written, so a refusal of either leaves both files
    // untouched.
    if (!mayWriteTold(s, condPath, asker) || !mayWriteTold(s, gabPath, asker)) return false;
    catalogs::ConductorCatalog next = pendingImport ? *pendingImport : s.cats.conductors;
    // Entries without a type are removed from the copy before writing, and their count is told at
    // the end.
    const int nameless = catalogs::dropNameless(next);
    try {
        catalogs::SaveConductorCatalogue(condPath, next);
        catalogs::SaveClearanceCatalogue(gabPath, s.cats.clearances);
    } catch (const std::exception& e) {
        asker.tell(e.what(), Box::Error);
        return false;
    }
    // What was written is the catalogue now: the import, or the entries with a type.
    s.editCatalogue(pendingImport ? "Импорт каталога проводов" : "Сохранение каталога проводов", Document::Conductors,
                    [&](catalogs::Catalogues& c) { c.conductors = std::move(next); });
    s.markCatalogueSaved(Document::Conductors);
    s.markCatalogueSaved(Document::Clearances);
    if (nameless > 0)
        asker.tell("Записи без типа провода не сохранены: " + std::to_string(nameless) + ".", Box::Information);
    return true;
}

bool saveEquipmentCatalogue(Session& s, Asker& asker) {
    const auto path = s.dataFolder / catalogs::kKOFileName;
    if (!mayWriteTold(s, path, asker)) return false;
    // Works on a copy, so the session keeps its list until the file has been written.
    auto next = s.cats.KOCat;
    const std::size_t nameless = catalogs::dropNameless(next);
    try {
        catalogs::SaveKOCatalogue(path, next);
    } catch (const std::exception& e) {
        asker.tell(e.what(), Box::Error);
        return false;
    }
    s.editCatalogue("Сохранение каталога оборудования", Document::Equipment,
                    [&](catalogs::Catalogues& c) { c.KOCat = std::move(next); });
    s.markCatalogueSaved(Document::Equipment);
    if (nameless > 0)
        asker.tell("Записи без полного наименования не сохранены: " + std::to_string(nameless) + ".", Box::Information);
    return true;
}

bool exportConductorExchange(const Session& s, Asker& asker, const catalogs::ConductorCatalog& shown) {
    // Only the file is touched and the session stays as it is; a failure is told and returns
    // false.
    try {
        // Every value exactly as stored: importing the file back changes nothing.
        model::writeFileAtomically(s.dataFolder / kConductorExchangeFile,
                                   catalogs::exportGridText(catalogs::conductorExportGrid(shown)));
        return true;
    } catch (const std::exception& e) {
        asker.tell(e.what(), Box::Error);
        return false;
    }
}

std::optional<catalogs::ConductorCatalog> readConductorExchange(const Session& s, Asker& asker) {
    // The import works on a copy of the catalogue in force, so the session is never changed here.
    catalogs::ConductorCatalog next = s.cats.conductors;
    try {
        const auto path = s.dataFolder / kConductorExchangeFile;
        const auto g = catalogs::importGridText(model::readWholeFile(path), path.string());
        // Rows beyond the present entries are new entries (the grid does not carry AlfaR).
        for (int j = next.CatCount + 1; j <= std::min(catalogs::kMaxCat, int(g.size()) - 1); ++j) {
            next.Cat[j] = model::TyConductor{};
            next.Cat[j].AlfaR = catalogs::kAddedAlfaR;
            next.CatFrz[j] = next.CatSAl[j] = next.CatSSt[j] = 0;
        }
        catalogs::takeConductorGrid(next, g);
    } catch (const std::exception& e) {
        asker.tell(e.what(), Box::Error);
        return std::nullopt;
    }
    // Spans and buses follow the catalogue by mark and nominal sections: say which of them
    // the import would cut off before it is taken.
    const auto lost = catalogs::keysLostByChange(s.cats.conductors, next, s.set);
    if (!lost.empty()) {
        std::string list;
        for (const auto& l : lost)
            list += "\n    " + l.text + " — пролетов: " + std::to_string(l.spans) +
                    ", ошиновок и шин: " + std::to_string(l.buses);
        const std::string text =
            "В импортируемом каталоге нет проводов (марка и номинальные сечения), которые используются "
            "в открытом файле линий:" +
            list + "\n\nЭти пролеты и ошиновки перестанут обновляться из каталога. Принять импорт?";
        // Any answer but Yes refuses the import.
        if (asker.ask(text, Box::Warning, Buttons::YesNo) != Answer::Yes) return std::nullopt;
    }
    return next;
}

}  // namespace app
