/*
 * Checks every number of the three catalogues against the range table and turns the first one that
 * fails into a message. Each public check builds a Checker for its catalogue kind and sets an
 * entry prefix with at(). It then feeds the fields in a fixed order. check() looks up the row by
 * kind and field name, and once a problem is held every later call returns at once, so the message
 * names the first bad number in reading order. The field names passed below must match rows of
 * kCatalogueRanges, or rangeOf throws.
 */
#include "catalogs/catalogue_ranges.h"

#include <cmath>
#include <limits>
#include <string_view>

#include "model/format.h"

namespace catalogs {

namespace {
// Bound of the reserved rows. With -kAny..kAny the comparisons accept any value, so only the
// isfinite test in check can refuse such an element.
constexpr double kAny = std::numeric_limits<double>::infinity();
using K = CatalogueKind;
}  // namespace

// clang-format off
const std::vector<CatalogueRange> kCatalogueRanges = {
    // The conductor catalogue: each entry and its elements of the parallel tables.
    {K::Conductors, "SAlNom", "nominal aluminium section", "mm²", 0, 5000},
    {K::Conductors, "SStNom", "nominal steel section", "mm²", 0, 5000},
    {K::Conductors, "D", "diameter", "cm", 0, 20},
    {K::Conductors, "DSt", "steel core diameter", "cm", 0, 20},
    {K::Conductors, "R20", "resistance at 20 °C", "Ohm/km", 0, 100},
    {K::Conductors, "AlfaR", "temperature coefficient of resistance", "1/°C", 0, 0.01},
    {K::Conductors, "MAl", "aluminium mass", "kg/km", 0, 100000},
    {K::Conductors, "MSt", "steel mass", "kg/km", 0, 100000},
    {K::Conductors, "TMax", "maximum conductor temperature", "°C", 0, 300},
    {K::Conductors, "CatFrz", "breaking force", "N", 0, 1e7},
    {K::Conductors, "CatSAl", "aluminium section", "mm²", 0, 5000},
    {K::Conductors, "CatSSt", "steel section", "mm²", 0, 5000},
    // The clearance tables of a rules edition.
    {K::Clearances, "GabGround", "permissible clearance to the ground", "m", 0, 100},
    {K::Clearances, "GabLines", "distance between crossing conductors", "m", 0, 100},
    {K::Clearances, "GabLines reserved", "reserved element", "", -kAny, kAny},
    {K::Clearances, "GabObjects", "permissible clearance to an object", "m", 0, 100},
    {K::Clearances, "GabObjects reserved", "reserved element", "", -kAny, kAny},
    {K::Clearances, "IceByRegion", "design ice wall", "cm", 0, 50},
    {K::Clearances, "WindByRegion", "design wind speed", "m/s", 0, 100},
    // The terminal equipment catalogue.
    {K::Equipment, "Inom", "rated current", "A", 0, 100000},
    {K::Equipment, "Unom", "rated voltage", "V", 0, 2000000},
    {K::Equipment, "DDTN", "long-term permissible current", "A", 0, 100000},
    {K::Equipment, "ADTN", "emergency permissible current", "A", 0, 100000},
    {K::Equipment, "KOType", "kind of equipment", "", 0, 3},
};
// clang-format on

namespace {

// Linear search by kind and field name. A pair with no row throws std::logic_error instead of
// giving a message.
const CatalogueRange& rangeOf(K kind, std::string_view field) {
    for (const auto& r : kCatalogueRanges)
        if (r.catalogue == kind && field == r.field) return r;
    throw std::logic_error("no catalogue range for " + std::string(field));
}

// An empty unit string leaves the text bare, so a unitless field like KOType gets no trailing
// space.
std::string withUnit(const std::string& x, const char* unit) { return *unit ? x + " " + unit : x; }

// Collects the first number out of its range.
class Checker {
public:
    explicit Checker(K kind) : kind_(kind) {}
    // name: the field as the message says it ("D", "GabGround[3][1]"); row: its table row.
    void check(std::string_view row, const std::string& name, double x) {
        // Only the first problem is kept. Later calls still run through the loops but stop here,
        // so a later bad number never replaces the earlier message.
        if (problem_) return;
        const CatalogueRange& r = rangeOf(kind_, row);
        // isfinite is what refuses infinities on the reserved rows, whose infinite bounds would
        // pass the comparisons. Both ends are inclusive: D = 20 passes, while D = 20.5 fails.
        if (std::isfinite(x) && x >= r.lo && x <= r.hi) return;
        // where_ is the prefix from the last at() call and stays empty for the clearance tables,
        // which never set one. Example: D = 25 gives "diameter D = 25 cm, plausible 0..20 cm"
        // after the entry prefix.
        std::string text = where_ + r.what + " " + name;
        if (std::isnan(x))
            text += " is not a number";
        else if (std::isinf(x))
            text += " is infinite";
        else
            text += " = " + withUnit(model::fmt("%g", x), r.unit) + ", plausible " +
                    withUnit(model::fmt("%g", r.lo) + ".." + model::fmt("%g", r.hi), r.unit);
        problem_ = std::move(text);
    }
    // For plain record fields the name in the message is the row name itself; table elements pass
    // an indexed name instead.
    void check(std::string_view row, double x) { check(row, std::string(row), x); }
    // The prefix holds for every following message until the next call.
    void at(std::string where) { where_ = std::move(where); }
    std::optional<std::string> problem() const { return problem_; }

private:
    K kind_;
    std::string where_;
    std::optional<std::string> problem_;
};

// One subscript: index(3) + index(1) gives "[3][1]".
std::string index(int a) { return "[" + std::to_string(a) + "]"; }

}  // namespace

std::optional<std::string> conductorCatalogueProblem(const ConductorCatalog& c) {
    Checker ck(K::Conductors);
    // Only entries 1..CatCount are checked, and the parallel tables are checked at the same j, so
    // slots past CatCount are never inspected.
    for (int j = 1; j <= c.CatCount; ++j) {
        const auto& e = c.Cat[j];
        ck.at("entry " + std::to_string(j) + " (" + e.Mark + model::fmt(" %g/%g", double(e.SAlNom), double(e.SStNom)) +
              "): ");
        ck.check("SAlNom", e.SAlNom);
        ck.check("SStNom", e.SStNom);
        ck.check("D", e.D);
        ck.check("DSt", e.DSt);
        ck.check("R20", e.R20);
        ck.check("AlfaR", e.AlfaR);
        ck.check("MAl", e.MAl);
        ck.check("MSt", e.MSt);
        ck.check("TMax", e.TMax);
        // Parallel-table elements are named with their index, since they are not fields of the
        // entry record.
        ck.check("CatFrz", "CatFrz" + index(j), c.CatFrz[j]);
        ck.check("CatSAl", "CatSAl" + index(j), c.CatSAl[j]);
        ck.check("CatSSt", "CatSSt" + index(j), c.CatSSt[j]);
    }
    return ck.problem();
}

std::optional<std::string> clearanceTablesProblem(const ClearanceTables& t) {
    Checker ck(K::Clearances);
    // There are 8 rows per table. In GabLines only element 0 has a finite range and elements 1..23
    // fall to the reserved row; in GabObjects elements 0..4 are ranged and 5..6 reserved.
    for (int v = 0; v < 8; ++v) {
        for (int k = 0; k < 4; ++k) ck.check("GabGround", "GabGround" + index(v) + index(k), t.GabGround[v][k]);
        for (int k = 0; k < 24; ++k)
            ck.check(k == 0 ? "GabLines" : "GabLines reserved", "GabLines" + index(v) + index(k), t.GabLines[v][k]);
        for (int k = 0; k < 7; ++k)
            ck.check(k < 5 ? "GabObjects" : "GabObjects reserved", "GabObjects" + index(v) + index(k),
                     t.GabObjects[v][k]);
    }
    // All ten regions are checked, including 8..10, which setDefaultRegions does not fill.
    for (int k = 1; k <= 10; ++k) {
        ck.check("IceByRegion", "IceByRegion" + index(k), t.IceByRegion[k]);
        ck.check("WindByRegion", "WindByRegion" + index(k), t.WindByRegion[k]);
    }
    return ck.problem();
}

std::optional<std::string> equipmentCatalogueProblem(const std::vector<model::TyKO>& cat) {
    Checker ck(K::Equipment);
    // Equipment entries are numbered from 0 in the message, while conductor entries start at 1.
    for (std::size_t n = 0; n < cat.size(); ++n) {
        const auto& k = cat[n];
        ck.at("entry " + std::to_string(n) + " (" + k.FullName + "): ");
        ck.check("Inom", k.Inom);
        ck.check("Unom", k.Unom);
        // The current tables are checked at indices 1..13 for each entry.
        for (int c = 1; c <= 13; ++c) {
            ck.check("DDTN", "DDTN" + index(c), k.DDTN[c]);
            ck.check("ADTN", "ADTN" + index(c), k.ADTN[c]);
        }
        ck.check("KOType", k.KOType);
    }
    return ck.problem();
}

}  // namespace catalogs
