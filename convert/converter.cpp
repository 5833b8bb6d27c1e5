#include "convert/converter.h"

#include <algorithm>
#include <optional>
#include <set>
#include <span>

#include "model/bytes.h"
#include "model/files.h"
#include "model/line_file.h"

namespace convert {

namespace fs = std::filesystem;
using Outcome = FileResult::Outcome;

namespace {

// Every source is read in pieces, so a 1000-line file never has to fit in memory; no
// bound beyond what the length checks below allow.
constexpr std::uint64_t kAnySize = ~std::uint64_t(0);

// Fills out completely; a file that ends early (cut while being read) is an error.
void readFully(model::InputFile& in, std::uint8_t* out, std::size_t n) {
    for (std::size_t done = 0; done < n;) {
        const std::size_t k = in.readSome(out + done, n - done);
        if (k == 0) throw model::FileError(model::pathText(in.path()) + " ended early while it was being converted");
        done += k;
    }
}

std::int32_t loadI32(const std::uint8_t (&p)[4]) {
    return model::ByteReader(std::span<const std::uint8_t>(p, 4), "").i32("count");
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
        model::InputFile in(path, kAnySize);
        if (oldLineRecordsForSize(in.size()) == 0) return false;
        std::uint8_t head[4];
        readFully(in, head, 4);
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
        std::optional<model::InputFile> opened;
        try {
            opened.emplace(source, kAnySize);
        } catch (const model::FileRefused&) {
            return outcome(name, Outcome::Skipped, "not a regular file");
        }
        model::InputFile& in = *opened;
        std::uint8_t head[4] = {};
        if (in.size() >= 4) readFully(in, head, 4);
        const std::int32_t count = loadI32(head);
        if (std::string why = notOldLineFile(in.size(), count); !why.empty())
            return outcome(name, Outcome::Skipped, why);

        model::AtomicFileWriter out(target);
        out.write(head, 4);
        std::vector<std::uint8_t> record(kOldLineSize);
        std::vector<std::uint8_t> block;
        block.reserve(std::size_t(model::kLineFixedSize) + std::size_t(kOldSlots) * model::kSpanSize);
        for (int i = 1; i <= count; ++i) {
            readFully(in, record.data(), record.size());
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
        std::optional<model::InputFile> opened;
        try {
            opened.emplace(file, kAnySize);
        } catch (const model::FileRefused&) {
            return outcome(name, Outcome::Skipped, "not a regular file");
        }
        const std::uint64_t size = opened->size();
        if (size > kOldCatalogueMaxSize)
            return outcome(name, Outcome::Skipped,
                           std::to_string(size) + " bytes is longer than any release 1.9 conductor catalogue");
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
        readFully(*opened, bytes.data(), bytes.size());
        opened.reset();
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
