#include "convert/converter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "model/bytes.h"
#include "model/files.h"
#include "model/line_file.h"

namespace convert {

namespace fs = std::filesystem;
using Outcome = FileResult::Outcome;

namespace {

// A source file read in pieces, so a 1000-line file never has to fit in memory.
class InputFile {
public:
    explicit InputFile(const fs::path& path) : path_(path) {
        struct stat st;
        // A FIFO, a device or a folder is skipped without being opened: opening a FIFO
        // that has no writer would wait for ever.
        if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return;
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd_ < 0) fail("cannot open");
        if (::fstat(fd_, &st) != 0) fail("cannot read");
        regular_ = S_ISREG(st.st_mode);
        size_ = std::uint64_t(st.st_size);
        if (const int flags = ::fcntl(fd_, F_GETFL); flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    }
    ~InputFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool regular() const { return regular_; }
    std::uint64_t size() const { return size_; }

    // Fills out completely; a file that ends early (cut while being read) is an error.
    void read(std::uint8_t* out, std::size_t n) {
        std::size_t done = 0;
        while (done < n) {
            ssize_t k = ::read(fd_, out + done, n - done);
            if (k < 0 && errno == EINTR) continue;
            if (k < 0) fail("cannot read");
            if (k == 0) throw model::FileError(model::pathText(path_) + " ended early while it was being converted");
            done += std::size_t(k);
        }
    }

private:
    [[noreturn]] void fail(const char* what) {
        std::string msg = std::string(what) + " " + model::pathText(path_) + ": " + std::strerror(errno);
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        throw model::FileError(msg);
    }

