#pragma once
// Whole-file reading and the save that never loses the previous file.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace model {

// A file that cannot be opened, read or written.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::vector<std::uint8_t> readWholeFile(const std::filesystem::path& path);
// Writes a temporary file beside path, flushes it to disk and renames it over path, so a
// failed save leaves the old file as it was. Throws FileError.
void writeFileAtomically(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// Display form of a path in messages.
std::string pathText(const std::filesystem::path& p);

}  // namespace model
