#pragma once
// The line file: i32 LineCount, then each line's header, its spans, its equipment.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/line_set.h"

namespace model {

// Size of a line block with room for every span, in the fixed-slot layout.
inline constexpr std::size_t kFixedSlotLineSize = std::size_t(kLineFixedSize) + std::size_t(kMaxSpans) * kSpanSize;

// The largest line file there can be: 1000 lines of 2550 spans each (either layout).
inline constexpr std::uint64_t kMaxLineFileSize = 4 + std::uint64_t(kMaxLines) * kFixedSlotLineSize;

// Parses a whole line file image into lines 0..LineCount (element 0 unused).
// Throws FormatError naming the file, the line, the span and the offset.
std::vector<TyLine> parseLineFile(std::span<const std::uint8_t> bytes, const std::string& fileName);
std::vector<std::uint8_t> serializeLineFile(const LineSet& set);
// The same image handed to sink in pieces of about chunk bytes (a span or a line tail past
// it), so a file or a fingerprint never needs the whole image in memory.
void writeLineFileImage(const LineSet& set, const std::function<void(std::span<const std::uint8_t>)>& sink,
                        std::size_t chunk = std::size_t(1) << 20);
// Appends one line block (header, spans 1..SpanCount, equipment); a line file is the line
// count followed by these blocks, so a large file can be written one line at a time.
void appendLineBlock(std::vector<std::uint8_t>& out, const TyLine& line);

// Reads path through a bounded buffer straight into the records, refusing anything but a
// regular file of at most kMaxLineFileSize bytes before reading; the caller's line set is
// untouched (swap in the result on success).
std::vector<TyLine> ReadLineFile(const std::filesystem::path& path);
// Writes the line set to path in pieces; the previous file survives a failed write.
void WriteLineFile(const std::filesystem::path& path, const LineSet& set);

// A line file's name: ".ksr" at the end in any letter case.
bool isLineFileName(std::string_view name);
// Names (without folder) of the line files of folder, sorted by name.
std::vector<std::string> ScanLineFolder(const std::filesystem::path& folder);

}  // namespace model