    fs::path path_;
    int fd_ = -1;
    bool regular_ = false;
    std::uint64_t size_ = 0;
};

std::int32_t loadI32(const std::uint8_t* p) {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= std::uint32_t(p[k]) << (8 * k);
    return static_cast<std::int32_t>(v);
}

FileResult outcome(std::string name, Outcome o, std::string reason) {
    FileResult r;
    r.name = std::move(name);
    r.outcome = o;
    r.reason = std::move(reason);
    return r;
}

// Why a file of this length and count is not a release 1.9 line file, or "" when it is one.
std::string notOldLineFile(std::uint64_t size, std::int32_t count) {
    const std::uint64_t n = oldLineRecordsForSize(size);
    if (n == 0)
        return std::to_string(size) + " bytes is not the length of a release 1.9 line file (4 + N × " +
               std::to_string(kOldLineSize) + " bytes); already converted, or another file";
    if (n > std::uint64_t(model::kMaxLines))
        return "its length is that of " + std::to_string(n) + " release 1.9 line records, more than the " +
               std::to_string(model::kMaxLines) + " lines a line file holds";
    if (std::uint64_t(count) != n || count < 0)
        return "its line count " + std::to_string(count) + " does not match its length of " + std::to_string(n) +
               " release 1.9 line records";
    return "";
}

// Whether path is, right now, a release 1.9 line file (a file a run must not write over
// before it has converted it).
bool isOldLineFile(const fs::path& path) {
    try {
        InputFile in(path);
        if (!in.regular() || oldLineRecordsForSize(in.size()) == 0) return false;
        std::uint8_t head[4];
        in.read(head, 4);
        return notOldLineFile(in.size(), loadI32(head)).empty();
    } catch (const model::FileError&) {
        return false;
    }
}

}  // namespace

std::string FileResult::text() const {
    switch (outcome) {
        case Outcome::Converted: {
            std::string t = name + ": converted";
            if (!target.empty() && target != name) t += " to " + target;
            const char* unit = catalogue ? " conductor" : " line";
            return t + ", " + std::to_string(count) + unit + (count == 1 ? "" : "s");
        }
        case Outcome::Skipped:
            return name + ": skipped: " + reason;
        case Outcome::Failed:
            return name + ": failed: " + reason;
    }
    return name;
}

bool anyFailed(const std::vector<FileResult>& results) {
    return std::any_of(results.begin(), results.end(),
                       [](const FileResult& r) { return r.outcome == Outcome::Failed; });
}

bool isLineFileName(std::string_view name) {
    if (name.size() < 4) return false;
    std::string_view ext = name.substr(name.size() - 4);
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return ext[0] == '.' && lower(ext[1]) == 'k' && lower(ext[2]) == 's' && lower(ext[3]) == 'r';
}

std::string targetName(const std::string& name, bool suffixNew) {
    if (!suffixNew || !isLineFileName(name)) return name;
    return name.substr(0, name.size() - 4) + "_new.ksr";
}

FileResult ConvertLineFile(const fs::path& source, const fs::path& target, Flavour flavour) {
    const std::string name = source.filename().string();
    try {
        InputFile in(source);
        if (!in.regular()) return outcome(name, Outcome::Skipped, "not a regular file");
        std::uint8_t head[4] = {};
        if (in.size() >= 4) in.read(head, 4);
        const std::int32_t count = loadI32(head);
        if (std::string why = notOldLineFile(in.size(), count); !why.empty())
            return outcome(name, Outcome::Skipped, why);

        model::AtomicFileWriter out(target);
        out.write(head, 4);
        std::vector<std::uint8_t> record(kOldLineSize);
        std::vector<std::uint8_t> block;
        block.reserve(std::size_t(model::kLineFixedSize) + std::size_t(kOldSlots) * model::kSpanSize);
        for (int i = 1; i <= count; ++i) {
            in.read(record.data(), record.size());
            const model::TyLine line = convertLineRecord(record, i, flavour);
            block.clear();
            model::appendLineBlock(block, line);
            out.write(block);
        }
        out.commit();
        FileResult r = outcome(name, Outcome::Converted, "");
        r.target = target.filename().string();
        r.count = count;
        return r;
    } catch (const std::exception& e) {
        // The temporary file is gone and target is as it was.
        return outcome(name, Outcome::Failed, e.what());
    }
}

std::vector<FileResult> ConvertFolder(const fs::path& folder, const FolderOptions& options,
                                      const std::function<void(const FileResult&)>& onFile) {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) throw model::FileError("cannot list the folder " + model::pathText(folder) + ": " + ec.message());
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) throw model::FileError("cannot list the folder " + model::pathText(folder) + ": " + ec.message());
        std::string n = it->path().filename().string();
        if (isLineFileName(n)) names.push_back(std::move(n));
    }
    std::sort(names.begin(), names.end());

    std::vector<FileResult> results;
    std::set<std::string> written;
    for (const std::string& name : names) {
        const std::string to = targetName(name, options.suffixNew);
        FileResult r;
        if (to != name && written.count(to)) {
            r = outcome(name, Outcome::Failed, "not converted: " + to + " was written by this run from another file");
        } else if (to != name && isOldLineFile(folder / to)) {
            // "a.ksr" with "_new" would replace a release 1.9 "a_new.ksr" before its own turn.
            r = outcome(name, Outcome::Failed,
                        "not converted: " + to + " is a release 1.9 file of this folder and would be lost");
        } else {
            r = ConvertLineFile(folder / name, folder / to, options.flavour);
        }
        r.name = name;
        if (r.outcome == Outcome::Converted) written.insert(to);
        if (onFile) onFile(r);
        results.push_back(std::move(r));
    }
    return results;
}

FileResult ConvertCatalogue(const fs::path& file) {
    const std::string name = model::pathText(file);
    try {
        std::uint64_t size = 0;
        {
            InputFile in(file);
            if (!in.regular()) return outcome(name, Outcome::Skipped, "not a regular file");
            size = in.size();
        }
        if (size > kOldCatalogueMaxSize)
            return outcome(name, Outcome::Skipped,
                           std::to_string(size) + " bytes is longer than any release 1.9 conductor catalogue");
        const auto bytes = model::readWholeFile(file);
        if (bytes.empty() || !isOldCatalogueSize(bytes.size(), bytes[0]))
            return outcome(name, Outcome::Skipped,
                           std::to_string(bytes.size()) +
                               " bytes is not the length of a release 1.9 conductor "
                               "catalogue of its count (1 + N × 63 bytes, then optionally 1020 or 3060 bytes of "
                               "tables); already converted, or another file");
        const catalogs::ConductorCatalog cat = convertCatalogueImage(bytes, name);
        catalogs::SaveConductorCatalogue(file, cat);
        FileResult r = outcome(name, Outcome::Converted, "");
        r.target = name;
        r.count = cat.CatCount;
        r.catalogue = true;
        return r;
    } catch (const std::exception& e) {
        return outcome(name, Outcome::Failed, e.what());
    }
}

}  // namespace convert
