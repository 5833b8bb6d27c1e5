#pragma once
// Reading files that are what they claim, the save that never loses the previous file, and
// the lock and the stamp that keep two writers of one line file from losing an update.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace model {

// A file that cannot be opened, read or written.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file that is not what the reader takes: no regular file, or larger than its layout
// allows. Unlike a missing file it is reported as damaged.
class FileRefused : public FileError {
public:
    using FileError::FileError;
};

// A line file another command is working on (LineFileLock).
class FileBusy : public FileError {
public:
    using FileError::FileError;
};

// What readWholeFile accepts when the caller names no bound of its own.
inline constexpr std::uint64_t kDefaultReadLimit = std::uint64_t(256) << 20;

// An open regular file for reading. A FIFO, a device, a socket or a folder is refused at
// once (a FIFO without a writer would otherwise block the open), and so is a file larger
// than maxBytes, before anything is read (FileRefused). Throws FileError when it cannot be
// opened or read.
class InputFile {
public:
    InputFile(const std::filesystem::path& path, std::uint64_t maxBytes);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    std::uint64_t size() const { return size_; }
    const std::filesystem::path& path() const { return path_; }
    // Up to n bytes from the current position; 0 at the end of the file.
    std::size_t readSome(std::uint8_t* out, std::size_t n);
    void seek(std::uint64_t offset);
    // Up to n bytes from offset, leaving the current position; threads may read at once.
    std::size_t readAt(std::uint64_t offset, std::uint8_t* out, std::size_t n) const;

private:
    [[noreturn]] void fail(const std::string& what) const;

    std::filesystem::path path_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

std::vector<std::uint8_t> readWholeFile(const std::filesystem::path& path, std::uint64_t maxBytes = kDefaultReadLimit);
// Writes a temporary file beside path, flushes it to disk and renames it over path, so a
// failed save leaves the old file as it was. Throws FileError.
void writeFileAtomically(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// The same save for a file too large to hold in memory: pieces go to a temporary file
// beside path, and commit() renames it over path. Until then, and when the writer is
// dropped without commit(), path stays as it was and the temporary file is removed.
// A path that is a symbolic link keeps the link: the file it points to is replaced.
// Temporary files left in that folder by a save that was killed are removed first.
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
    // The file that commit() replaces: path, or the file its links point to.
    const std::filesystem::path& target() const { return target_; }

private:
    [[noreturn]] void abandon(const std::string& what);

    std::filesystem::path path_, target_, tmp_;
    int fd_ = -1;
    bool done_ = false;
};

// The file a path names once its symbolic links are followed (the path itself when it is
// no link; a link to a missing file names that file). Throws FileError on a loop.
std::filesystem::path followLinks(const std::filesystem::path& path);

// Whether name is one of the temporary files a save makes ("." + file name + ".ksrsave-"
// + digits, or the ".tmp" + digits of earlier releases).
bool isSaveTemporaryName(const std::string& name);
// Removes the temporary files of folder whose save is no longer running (a killed save);
// a save still writing holds a lock on its file and keeps it. Returns how many went.
int removeStaleSaveTemporaries(const std::filesystem::path& folder);

// Held while a command reads, calculates and writes a line file, so two commands on the
// same file cannot both write what they read before the other's save: the second waits.
// The lock is advisory and taken on the folder of the file (after its links), which also
// covers a file that does not exist yet. Throws FileBusy when the lock cannot be had
// within wait, FileError when the folder cannot be opened.
class LineFileLock {
public:
    LineFileLock(const std::filesystem::path& file, std::chrono::milliseconds wait);
    ~LineFileLock();
    LineFileLock(const LineFileLock&) = delete;
    LineFileLock& operator=(const LineFileLock&) = delete;

private:
    std::pair<std::uint64_t, std::uint64_t> key_{};  // device and inode of the folder
};

// How long a command waits for another one working on the same line file.
inline constexpr std::chrono::milliseconds kBatchLockWait{60000};
inline constexpr std::chrono::milliseconds kWindowLockWait{5000};

// What identifies the contents of a file on disk without reading it: a save (ours or
// another program's) changes at least one of these.
struct FileStamp {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t mtimeNs = 0;
    bool operator==(const FileStamp&) const = default;
};
// The stamp of the file path names (links followed); none when it does not exist.
std::optional<FileStamp> fileStamp(const std::filesystem::path& path);

// Display form of a path in messages.
std::string pathText(const std::filesystem::path& p);

}  // namespace model
