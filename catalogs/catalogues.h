#pragma once
// All reference data in memory, and their loading.
#include <filesystem>
#include <string>
#include <vector>

#include "catalogs/clearance_catalog.h"
#include "catalogs/conductor_catalog.h"
#include "catalogs/ko_catalog.h"
#include "model/line_set.h"

namespace catalogs {

struct Catalogues {
    ConductorCatalog conductors;
    ClearanceTables clearances;
    std::vector<model::TyKO> KOCat;
    int RulesEdition = 7;  // 7 = ПУЭ 7, 6 = ПУЭ 6
};

struct LoadReport {
    bool conductorFileFound = false;
    bool clearanceFileFound = false;
    std::vector<std::string> errors;             // damaged or unreadable files, one line each
    std::vector<std::filesystem::path> damaged;  // files that exist but could not be read
    // Which catalogue is damaged: the calculations depend on the conductor and clearance ones.
    bool conductorDamaged = false, clearanceDamaged = false, koDamaged = false;
};

// Conductor catalogue, then the clearance file of the rules edition (missing: stop there,
// the equipment catalogue is not loaded and the conductors are not sorted), then the
// equipment catalogue, then the load-order sort. A damaged file is reported and leaves
// its catalogue as it was. A catFile that is no plain "*.cat" name is not followed out of
// the data folder: the default "glld.cat" is read instead.
LoadReport LoadCatalogues(Catalogues& cats, const std::filesystem::path& dataFolder, const std::string& catFile);

// Makes the catalogue's entry 1 what new spans copy.
void useForNewSpans(model::LineSet& set, const Catalogues& cats);

// Copies the catalogue entry into every span whose conductor has the same mark and
// dimensions (first match), with its breaking force.
void RefreshConductors(std::vector<model::TyLine>& lines, const ConductorCatalog& cat);

enum class OpenOutcome { Read, MissingFileDefaultLine };
// The Open command without its dialog: a name that does not exist gives one default line;
// otherwise the file replaces the line set (line 1, span 1 current) and the conductors are
// refreshed. A file that cannot be read throws and leaves the line set unchanged.
OpenOutcome OpenLineFile(model::LineSet& set, const std::filesystem::path& fileName, const ConductorCatalog& cat);

}  // namespace catalogs
