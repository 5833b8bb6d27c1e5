/*
 * Converts release 1.9 line files and conductor catalogues into the current layouts and reports
 * each file as a FileResult with an English and a Russian reason. A line file is accepted by its
 * length matched against its leading i32 count, then streamed record by record through
 * convertLineRecord and appendLineBlock into an AtomicFileWriter that replaces the target only on
 * commit. ConvertFolder lists and sorts the *.ksr names first, then converts each one, refusing a
 * target already written this run or one that is itself an unconverted release 1.9 file. A
 * catalogue is read whole, checked by its size against its first byte, converted and saved in
 * place.
 */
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
    // Loops because readSome may return fewer bytes than asked; a zero return is taken as the end
    // of the file.
    for (std::size_t done = 0; done < n;) {
        const std::size_t k = in.readSome(out + done, n - done);
        if (k == 0) throw model::FileError(model::pathText(in.path()) + " ended early while it was being converted");
        done += k;
    }
}

std::int32_t loadI32(const std::uint8_t (&p)[4]) {
    // Decodes the count through ByteReader so it is read in the same byte order as the record
    // fields.
    return model::ByteReader(std::span<const std::uint8_t>(p, 4), "").i32("count");
}

// Why a file was skipped or failed, for the batch tool and for the window.
struct Reason {
    std::string en, ru;
    // Only the English text decides emptiness; the Russian text is not looked at.
    bool empty() const { return en.empty(); }
};

FileResult outcome(std::string name, Outcome o, Reason reason) {
    FileResult r;
    r.name = std::move(name);
    r.outcome = o;
    r.reason = std::move(reason.en);
    r.reasonRu = std::move(reason.ru);
    return r;
}

// The Russian reason carries the exception's English text after a Russian prefix.
Reason failure(const std::exception& e) { return {e.what(), std::string("ошибка: ") + e.what()}; }

// Why a file of this length and count is not a release 1.9 line file, or none when it is one.
Reason notOldLineFile(std::uint64_t size, std::int32_t count) {
    // Example: a size of 4 + 2 × 965965 = 1931934 gives n = 2, so only a count of 2 passes; a size
    // of 1931933 gives n = 0.
    const std::uint64_t n = oldLineRecordsForSize(size);
    const std::string s = std::to_string(size), ns = std::to_string(n), c = std::to_string(count);
    // n is 0 both for a length that is not 4 + N records and for a bare 4-byte file, so a file of
    // zero lines is never treated as release 1.9.
    if (n == 0)
        return {s + " bytes is not the length of a release 1.9 line file (4 + N × " + std::to_string(kOldLineSize) +
                    " bytes); already converted, or another file",
                "длина " + s + " байт не равна длине файла версии 1.9 (4 + N × " + std::to_string(kOldLineSize) +
                    " байт): уже конвертирован или это другой файл"};
    // Tested before the count, so an oversized file is reported by its length rather than as a
    // mismatch.
    if (n > std::uint64_t(model::kMaxLines))
        return {"its length is that of " + ns + " release 1.9 line records, more than the " +
                    std::to_string(model::kMaxLines) + " lines a line file holds",
                "длина равна " + ns + " записям линий версии 1.9, больше " + std::to_string(model::kMaxLines) +
                    " линий файла"};
    if (std::uint64_t(count) != n || count < 0)
        return {"its line count " + c + " does not match its length of " + ns + " release 1.9 line records",
                "число линий " + c + " не соответствует длине в " + ns + " записей линий версии 1.9"};
    return {};
}

const Reason kNotRegular{"not a regular file", "не обычный файл"};

// Whether path is, right now, a release 1.9 line file (a file a run must not write over
// before it has converted it).
bool isOldLineFile(const fs::path& path) {
    // A FileError while opening or reading means no, so a target that cannot be read does not stop
    // ConvertFolder from using it.
    try {
        model::InputFile in(path, kAnySize);
        // The length test comes first, so a file of the wrong length is never read.
        if (oldLineRecordsForSize(in.size()) == 0) return false;
        std::uint8_t head[4];
        readFully(in, head, 4);
        return notOldLineFile(in.size(), loadI32(head)).empty();
    } catch (const model::FileError&) {
        return false;
    }
}

}  // namespace

