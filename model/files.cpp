/*
 * Guards the reading and writing of files. InputFile checks the file type before and after the
 * open and refuses an oversized file before reading anything; readWholeFile builds on it.
 * AtomicFileWriter follows links, removes temporaries whose save has died, and holds an flock on
 * its own temporary from creation until the rename, which is how removeStaleSaveTemporaries tells
 * a live save from a dead one. LineFileLock keeps one locked folder descriptor per device and
 * inode in a process-wide map with a holder count.
 */
#include "model/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <utility>

namespace model {

std::string pathText(const std::filesystem::path& p) { return p.string(); }

namespace {

std::string sysError() { return std::strerror(errno); }

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// What a path is when it is no regular file, for the message that refuses it.
const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// A bare name such as "ksr.cfg" has an empty parent; "." lets the folder still be opened and
// scanned.
std::filesystem::path folderOf(const std::filesystem::path& p) {
    std::filesystem::path dir = p.parent_path();
    return dir.empty() ? std::filesystem::path(".") : dir;
}

}  // namespace

InputFile::InputFile(const std::filesystem::path& path, std::uint64_t maxBytes) : path_(path) {
    struct stat st;
    // Refused before the open: opening a device or a FIFO may block or act by itself.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        throw FileRefused("cannot open " + pathText(path) + ": it is " + kindOf(st.st_mode) + ", not a file");
    // O_NONBLOCK keeps the open from waiting should a FIFO have taken the path since the stat; it
    // is dropped again once the file is checked.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) throw FileError("cannot open " + pathText(path) + ": " + sysError());
    // The path may have been replaced between the two looks; the open file decides.
    if (::fstat(fd.get(), &st) != 0) throw FileError("cannot read " + pathText(path) + ": " + sysError());
    if (!S_ISREG(st.st_mode))
        throw FileRefused("cannot open " + pathText(path) + ": it is " + kindOf(st.st_mode) + ", not a file");
    size_ = std::uint64_t(st.st_size);
    if (size_ > maxBytes)
        throw FileRefused("cannot read " + pathText(path) + ": its " + std::to_string(size_) +
                          " bytes are more than such a file can hold (" + std::to_string(maxBytes) + ")");
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    fd_ = fd.release();
}

InputFile::~InputFile() {
    if (fd_ >= 0) ::close(fd_);
}

void InputFile::fail(const std::string& what) const { throw FileError(what); }

// A read interrupted by a signal is retried and any other error throws, so 0 means only the end of
// the file.
std::size_t InputFile::readSome(std::uint8_t* out, std::size_t n) {
    for (;;) {
        const ssize_t k = ::read(fd_, out, n);
        if (k >= 0) return std::size_t(k);
        if (errno != EINTR) fail("cannot read " + pathText(path_) + ": " + sysError());
    }
}

// pread leaves the shared file position alone, which is why this is const and can be called from
// several threads.
std::size_t InputFile::readAt(std::uint64_t offset, std::uint8_t* out, std::size_t n) const {
    for (;;) {
        const ssize_t k = ::pread(fd_, out, n, off_t(offset));
        if (k >= 0) return std::size_t(k);
        if (errno != EINTR) fail("cannot read " + pathText(path_) + ": " + sysError());
    }
}

void InputFile::seek(std::uint64_t offset) {
    if (::lseek(fd_, off_t(offset), SEEK_SET) < 0) fail("cannot read " + pathText(path_) + ": " + sysError());
}

// The buffer starts at the size the open saw and grows in steps of at most 64 KiB, never past
// maxBytes + 1. With maxBytes 100 and a 100-byte file, the buffer grows to 101 after the first
// read; a 0 read then trims it back to 100, while a byte appended meanwhile makes 101 and the
// throw below.
std::vector<std::uint8_t> readWholeFile(const std::filesystem::path& path, std::uint64_t maxBytes) {
    InputFile in(path, maxBytes);
    std::vector<std::uint8_t> data(static_cast<std::size_t>(in.size()));
    std::size_t got = 0;
    for (;;) {
        // A file that grows while it is read is read up to one byte past its bound.
        if (got == data.size()) {
            if (data.size() > maxBytes) break;
            data.resize(std::min<std::uint64_t>(maxBytes + 1, data.size() + 65536));
        }
        const std::size_t k = in.readSome(data.data() + got, data.size() - got);
        // A file that shrank since the open ends early here; the resize below drops the unread
        // tail.
        if (k == 0) break;
        got += k;
    }
    data.resize(got);
    if (data.size() > maxBytes)
        throw FileRefused("cannot read " + pathText(path) + ": it grew past " + std::to_string(maxBytes) +
                          " bytes while it was read");
    return data;
}

void writeFileAtomically(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    AtomicFileWriter w(path);
    w.write(bytes);
    w.commit();
}

// Walks at most 40 links, each relative target taken from the link's own folder: "/d/a" pointing
// to "b" gives "/d/b".
std::filesystem::path followLinks(const std::filesystem::path& path) {
    std::filesystem::path cur = path;
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code ec;
        const auto st = std::filesystem::symlink_status(cur, ec);
        // A status error, such as a missing file, ends the walk with the path reached so far.
        if (ec || st.type() != std::filesystem::file_type::symlink) return cur;
        const std::filesystem::path to = std::filesystem::read_symlink(cur, ec);
        if (ec) throw FileError("cannot follow the link " + pathText(cur) + ": " + ec.message());
        cur = to.is_absolute() ? to : folderOf(cur) / to;
    }
    throw FileError("cannot save " + pathText(path) + ": too many levels of symbolic links");
}

