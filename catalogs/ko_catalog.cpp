/*
 * Reads, writes, sorts and edits the terminal equipment catalogue, a file of fixed-size records
 * with no header. parseKOCatalog and serializeKOCatalog convert between bytes and records through
 * readKO and writeKO. LoadKOCatalogue and SaveKOCatalogue wrap these two with a size cap, the
 * plausibility check of equipmentCatalogueProblem and an atomic write, so a catalogue that fails
 * that check is not saved. The remaining functions serve the equipment window: sorting, picking
 * the entries of one kind, storing a cell's typed text and removing unnamed entries before a save.
 */
#include "catalogs/ko_catalog.h"

#include <algorithm>
#include <cmath>

#include "catalogs/catalogue_ranges.h"
#include "model/bytes.h"
#include "model/files.h"
#include "model/numbers.h"
#include "model/record_io.h"
#include "model/text.h"

namespace catalogs {

std::vector<model::TyKO> parseKOCatalog(std::span<const std::uint8_t> bytes, const std::string& fileName) {
    model::ByteReader r(bytes, fileName);
    // A partial record is refused before anything is read, and the offset given is where the cut
    // record begins; e.g. 1000 bytes fail at offset 940.
    if (bytes.size() % model::kKOSize != 0)
        r.fail("the size " + std::to_string(bytes.size()) + " is not a whole number of 470-byte records",
               bytes.size() - bytes.size() % model::kKOSize);
    std::vector<model::TyKO> cat(bytes.size() / model::kKOSize);
    for (std::size_t k = 0; k < cat.size(); ++k) {
        // The context names the 0-based entry, so an error from readKO points to its record.
        r.setContext("entry " + std::to_string(k));
        model::readKO(r, cat[k]);
    }
    return cat;
}

std::vector<std::uint8_t> serializeKOCatalog(const std::vector<model::TyKO>& cat) {
    std::vector<std::uint8_t> out;
    model::ByteWriter w(out);
    for (const auto& k : cat) model::writeKO(w, k);
    return out;
}

void LoadKOCatalogue(std::vector<model::TyKO>& cat, const std::filesystem::path& path) {
    // Reading is capped at kMaxKOEntries records' worth of bytes.
    auto bytes = model::readWholeFile(path, kMaxKOEntries * model::kKOSize);
    // A cut last record: the whole entries before it are loaded, and the file is still damaged.
    const std::size_t whole = bytes.size() - bytes.size() % model::kKOSize;
    // Only the whole records are parsed here, so a cut tail cannot keep the good entries from
    // loading.
    auto parsed = parseKOCatalog(std::span<const std::uint8_t>(bytes).first(whole), model::pathText(path));
    // cat is replaced only after both parsing and the range check have succeeded.
    if (auto p = equipmentCatalogueProblem(parsed)) throw model::FormatError(model::pathText(path) + ": " + *p);
    cat = std::move(parsed);
    // Parsing the full bytes again fails at the cut record, so the caller gets that error after
    // cat already holds the whole entries.
    if (whole != bytes.size()) parseKOCatalog(bytes, model::pathText(path));  // throws, naming the offset
}

void SaveKOCatalogue(const std::filesystem::path& path, const std::vector<model::TyKO>& cat) {
    if (auto p = equipmentCatalogueProblem(cat))
        throw model::FileError("cannot save " + model::pathText(path) + ": " + *p);
    model::writeFileAtomically(path, serializeKOCatalog(cat));
}

void SortKO(std::vector<model::TyKO>& cat, KOSortKey key, bool ascending) {
    std::stable_sort(cat.begin(), cat.end(), [&](const model::TyKO& a, const model::TyKO& b) {
        // Each comparison reads Unom or Inom according to key; stable_sort keeps the existing
        // order among equal values in both directions.
        std::int32_t x = key == KOSortKey::Unom ? a.Unom : a.Inom;
        std::int32_t y = key == KOSortKey::Unom ? b.Unom : b.Inom;
        return ascending ? x < y : x > y;
    });
}

std::vector<int> entriesOfKind(const std::vector<model::TyKO>& cat, int kind) {
    std::vector<int> rows;
    for (std::size_t k = 0; k < cat.size(); ++k)
        if (cat[k].KOType == kind) rows.push_back(int(k));
    return rows;
}

int setKOField(model::TyKO& k, KOField field, const std::string& text) {
    switch (field) {
        case KOField::Mark:
            k.Mark = model::fitText(text, model::kKOMarkLen);
            return 0;
        case KOField::FullName:
            k.FullName = model::fitText(text, model::kKOFullNameLen);
            return 0;
        case KOField::Unom: {
            const auto p = model::StrToFloatChecked(text);
            // Kilovolts become volts, clamped to the int32 range before rounding; e.g. "110"
            // stores 110000, and 3e6 kV stores 2147483647 instead of overflowing.
            const double volts = std::clamp(double(p.value) * 1000, -2147483648.0, 2147483647.0);
            k.Unom = static_cast<std::int32_t>(std::lround(volts));
            return p.errorPos;
        }
        case KOField::Inom: {
            const auto p = model::StrToIntChecked(text);
            k.Inom = p.value;
            return p.errorPos;
        }
    }
    // Reached only for a KOField value outside its four named cases.
    return 0;
}

std::size_t dropNameless(std::vector<model::TyKO>& cat) {
    // A full name of only blanks and tabs counts as missing; erase_if returns how many entries it
    // removed.
    return std::erase_if(cat,
                         [](const model::TyKO& k) { return k.FullName.find_first_not_of(" \t") == std::string::npos; });
}

}  // namespace catalogs
