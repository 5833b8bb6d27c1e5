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
    int release() {
        int f = fd_;
        fd_ = -1;
        return f;
    }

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
    std::filesystem::path dir = path.parent_path();
    if (dir.empty()) dir = ".";
    std::random_device rd;
    std::filesystem::path tmp;
    int raw = -1;
    for (int attempt = 0; attempt < 20 && raw < 0; ++attempt) {
        tmp = dir / ("." + path.filename().string() + ".tmp" + std::to_string(rd() % 1000000));
        raw = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (raw < 0 && errno != EEXIST) break;
    }
    if (raw < 0) throw FileError("cannot save " + pathText(path) + ": " + sysError());
    Fd fd(raw);
    auto abandon = [&](const std::string& what) {
        std::string msg = "cannot save " + pathText(path) + ": " + what + ": " + sysError();
        ::close(fd.release());
        ::unlink(tmp.c_str());
        throw FileError(msg);
    };
    // Keep the permissions of the file being replaced.
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) ::fchmod(fd.get(), st.st_mode & 07777);
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            abandon("write failed");
        }
        done += std::size_t(n);
    }
    if (::fsync(fd.get()) != 0) abandon("flush failed");
    if (::close(fd.release()) != 0) {
        std::string msg = "cannot save " + pathText(path) + ": " + sysError();
        ::unlink(tmp.c_str());
        throw FileError(msg);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        std::string msg = "cannot save " + pathText(path) + ": " + sysError();
        ::unlink(tmp.c_str());
        throw FileError(msg);
    }
    // Make the rename itself durable.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

}  // namespace model