namespace {

constexpr const char* kTempMark = ".ksrsave-";
// The kinds of file earlier releases saved through a ".tmp" temporary.
constexpr const char* kOwnExtensions[] = {".ksr", ".cat", ".cfg", ".txt", ".xlsx"};

bool allDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

// ".ksr.cfg.ksrsave-123" matches the current form; ".x.ksr.tmp12" matches the older one because
// its stem "x.ksr" ends in ".ksr"; ".x.tmp1" has the stem "x" and does not.
bool isSaveTemporaryName(const std::string& name) {
    if (name.size() < 2 || name[0] != '.') return false;
    const std::string_view n(name);
    // k > 0 requires a file name before the mark; once the mark is present, what follows it alone
    // decides and the ".tmp" form is not tried.
    if (auto k = n.rfind(kTempMark); k != std::string_view::npos && k > 0)
        return allDigits(n.substr(k + std::strlen(kTempMark)));
    // Earlier releases: "." + name + ".tmp" + up to six digits, name one of the files this
    // program writes; another program's or the user's ".x.tmp1" is not ours to remove.
    if (auto k = n.rfind(".tmp"); k != std::string_view::npos && k > 1) {
        const auto digits = n.substr(k + 4);
        const auto stem = n.substr(1, k - 1);
        const bool ours = std::any_of(std::begin(kOwnExtensions), std::end(kOwnExtensions),
                                      [&](const char* ext) { return stem.ends_with(ext); });
        return ours && digits.size() <= 6 && allDigits(digits);
    }
    return false;
}

// Errors listing the folder end the scan quietly; a name whose checks fail is left in place.
int removeStaleSaveTemporaries(const std::filesystem::path& folder) {
    int removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!isSaveTemporaryName(name)) continue;
        const auto p = it->path();
        // O_NOFOLLOW refuses a link bearing a temporary's name, and O_NONBLOCK keeps a FIFO from
        // stalling the open.
        Fd fd(::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        if (fd.get() < 0) continue;
        struct stat st, now;
        if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // A running save holds its lock until the rename; only a dead one lets go.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
        // The name must still be the file that was locked; had a save renamed it into place or
        // replaced it since the open, unlinking would remove another file.
        if (::lstat(p.c_str(), &now) != 0 || now.st_ino != st.st_ino || now.st_dev != st.st_dev) continue;
        if (::unlink(p.c_str()) == 0) ++removed;
    }
    return removed;
}

// The temporary goes in the folder of the link's final target, so the rename stays within that
// folder and the link itself is kept.
AtomicFileWriter::AtomicFileWriter(const std::filesystem::path& path) : path_(path), target_(followLinks(path)) {
    const std::filesystem::path dir = folderOf(target_);
    struct stat st;
    const bool exists = ::stat(target_.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode))
        throw FileError("cannot save " + pathText(path) + ": it is " + kindOf(st.st_mode) + ", not a file");
    removeStaleSaveTemporaries(dir);
    std::random_device rd;
    for (int attempt = 0; attempt < 20 && fd_ < 0; ++attempt) {
        // For example ".ksr.cfg.ksrsave-4821"; O_EXCL makes a taken name fail with EEXIST and a
        // new number is drawn, up to 20 times.
        tmp_ = dir / ("." + target_.filename().string() + kTempMark + std::to_string(rd() % 100000000));
        fd_ = ::open(tmp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd_ < 0) {
            // Any other error stops at once, leaving errno for the message below.
            if (errno != EEXIST) break;
            continue;
        }
        // The lock tells a later save that this file is still being written. A cleaner
        // that came between the open and the lock took the file away: try another name.
        struct stat tst;
        // A link count of 0 means a cleaner unlinked the file between the open and the lock; errno
        // is set so that running out of attempts reports a taken name.
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd_, &tst) != 0 || tst.st_nlink == 0) {
            ::close(fd_);
            fd_ = -1;
            errno = EEXIST;
        }
    }
    if (fd_ < 0) throw FileError("cannot save " + pathText(path) + ": " + sysError());
    // Keep the permissions of the file being replaced.
    if (exists) ::fchmod(fd_, st.st_mode & 07777);
}

