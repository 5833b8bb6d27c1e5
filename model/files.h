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

// The same save for a file too large to hold in memory: pieces go to a temporary file
// beside path, and commit() renames it over path. Until then, and when the writer is
// dropped without commit(), path stays as it was and the temporary file is removed.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const std::filesystem::path& path);  // throws FileError
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void write(const std::uint8_t* data, std::size_t n);  // throws FileError
    void write(const std::vector<std::uint8_t>& bytes) { write(bytes.data(), bytes.size()); }
    void commit();  // throws FileError, leaving path as it was
    const std::filesystem::path& temporaryPath() const { return tmp_; }

private:
    [[noreturn]] void abandon(const std::string& what);

    std::filesystem::path path_, tmp_;
    int fd_ = -1;
    bool done_ = false;
};

// Display form of a path in messages.
std::string pathText(const std::filesystem::path& p);

}  // namespace model
