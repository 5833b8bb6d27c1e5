/*
 * Reads, writes, checks and names the clearance file of a rules edition. The file holds the three
 * clearance tables as consecutive floats, row by row, optionally followed by ten ice and ten wind
 * region values. Loading parses into a copy and validates it through clearanceTablesProblem; only
 * then does it replace the caller's tables.
 */
#include "catalogs/clearance_catalog.h"

#include "catalogs/catalogue_ranges.h"
#include "model/bytes.h"
#include "model/files.h"

namespace catalogs {

void setDefaultRegions(ClearanceTables& t) {
    // Only regions 1..7 get defaults; 8..10 keep what the tables held before.
    const float ice[7] = {1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f};
    const float wind[7] = {25, 29, 32, 36, 40, 45, 49};
    for (int k = 1; k <= 7; ++k) {
        t.IceByRegion[k] = ice[k - 1];
        t.WindByRegion[k] = wind[k - 1];
    }
}

ClearanceTables parseClearanceCatalog(std::span<const std::uint8_t> bytes, const std::string& fileName,
                                      const ClearanceTables& previous) {
    model::ByteReader r(bytes, fileName);
    ClearanceTables t = previous;
    // The read order must mirror serializeClearanceCatalog exactly.
    for (auto& row : t.GabGround)
        for (float& v : row) v = r.f32("GabGround");
    for (auto& row : t.GabLines)
        for (float& v : row) v = r.f32("GabLines");
    for (auto& row : t.GabObjects)
        for (float& v : row) v = r.f32("GabObjects");
    // Anything left after the 1120 bytes of clearances (280 floats) is taken as the region tables.
    // A file of exactly 1120 bytes gets the default regions.
    if (r.remaining() > 0) {
        for (int k = 1; k <= 10; ++k) t.IceByRegion[k] = r.f32("IceByRegion");
        for (int k = 1; k <= 10; ++k) t.WindByRegion[k] = r.f32("WindByRegion");
    } else {
        setDefaultRegions(t);
    }
    return t;
}

std::vector<std::uint8_t> serializeClearanceCatalog(const ClearanceTables& t) {
    std::vector<std::uint8_t> out;
    model::ByteWriter w(out);
    for (const auto& row : t.GabGround)
        for (float v : row) w.f32(v);
    for (const auto& row : t.GabLines)
        for (float v : row) w.f32(v);
    for (const auto& row : t.GabObjects)
        for (float v : row) w.f32(v);
    // The region tables are always written, so a saved file is 1120 + 80 = 1200 bytes, the
    // kClearanceFileSize limit.
    for (int k = 1; k <= 10; ++k) w.f32(t.IceByRegion[k]);
    for (int k = 1; k <= 10; ++k) w.f32(t.WindByRegion[k]);
    return out;
}

bool LoadClearanceCatalogue(ClearanceTables& t, const std::filesystem::path& path) {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = model::readWholeFile(path, kClearanceFileSize);
    } catch (const model::FileRefused&) {
        // A refused file counts as damaged and propagates. Other file errors mean it could not be
        // opened, and the function returns false with t unchanged.
        throw;
    } catch (const model::FileError&) {
        return false;
    }
    auto parsed = parseClearanceCatalog(bytes, model::pathText(path), t);
    // Validation runs on the parsed copy, so tables out of range never reach t.
    if (auto p = clearanceTablesProblem(parsed)) throw model::FormatError(model::pathText(path) + ": " + *p);
    t = parsed;
    return true;
}

void SaveClearanceCatalogue(const std::filesystem::path& path, const ClearanceTables& t) {
    if (auto p = clearanceTablesProblem(t)) throw model::FileError("cannot save " + model::pathText(path) + ": " + *p);
    model::writeFileAtomically(path, serializeClearanceCatalog(t));
}

// Any edition other than 6 selects "hdg7.cat".
const char* clearanceFileName(int rulesEdition) { return rulesEdition == 6 ? "hdg6.cat" : "hdg7.cat"; }

}  // namespace catalogs