// Unlike text(), puts the count after a label, so no plural form is needed, and it names the kept
// copy.
std::string FileResult::textRu() const {
    switch (outcome) {
        case Outcome::Converted: {
            std::string t = name + ": конвертирован";
            if (!target.empty() && target != name) t += " в " + target;
            t += std::string(catalogue ? ", проводов: " : ", линий: ") + std::to_string(count);
            if (!backup.empty()) t += ", исходный файл сохранён как " + backup;
            return t;
        }
        case Outcome::Skipped:
            return name + ": пропущен: " + reasonRu;
        case Outcome::Failed:
            return name + ": не конвертирован: " + reasonRu;
    }
    return name;
}

std::string keepOriginal(const fs::path& file) {
    fs::path copy = file;
    copy += ".bak";
    std::error_code ec;
    if (fs::exists(copy, ec)) return "";
    // The whole original is read into memory here, unlike the piecewise line conversion.
    model::writeFileAtomically(copy, model::readWholeFile(file));
    return copy.filename().string();
}

std::string FileResult::text() const {
    switch (outcome) {
        case Outcome::Converted: {
            std::string t = name + ": converted";
            if (!target.empty() && target != name) t += " to " + target;
            const char* unit = catalogue ? " conductor" : " line";
            // Example: a count of 1 gives "a.ksr: converted to a_new.ksr, 1 line"; every other
            // count, zero included, gets an "s".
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

bool isLineFileName(std::string_view name) { return model::isLineFileName(name); }

std::string targetName(const std::string& name, bool suffixNew) {
    if (!suffixNew || !isLineFileName(name)) return name;
    // Drops the last four characters whatever their case and appends "_new.ksr", so "A.KSR"
    // becomes "A_new.ksr".
    return name.substr(0, name.size() - 4) + "_new.ksr";
}

FileResult ConvertLineFile(const fs::path& source, const fs::path& target, Flavour flavour) {
    const std::string name = source.filename().string();
    try {
        std::optional<model::InputFile> opened;
        try {
            // A file that InputFile refuses is reported as skipped with kNotRegular; any other
            // open error reaches the outer catch as a failure.
            opened.emplace(source, kAnySize);
        } catch (const model::FileRefused&) {
            return outcome(name, Outcome::Skipped, kNotRegular);
        }
        model::InputFile& in = *opened;
        // head stays zero for a file shorter than 4 bytes, giving a count of 0, which
        // notOldLineFile then rejects by its length.
        std::uint8_t head[4] = {};
        if (in.size() >= 4) readFully(in, head, 4);
        const std::int32_t count = loadI32(head);
        if (Reason why = notOldLineFile(in.size(), count); !why.empty())
            return outcome(name, Outcome::Skipped, std::move(why));

        // The writer is created only after the file is known to be release 1.9, so a skipped file
        // never touches target.
        model::AtomicFileWriter out(target);
        // The count is copied unchanged, since each record becomes exactly one line block.
        out.write(head, 4);
        std::vector<std::uint8_t> record(kOldLineSize);
        std::vector<std::uint8_t> block;
        // Reserved for the fixed part plus 255 spans, the most convertLineRecord accepts, so the
        // buffer does not grow again between lines.
        block.reserve(std::size_t(model::kLineFixedSize) + std::size_t(kOldSlots) * model::kSpanSize);
        // count equals the number of records the length holds, so the reads stay within the file
        // unless it shrinks meanwhile, which readFully reports.
        for (int i = 1; i <= count; ++i) {
            readFully(in, record.data(), record.size());
            const model::TyLine line = convertLineRecord(record, i, flavour);
            block.clear();
            model::appendLineBlock(block, line);
            out.write(block);
        }
        out.commit();
        FileResult r = outcome(name, Outcome::Converted, {});
        r.target = target.filename().string();
        r.count = count;
        return r;
    } catch (const std::exception& e) {
        // The temporary file is gone and target is as it was.
        return outcome(name, Outcome::Failed, failure(e));
    }
}

std::vector<FileResult> ConvertFolder(const fs::path& folder, const FolderOptions& options,
                                      const std::function<void(const FileResult&)>& onFile) {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) throw model::FileError("cannot list the folder " + model::pathText(folder) + ": " + ec.message());
    // An error while stepping through the listing throws like one while opening it, and since no
    // file has been converted yet, the run stops with nothing changed.
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) throw model::FileError("cannot list the folder " + model::pathText(folder) + ": " + ec.message());
        std::string n = it->path().filename().string();
        if (isLineFileName(n)) names.push_back(std::move(n));
    }
    // std::sort on std::string orders by char value, so upper-case names come before lower-case
    // ones.
    std::sort(names.begin(), names.end());

    std::vector<FileResult> results;
    // Holds each target that this run converted into; with suffixNew, "a.ksr" and "a.KSR" both map
    // to "a_new.ksr", and the second is refused.
    std::set<std::string> written;
    for (const std::string& name : names) {
        const std::string to = targetName(name, options.suffixNew);
        FileResult r;
        if (to != name && written.count(to)) {
            r = outcome(name, Outcome::Failed,
                        {"not converted: " + to + " was written by this run from another file",
                         "файл " + to + " уже записан этим запуском из другого файла"});
        } else if (to != name && isOldLineFile(folder / to)) {
            // "a.ksr" with "_new" would replace a release 1.9 "a_new.ksr" before its own turn.
            r = outcome(name, Outcome::Failed,
                        {"not converted: " + to + " is a release 1.9 file of this folder and would be lost",
                         to + " — файл версии 1.9 этой папки, он был бы потерян"});
        } else {
            // In place, the original is kept beside it first (only a release 1.9 file is converted).
            std::string copy;
            // The copy is made only for an in-place conversion of a file that is release 1.9 now,
            // so running the conversion again does not copy a converted file.
            if (options.backup && to == name && isOldLineFile(folder / name)) {
                try {
                    copy = keepOriginal(folder / name);
                } catch (const std::exception& e) {
                    // A failed copy stops this file before conversion, so no file is converted in
                    // place without its copy when backup is asked for.
                    r = outcome(name, Outcome::Failed, failure(e));
                    r.name = name;
                    if (onFile) onFile(r);
                    results.push_back(std::move(r));
                    continue;
                }
            }
            r = ConvertLineFile(folder / name, folder / to, options.flavour);
            // copy is "" when an older .bak was kept, and backup then stays empty.
            if (r.outcome == Outcome::Converted) r.backup = copy;
        }
        r.name = name;
        // Only converted targets are recorded, so a skipped or failed file does not block a later
        // source with the same target.
        if (r.outcome == Outcome::Converted) written.insert(to);
        if (onFile) onFile(r);
        results.push_back(std::move(r));
    }
    return results;
}

