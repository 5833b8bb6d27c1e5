/*
 * Loads the conductor, clearance and equipment catalogues from the data folder in that order, and
 * opens a line file against the conductor catalogue. LoadCatalogues records each failure in a
 * LoadReport instead of throwing, so the caller decides what to stop. OpenLineFile uses
 * RefreshConductors to bring each span's conductor data into line with the loaded catalogue.
 */
#include "catalogs/catalogues.h"

#include "model/bytes.h"
#include "model/config.h"
#include "model/files.h"
#include "model/line_file.h"

namespace catalogs {

LoadReport LoadCatalogues(Catalogues& cats, const std::filesystem::path& dataFolder, const std::string& named) {
    LoadReport rep;
    const std::string catFile = model::isPlainCatalogueName(named) ? named : std::string(model::kDefaultCatFile);
    try {
        rep.conductorFileFound = LoadConductorCatalogue(cats.conductors, dataFolder / catFile);
    } catch (const std::exception& e) {
        // A throw means the file was there but could not be used, so it counts as found; the
        // conductor catalogue keeps its previous content.
        rep.conductorFileFound = true;
        rep.conductorDamaged = true;
        rep.errors.push_back(e.what());
        rep.damaged.push_back(dataFolder / catFile);
    }
    try {
        rep.clearanceFileFound =
            LoadClearanceCatalogue(cats.clearances, dataFolder / clearanceFileName(cats.RulesEdition));
    } catch (const std::exception& e) {
        rep.clearanceDamaged = true;
        rep.errors.push_back(e.what());
        rep.damaged.push_back(dataFolder / clearanceFileName(cats.RulesEdition));
        // A damaged clearance file returns before the equipment catalogue and the sort.
        return rep;
    }
    if (!rep.clearanceFileFound) return rep;
    try {
        LoadKOCatalogue(cats.KOCat, dataFolder / kKOFileName);
    } catch (const model::FormatError& e) {
        rep.koDamaged = true;
        rep.errors.push_back(e.what());
        rep.damaged.push_back(dataFolder / kKOFileName);
    } catch (const model::FileRefused& e) {
        rep.koDamaged = true;
        rep.errors.push_back(e.what());
        rep.damaged.push_back(dataFolder / kKOFileName);
    } catch (const std::exception& e) {
        // Any other exception is only listed as an error: koDamaged stays false and no path goes
        // into damaged.
        rep.errors.push_back(e.what());
    }
    // The sort runs on every path that gets this far, including one where the conductor file was
    // damaged and the old entries remain.
    SortLoadOrder(cats.conductors);
    return rep;
}

void useForNewSpans(model::LineSet& set, const Catalogues& cats) { set.NewSpanConductor = firstEntry(cats.conductors); }

void RefreshConductors(std::vector<model::TyLine>& lines, const ConductorCatalog& cat) {
    for (std::size_t li = 1; li < lines.size(); ++li) {
        auto& l = lines[li];
        for (std::size_t si = 1; si < l.Spans.size(); ++si) {
            auto& s = l.Spans[si];
            // Linear scan for each span. The first entry whose mark and dimensions match exactly
            // wins, and a span with no match keeps its conductor.
            for (int j = 1; j <= cat.CatCount; ++j) {
                const auto& e = cat.Cat[j];
                // Exact comparisons: the entry is the same conductor, only its data may differ.
                if (e.Mark == s.Pr.Mark && e.SAlNom == s.Pr.SAlNom && e.SStNom == s.Pr.SStNom && e.D == s.Pr.D &&
                    e.DSt == s.Pr.DSt) {
                    s.Pr = e;
                    s.Frz = cat.CatFrz[j];
                    break;
                }
            }
        }
    }
}

OpenOutcome OpenLineFile(model::LineSet& set, const std::filesystem::path& fileName, const ConductorCatalog& cat) {
    std::error_code ec;
    // An error from exists is held in ec and treated as a missing file, so the default line is
    // built.
    if (!std::filesystem::exists(fileName, ec)) {
        set.LineCount = 1;
        set.CurLine = 1;
        model::InitLine(set, 1);
        // Lines is indexed from 1, as the loops of RefreshConductors show, so one line needs two
        // elements.
        set.Lines.resize(2);
        return OpenOutcome::MissingFileDefaultLine;
    }
    // ReadLineFile throws before ReplaceLines on an unreadable file, so the set stays as it was.
    auto lines = model::ReadLineFile(fileName);
    RefreshConductors(lines, cat);
    model::ReplaceLines(set, std::move(lines));
    return OpenOutcome::Read;
}

}  // namespace catalogs
