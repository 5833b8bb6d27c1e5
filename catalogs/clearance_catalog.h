#pragma once
// Permissible clearances and the climate-region tables of one rules edition
// ("hdg7.cat" for ПУЭ 7, "hdg6.cat" for ПУЭ 6).
#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "model/arr.h"

namespace catalogs {

inline constexpr std::size_t kClearanceFileSize = 1200;
inline constexpr std::size_t kClearanceTablesSize = 1120;  // without the region tables

struct ClearanceTables {
    std::array<std::array<float, 4>, 8> GabGround{};   // [UIndex][TM], m
    std::array<std::array<float, 24>, 8> GabLines{};   // [UIndex][0]: distance between crossing conductors, m
    std::array<std::array<float, 7>, 8> GabObjects{};  // [UIndex][TPrp − 8], m
    model::Arr<float, 1, 10> IceByRegion;              // design ice wall by RegG, cm
    model::Arr<float, 1, 10> WindByRegion;             // design wind by RegV, m/s
    bool operator==(const ClearanceTables&) const = default;
};

// Region tables of a file that ends after the clearances.
void setDefaultRegions(ClearanceTables& t);

// Parses into a copy of `previous` (region elements 8..10 keep their values when the file
// has no region tables). Throws FormatError on a short file.
ClearanceTables parseClearanceCatalog(std::span<const std::uint8_t> bytes, const std::string& fileName,
                                      const ClearanceTables& previous);
std::vector<std::uint8_t> serializeClearanceCatalog(const ClearanceTables& t);

// False, leaving t unchanged, when the file cannot be opened; FormatError or
// model::FileRefused when damaged (a number outside its plausible range too). Saving
// refuses (FileError) tables that would not load.
bool LoadClearanceCatalogue(ClearanceTables& t, const std::filesystem::path& path);
void SaveClearanceCatalogue(const std::filesystem::path& path, const ClearanceTables& t);

// "hdg7.cat" or "hdg6.cat".
const char* clearanceFileName(int rulesEdition);

}  // namespace catalogs
