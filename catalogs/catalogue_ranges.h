#pragma once
// The plausible range of every number the conductor, clearance and equipment catalogues
// hold, with its unit. A catalogue with a number outside its range, or NaN, or infinite, is
// damaged: it is refused when it is loaded (and so stops what depends on it) and when it
// would be saved.
#include <optional>
#include <string>
#include <vector>

#include "catalogs/clearance_catalog.h"
#include "catalogs/conductor_catalog.h"
#include "model/records.h"

namespace catalogs {

enum class CatalogueKind { Conductors, Clearances, Equipment };

struct CatalogueRange {
    CatalogueKind catalogue;
    const char* field;  // as in the record or table
    const char* what;
    const char* unit;
    double lo, hi;  // infinite bounds: any finite number (elements stored but never used)
};
// The table: one row per number of the three catalogues.
extern const std::vector<CatalogueRange> kCatalogueRanges;

// The first number out of its range, naming the entry or the table element and the field
// ("entry 3 (АС 95/16): diameter D = -1 cm, plausible 0..20 cm"); nullopt when every number
// is plausible. Only the entries 1..CatCount of a conductor catalogue count.
std::optional<std::string> conductorCatalogueProblem(const ConductorCatalog& c);
std::optional<std::string> clearanceTablesProblem(const ClearanceTables& t);
std::optional<std::string> equipmentCatalogueProblem(const std::vector<model::TyKO>& cat);

}  // namespace catalogs
