/*
 * Converts the conductor catalogue between its file image and memory, and keeps its parallel
 * tables in step when it is sorted. The file is a one-byte count, then the conductor records, then
 * up to three tables of kMaxCat floats each. Parsing accepts files that stop after the records or
 * after the first table; those tables stay as a fresh ConductorCatalog has them. Loading validates
 * with conductorCatalogueProblem before replacing the caller's catalogue, and saving refuses
 * anything that would not load. Sorting permutes by entry number, so each record moves with its
 * breaking force and actual sections.
 */
#include "catalogs/conductor_catalog.h"

#include <algorithm>
#include <numeric>

#include "catalogs/catalogue_ranges.h"
#include "model/bytes.h"
#include "model/files.h"
#include "model/format.h"
#include "model/record_io.h"
#include "model/text.h"

namespace catalogs {

using model::ByteReader;
using model::ByteWriter;

ConductorCatalog parseConductorCatalog(std::span<const std::uint8_t> bytes, const std::string& fileName) {
    ByteReader r(bytes, fileName);
    ConductorCatalog c;
    int n = r.u8("CatCount");
    if (n == 0) {
        // A stored count of 0 stands for one entry, but a catalogue saved empty holds none:
        // read an entry only when the length says one is there.
        std::size_t rest = r.remaining();
        // Three lengths are accepted: one record alone, one record plus the breaking-force table,
        // or one record plus all three tables. Any other remainder reads as an empty catalogue.
        bool oneEntry = rest == std::size_t(model::kConductorSize) || rest == model::kConductorSize + kCatTableBytes ||
                        rest == model::kConductorSize + 3 * kCatTableBytes;
        n = oneEntry ? 1 : 0;
    }
    // A count larger than the bytes allow fails before any record is read. Example: a count of 3
    // with room for only two records is refused.
    if (std::size_t(n) * model::kConductorSize > r.remaining())
        r.fail("CatCount " + std::to_string(n) + " needs " + std::to_string(n * model::kConductorSize) +
                   " bytes of entries, the file has " + std::to_string(r.remaining()),
               0);
    c.CatCount = n;
    for (int j = 1; j <= n; ++j) {
        r.setContext("entry " + std::to_string(j));
        model::readConductor(r, c.Cat[j]);
        // Every loaded entry gets the fixed coefficient, whatever the file held.
        c.Cat[j].AlfaR = kLoadedAlfaR;
    }
    r.setContext("");
    // A table is read only if bytes remain, and the CatSAl and CatSSt pair is read together.
    if (r.remaining() > 0)
        for (int j = 1; j <= kMaxCat; ++j) c.CatFrz[j] = r.f32("CatFrz");
    if (r.remaining() > 0) {
        for (int j = 1; j <= kMaxCat; ++j) c.CatSAl[j] = r.f32("CatSAl");
        for (int j = 1; j <= kMaxCat; ++j) c.CatSSt[j] = r.f32("CatSSt");
    }
    return c;
}

std::vector<std::uint8_t> serializeConductorCatalog(const ConductorCatalog& c) {
    std::vector<std::uint8_t> out;
    ByteWriter w(out);
    // The count is stored in one byte, hence the clamp to 0..255. All three tables are written for
    // every kMaxCat slot, so the length is 1 + n records + 3 tables.
    int n = std::clamp(c.CatCount, 0, kMaxCat);
    w.u8(static_cast<std::uint8_t>(n));
    for (int j = 1; j <= n; ++j) model::writeConductor(w, c.Cat[j]);
    for (int j = 1; j <= kMaxCat; ++j) w.f32(c.CatFrz[j]);
    for (int j = 1; j <= kMaxCat; ++j) w.f32(c.CatSAl[j]);
    for (int j = 1; j <= kMaxCat; ++j) w.f32(c.CatSSt[j]);
    return out;
}

bool LoadConductorCatalogue(ConductorCatalog& cat, const std::filesystem::path& path) {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = model::readWholeFile(path, kMaxConductorFileSize);
    } catch (const model::FileRefused&) {
        throw;
    } catch (const model::FileError&) {
        return false;
    }
    auto parsed = parseConductorCatalog(bytes, model::pathText(path));
    if (auto p = conductorCatalogueProblem(parsed)) throw model::FormatError(model::pathText(path) + ": " + *p);
    cat = std::move(parsed);
    return true;
}

void SaveConductorCatalogue(const std::filesystem::path& path, const ConductorCatalog& cat) {
    // A catalogue that could not be loaded again is not written.
    if (auto p = conductorCatalogueProblem(cat))
        throw model::FileError("cannot save " + model::pathText(path) + ": " + *p);
    model::writeFileAtomically(path, serializeConductorCatalog(cat));
}

namespace {
template <class Less>
void stableSortEntries(ConductorCatalog& cat, Less less) {
    // order holds 1-based entry numbers, and stable_sort keeps equal entries in their previous
    // order.
    std::vector<int> order(std::size_t(cat.CatCount));
    std::iota(order.begin(), order.end(), 1);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return less(cat.Cat[a], cat.Cat[b]); });
    // The sort writes into a copy, because writing into cat in place would overwrite entries not
    // yet moved. Slots past CatCount are carried over unchanged.
    ConductorCatalog sorted = cat;
    for (int j = 1; j <= cat.CatCount; ++j) {
        int from = order[std::size_t(j - 1)];
        sorted.Cat[j] = cat.Cat[from];
        sorted.CatFrz[j] = cat.CatFrz[from];
        sorted.CatSAl[j] = cat.CatSAl[from];
        sorted.CatSSt[j] = cat.CatSSt[from];
    }
    cat = std::move(sorted);
}
}  // namespace

void SortLoadOrder(ConductorCatalog& cat) {
    stableSortEntries(cat, [](const model::TyConductor& a, const model::TyConductor& b) {
        // Mark first, in CP1251 byte order; only equal marks fall through to the nominal aluminium
        // section.
        int c = model::compareCp1251(a.Mark, b.Mark);
        if (c != 0) return c < 0;
        return a.SAlNom < b.SAlNom;
    });
}

void SortByMark(ConductorCatalog& cat, bool ascending) {
    stableSortEntries(cat, [ascending](const model::TyConductor& a, const model::TyConductor& b) {
        int c = model::compareCp1251(a.Mark, b.Mark);
        // Descending flips the comparison itself, so equal marks still keep their previous order.
        return ascending ? c < 0 : c > 0;
    });
}

std::string ConductorListText(const model::TyConductor& c) {
    // Width counts characters, not UTF-8 bytes.
    std::size_t chars = 0;
    for (char ch : c.Mark)
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++chars;
    // A mark of 29 characters or more gets no padding, and the text grows past the column.
    std::string pad = chars < 29 ? std::string(29 - chars, ' ') : std::string();
    return pad + c.Mark + model::fmt("-%4.0f/%3.0f", double(c.SAlNom), double(c.SStNom));
}

model::TyConductor firstEntry(const ConductorCatalog& cat) {
    // An empty catalogue gives a default-constructed conductor instead of reading slot 1.
    return cat.CatCount > 0 ? cat.Cat[1] : model::TyConductor{};
}

}  // namespace catalogs
