#pragma once
// The conductor catalogue: up to 255 conductors with their breaking forces and actual
// sections in parallel tables, as "glld.cat" stores them.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "model/records.h"

namespace catalogs {

inline constexpr int kMaxCat = 255;
inline constexpr std::size_t kCatTableBytes = kMaxCat * 4;  // one parallel table on disk
// The longest catalogue file: 255 entries and the three tables.
inline constexpr std::size_t kMaxConductorFileSize =
    1 + std::size_t(kMaxCat) * model::kConductorSize + 3 * kCatTableBytes;
inline constexpr float kLoadedAlfaR = 0.00403f;  // every loaded entry's resistance coefficient, 1/°C
inline constexpr float kAddedAlfaR = 0.004f;     // an entry added in the window

struct ConductorCatalog {
    int CatCount = 0;
    model::Arr<model::TyConductor, 1, kMaxCat> Cat;
    model::Arr<float, 1, kMaxCat> CatFrz;  // breaking force, N
    model::Arr<float, 1, kMaxCat> CatSAl;  // actual aluminium section, mm²
    model::Arr<float, 1, kMaxCat> CatSSt;  // actual steel section, mm²
    bool operator==(const ConductorCatalog&) const = default;
};

// Reads a catalogue image (steps before sorting); throws FormatError when the file is
// shorter than its count and tables announce.
ConductorCatalog parseConductorCatalog(std::span<const std::uint8_t> bytes, const std::string& fileName);
std::vector<std::uint8_t> serializeConductorCatalog(const ConductorCatalog& c);

// Loads path into cat. Returns false, leaving cat unchanged, when the file cannot be
// opened; throws FormatError or model::FileRefused (no regular file, longer than a
// catalogue can be, a number outside its plausible range), leaving cat unchanged, when it
// is damaged. Not sorted. Saving refuses (FileError) a catalogue that would not load.
bool LoadConductorCatalogue(ConductorCatalog& cat, const std::filesystem::path& path);
void SaveConductorCatalogue(const std::filesystem::path& path, const ConductorCatalog& cat);

// Load order: by mark (CP1251 byte order, a prefix first), equal marks by SAlNom; stable.
void SortLoadOrder(ConductorCatalog& cat);
// The window's sort buttons: by mark only, ascending or descending; stable.
void SortByMark(ConductorCatalog& cat, bool ascending);

// "%29s-%4.0f/%3.0f" of mark and nominal sections.
std::string ConductorListText(const model::TyConductor& c);

// The conductor of catalogue entry 1, which new spans copy (empty when there is none).
model::TyConductor firstEntry(const ConductorCatalog& cat);

}  // namespace catalogs
