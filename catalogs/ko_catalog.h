#pragma once
// The terminal equipment catalogue "концевое оборудование.cat": 470-byte records, no header.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "model/records.h"

namespace catalogs {

inline constexpr const char* kKOFileName = "концевое оборудование.cat";
// The file has no count; this bounds what is read (far more types than exist).
inline constexpr std::size_t kMaxKOEntries = 10000;

std::vector<model::TyKO> parseKOCatalog(std::span<const std::uint8_t> bytes, const std::string& fileName);
std::vector<std::uint8_t> serializeKOCatalog(const std::vector<model::TyKO>& cat);
// Throws FileError when the file cannot be opened, FormatError when a number is outside its
// plausible range, and model::FileRefused when it is no regular file or longer than
// kMaxKOEntries records; cat is unchanged then. A size that is not a whole number of records
// loads the whole records before the cut one, then throws FormatError all the same.
// Saving refuses (FileError) a catalogue that would not load.
void LoadKOCatalogue(std::vector<model::TyKO>& cat, const std::filesystem::path& path);
void SaveKOCatalogue(const std::filesystem::path& path, const std::vector<model::TyKO>& cat);

// The window's sort buttons and the terminal equipment window's order; stable.
enum class KOSortKey { Unom, Inom };
void SortKO(std::vector<model::TyKO>& cat, KOSortKey key, bool ascending);

// Numbers of the entries of one kind, in catalogue order.
std::vector<int> entriesOfKind(const std::vector<model::TyKO>& cat, int kind);

// The fields of the equipment list, each stored from its cell's text.
enum class KOField { Mark, FullName, Unom, Inom };
// Type and name are cut to their fields (TextError for a character CP1251 lacks); U is
// typed in kV and stored in volts; I in A. Returns the parser's error position, 0 = ok (the
// partial value is stored, as every editing field does).
int setKOField(model::TyKO& k, KOField field, const std::string& text);
// An entry without a full name cannot be chosen for a line: a saved catalogue leaves it
// out. Returns how many were removed.
std::size_t dropNameless(std::vector<model::TyKO>& cat);

}  // namespace catalogs
