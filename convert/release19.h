#pragma once
// Line files and conductor catalogues of release 1.9, and how their records become the
// current ones. Only the old layouts live here; the current ones are model's and catalogs'.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "catalogs/conductor_catalog.h"
#include "model/records.h"

namespace convert {

// Release 1.9.2 numbered the air clearness 0..3 as today; 1.9.3 numbered it 1..4 and kept
// the height above sea level at mid-span as a ground profile point.
enum class Flavour { Release192, Release193 };

std::optional<Flavour> parseFlavour(std::string_view text);  // "1.9.2" or "1.9.3"
const char* flavourText(Flavour f);

// A release 1.9 line file is i32 N and N fixed records of 255 span slots.
inline constexpr std::size_t kOldLineSize = 965965;
inline constexpr std::size_t kOldSlotSize = 3772;
inline constexpr int kOldSlots = 255;
inline constexpr std::size_t kOldConductorSize = 63;  // TyConductor without TMax
inline constexpr int kOldObstacles = 30;
inline constexpr int kOldMeasurements = 50;

// The number of line records a file of this length holds: N when the length is exactly
// 4 + N·kOldLineSize, else 0. N may exceed the 1000 lines a line set holds.
std::uint64_t oldLineRecordsForSize(std::uint64_t size);

// Largest release 1.9 catalogue: 255 entries and all three tables.
inline constexpr std::size_t kOldCatalogueMaxSize =
    1 + catalogs::kMaxCat * kOldConductorSize + 3 * catalogs::kCatTableBytes;
// Whether a catalogue of count entries can be this long: the entries, then nothing, the
// breaking-force table, or all three tables.
bool isOldCatalogueSize(std::uint64_t size, int count);

// Maximum conductor temperature, °C, for a conductor that had none. A span's conductor is
// copper when its mark begins with "М"; a bus or catalogue entry only when the mark is "М".
float spanTMax(std::string_view mark);
float wholeMarkTMax(std::string_view mark);

// Builds the current line from one release 1.9 line record (kOldLineSize bytes). Throws
// model::FormatError beginning "line <lineNo>" when SpanCount is outside 1..255 or a text
// field of a used slot is damaged; offsets in the message count from the record's start.
model::TyLine convertLineRecord(std::span<const std::uint8_t> record, int lineNo, Flavour flavour);

// Builds the current catalogue from a whole release 1.9 catalogue image. Throws
// model::FormatError when its length does not fit its count (isOldCatalogueSize).
catalogs::ConductorCatalog convertCatalogueImage(std::span<const std::uint8_t> bytes, const std::string& fileName);

}  // namespace convert
