#include "excel/package_zip.h"

#include <zip.h>

#include "excel/workbook_error.h"

namespace excel {

namespace {

// Locale independent: libzip's own case-insensitive lookup compares ASCII only.
std::string asciiLower(std::string_view s) {
    std::string out(s);
    for (auto& ch : out)
        if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
    return out;
}

struct FileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

}  // namespace

void ZipPackage::Discard::operator()(zip* z) const { zip_discard(z); }

void ZipPackage::fail(PackageFault::Kind kind, std::string_view part, std::string detail) const {
    throw WorkbookError(messages_(PackageFault{kind, std::string(part), std::move(detail)}));
}

ZipPackage::ZipPackage(std::span<const std::uint8_t> bytes, const PackageLimits& limits, PackageMessages messages)
    : limits_(limits), messages_(std::move(messages)) {
    zip_error_t err;
    zip_error_init(&err);
    // Read only: libzip neither frees nor changes the buffer without ZIP_TRUNCATE.
    zip_source_t* src = zip_source_buffer_create(bytes.empty() ? nullptr : bytes.data(), bytes.size(), 0, &err);
    if (!src) {
        std::string why = zip_error_strerror(&err);
        zip_error_fini(&err);
        fail(PackageFault::Kind::NoSource, {}, why);
    }
    zip_t* z = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!z) {
        // A source the archive did not take stays the caller's to free.
        zip_source_free(src);
        std::string why = zip_error_strerror(&err);
        zip_error_fini(&err);
        fail(PackageFault::Kind::NotZip, {}, why);
    }
    zip_error_fini(&err);
    zip_.reset(z);

    const zip_int64_t n = zip_get_num_entries(z, 0);
    if (n < 0 || std::uint64_t(n) > limits_.maxParts) fail(PackageFault::Kind::TooManyParts);
    std::uint64_t total = 0;
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
            !(st.valid & ZIP_STAT_NAME) || !st.name)
            fail(PackageFault::Kind::BadEntry, {}, std::to_string(i));
        if (!parts_.emplace(asciiLower(st.name), Entry{zip_uint64_t(i), st.size}).second)
            fail(PackageFault::Kind::DuplicatePart, st.name);
        // Declared sizes may be anything: the sum must not wrap.
        if (st.size > limits_.maxTotalBytes - total) fail(PackageFault::Kind::TooLarge);
        total += st.size;
    }
}

ZipPackage::~ZipPackage() = default;

bool ZipPackage::has(std::string_view part) const { return parts_.count(asciiLower(part)) != 0; }

std::optional<std::string> ZipPackage::read(std::string_view part) const {
    const auto it = parts_.find(asciiLower(part));
    if (it == parts_.end()) return std::nullopt;
    const Entry e = it->second;
    if (e.size > limits_.maxPartBytes) fail(PackageFault::Kind::PartTooLarge, part);
    std::unique_ptr<zip_file_t, FileCloser> f(zip_fopen_index(zip_.get(), e.index, 0));
    if (!f) fail(PackageFault::Kind::PartUnopened, part, zip_strerror(zip_.get()));
    // The declared size is only a claim: one byte more is asked for to catch a part that
    // unpacks to more, and reading to the end makes libzip compare the checksum.
    std::string out(std::size_t(e.size) + 1, '\0');
    std::size_t got = 0;
    while (got < out.size()) {
        const zip_int64_t k = zip_fread(f.get(), out.data() + got, out.size() - got);
        if (k < 0) fail(PackageFault::Kind::PartUnreadable, part, zip_file_strerror(f.get()));
        if (k == 0) break;
        got += std::size_t(k);
    }
    if (got != e.size) fail(PackageFault::Kind::PartSize, part);
    out.resize(got);
    return out;
}

}  // namespace excel
