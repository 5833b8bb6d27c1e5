#include "model/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <random>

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

private:
    int fd_;
};
}  // namespace

std::vector<std::uint8_t> readWholeFile(const std::filesystem::path& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) throw FileError("cannot open " + pathText(path) + ": " + sysError());
    std::vector<std::uint8_t> data;
    std::uint8_t buf[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileError("cannot read " + pathText(path) + ": " + sysError());
        }
        if (n == 0) break;
        data.insert(data.end(), buf, buf + n);
    }
    return data;
}

void writeFileAtomically(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    AtomicFileWriter w(path);
    w.write(bytes);
    w.commit();
}

AtomicFileWriter::AtomicFileWriter(const std::filesystem::path& path) : path_(path) {
    std::filesystem::path dir = path.parent_path();
    if (dir.empty()) dir = ".";
    std::random_device rd;
    for (int attempt = 0; attempt < 20 && fd_ < 0; ++attempt) {
        tmp_ = dir / ("." + path.filename().string() + ".tmp" + std::to_string(rd() % 1000000));
        fd_ = ::open(tmp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) throw FileError("cannot save " + pathText(path) + ": " + sysError());
    // Keep the permissions of the file being replaced.
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) ::fchmod(fd_, st.st_mode & 07777);
}

AtomicFileWriter::~AtomicFileWriter() {
    if (fd_ >= 0) ::close(fd_);
    if (!done_) ::unlink(tmp_.c_str());
}

void AtomicFileWriter::abandon(const std::string& what) {
    std::string msg = "cannot save " + pathText(path_) + ": " + what + ": " + sysError();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ::unlink(tmp_.c_str());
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
    if (::fsync(fd_) != 0) abandon("flush failed");
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) abandon("close failed");
    if (::rename(tmp_.c_str(), path_.c_str()) != 0) abandon("rename failed");
    done_ = true;
    // Make the rename itself durable.
    std::filesystem::path dir = path_.parent_path();
    if (dir.empty()) dir = ".";
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

}  // namespace model