FileResult ConvertCatalogue(const fs::path& file, bool backup) {
    const std::string name = model::pathText(file);
    try {
        std::optional<model::InputFile> opened;
        try {
            opened.emplace(file, kAnySize);
        } catch (const model::FileRefused&) {
            return outcome(name, Outcome::Skipped, kNotRegular);
        }
        const std::uint64_t size = opened->size();
        // The size is bounded before allocating, so reading the whole catalogue at once needs at
        // most kOldCatalogueMaxSize bytes.
        if (size > kOldCatalogueMaxSize)
            return outcome(name, Outcome::Skipped,
                           {std::to_string(size) + " bytes is longer than any release 1.9 conductor catalogue",
                            "длина " + std::to_string(size) + " байт больше любого каталога проводов версии 1.9"});
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
        readFully(*opened, bytes.data(), bytes.size());
        // The file is closed before it is rewritten in place below.
        opened.reset();
        // The first byte is the entry count, 0..255. Example: a count of 2 allows 1 + 2 × 63 = 127
        // bytes, 1147 bytes with the breaking-force table, or 3187 bytes with all three tables.
        if (bytes.empty() || !isOldCatalogueSize(bytes.size(), bytes[0]))
            return outcome(name, Outcome::Skipped,
                           {std::to_string(bytes.size()) +
                                " bytes is not the length of a release 1.9 conductor "
                                "catalogue of its count (1 + N × 63 bytes, then optionally 1020 or 3060 bytes of "
                                "tables); already converted, or another file",
                            "длина " + std::to_string(bytes.size()) +
                                " байт не равна длине каталога проводов версии 1.9 с его числом записей: уже "
                                "конвертирован или это другой файл"});
        const catalogs::ConductorCatalog cat = convertCatalogueImage(bytes, name);
        // The copy is made after the image has converted, so an undecodable catalogue leaves no
        // .bak behind, and before saving, so the original is copied before it is overwritten.
        const std::string copy = backup ? keepOriginal(file) : std::string();
        catalogs::SaveConductorCatalogue(file, cat);
        FileResult r = outcome(name, Outcome::Converted, {});
        r.backup = copy;
        r.target = name;
        r.count = cat.CatCount;
        r.catalogue = true;
        return r;
    } catch (const std::exception& e) {
        return outcome(name, Outcome::Failed, failure(e));
    }
}

}  // namespace convert