// Unlinked before the close, so the lock stays on the temporary until its name is gone.
AtomicFileWriter::~AtomicFileWriter() {
    if (!done_) ::unlink(tmp_.c_str());
    if (fd_ >= 0) ::close(fd_);
}

void AtomicFileWriter::abandon(const std::string& what) {
    // The message is built first, since unlink and close may change errno.
    std::string msg = "cannot save " + pathText(path_) + ": " + what + ": " + sysError();
    ::unlink(tmp_.c_str());
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    // done_ keeps the destructor from unlinking the temporary a second time; a later write or
    // commit finds the descriptor closed.
    done_ = true;
    throw FileError(msg);
}

void AtomicFileWriter::write(const std::uint8_t* data, std::size_t n) {
    if (fd_ < 0) throw FileError("cannot save " + pathText(path_) + ": the file is already closed");
    std::size_t done = 0;
    while (done < n) {
        ssize_t k = ::write(fd_, data + done, n - done);
        if (k < 0) {
            if (errno == EINTR) continue;
            abandon("write failed");
        }
        done += std::size_t(k);
    }
}

void AtomicFileWriter::commit() {
    if (fd_ < 0) throw FileError("cannot save " + pathText(path_) + ": the file is already closed");
    // Flushed before the rename so the name never points at data not yet on disk.
    if (::fsync(fd_) != 0) abandon("flush failed");
    // Renamed while the lock is held, so no cleaner can take the file before it is in place.
    if (::rename(tmp_.c_str(), target_.c_str()) != 0) abandon("rename failed");
    done_ = true;
    ::close(fd_);  // the data are on disk already
    fd_ = -1;
    // Make the rename itself durable.
    const int dfd = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened or flushed is passed over; the file's contents are already on
    // disk.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

namespace {

// Locks held by this process, by folder: a command that holds the lock may save through a
// routine that takes it again.
std::mutex gLockMutex;
// Needed because flock belongs to an open file description: a second descriptor on the same folder
// in this process would wait for the first.
std::map<std::pair<std::uint64_t, std::uint64_t>, std::pair<int, int>> gHeldLocks;  // folder → (fd, holders)

}  // namespace

LineFileLock::LineFileLock(const std::filesystem::path& file, std::chrono::milliseconds wait) {
    const std::filesystem::path dir = folderOf(followLinks(file));
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw FileError("cannot lock " + pathText(file) + ": " + sysError());
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const std::string why = sysError();
        ::close(fd);
        throw FileError("cannot lock " + pathText(file) + ": " + why);
    }
    key_ = {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)};
    {
        std::lock_guard g(gLockMutex);
        // A nested lock on the same folder only counts one more holder and closes its own
        // descriptor.
        if (auto it = gHeldLocks.find(key_); it != gHeldLocks.end()) {
            ++it->second.second;
            ::close(fd);
            return;
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // EINTR is treated like a held lock and tried again every 20 ms until the deadline.
        const bool busy = errno == EWOULDBLOCK || errno == EINTR;
        if (!busy || std::chrono::steady_clock::now() >= deadline) {
            const std::string why = busy ? "" : ": " + sysError();
            ::close(fd);
            if (!busy) throw FileError("cannot lock " + pathText(file) + why);
            throw FileBusy(pathText(file) + " is in use by another command (the window or ksr); it was left as it is");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::lock_guard g(gLockMutex);
    gHeldLocks[key_] = {fd, 1};
}

LineFileLock::~LineFileLock() {
    std::lock_guard g(gLockMutex);
    auto it = gHeldLocks.find(key_);
    if (it == gHeldLocks.end()) return;
    // Only the last holder closes the descriptor, which releases the flock.
    if (--it->second.second == 0) {
        ::close(it->second.first);
        gHeldLocks.erase(it);
    }
}

std::optional<FileStamp> fileStamp(const std::filesystem::path& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    FileStamp s;
    s.device = std::uint64_t(st.st_dev);
    s.inode = std::uint64_t(st.st_ino);
    s.size = std::uint64_t(st.st_size);
    // Seconds and nanoseconds join into one count: 2 s and 5 ns give 2000000005.
    s.mtimeNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return s;
}

}  // namespace model
