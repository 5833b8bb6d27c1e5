#include "cli/pdf_output.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <system_error>

#include "cli/session.h"
#include "model/config.h"
#include "model/files.h"

namespace cli {

namespace fs = std::filesystem;

namespace {
// The maker of the program that paints; none in ksr.
PdfOutputMaker maker = nullptr;
}  // namespace

void usePdfOutput(PdfOutputMaker make) { maker = make; }

namespace {
// ksr-pdf beside ksr (a build folder), or where the package puts it.
std::vector<fs::path> pdfPrograms() {
    const fs::path here = model::executableFolder();
    return {here / kPdfProgram, here.parent_path() / "lib" / "ksr" / kPdfProgram};
}
}  // namespace

void handOverPdfCommand(int argc, char** argv) {
    if (maker || std::none_of(argv + 1, argv + argc, [](const char* a) { return std::strcmp(a, "--pdf") == 0; }))
        return;
    for (const fs::path& program : pdfPrograms()) ::execv(program.c_str(), argv);
}

std::unique_ptr<PdfOutput> pdfOutput(const Options& o, const app::Session& s, std::span<const fs::path> extra) {
    const auto target = o.value("pdf");
    if (!target) return nullptr;
#ifdef KSR_PDF_PROGRAM
    if (!maker)
        throw UsageError("--pdf: " + pdfPrograms().back().string() + ", which writes the PDF, cannot be started");
#else
    if (!maker) throw UsageError("--pdf: this ksr was built without Qt 6 Gui and writes no PDF");
#endif
    if (target->empty()) throw UsageError("--pdf needs a file name");
    const fs::path path = *target;
    checkTarget(s, path, extra);
    return maker(path);
}

Restorable::Restorable(fs::path file) : file_(std::move(file)) {
    std::error_code ec;
    existed_ = fs::exists(fs::symlink_status(file_, ec));
    if (!existed_) return;
    aside_ = file_.parent_path() / ("." + file_.filename().string() + ".ksr-old");
    fs::remove(aside_, ec);
    // Files are replaced by a rename, so a second name keeps the old contents; a copy where
    // the file system has no links.
    fs::create_hard_link(file_, aside_, ec);
    if (ec && !fs::copy_file(file_, aside_, fs::copy_options::overwrite_existing, ec))
        throw model::FileError("cannot keep a copy of " + file_.string() + ": " + ec.message());
}

Restorable::~Restorable() {
    std::error_code ec;
    if (kept_) return;
    if (existed_)
        fs::rename(aside_, file_, ec);
    else
        fs::remove(file_, ec);
}

void Restorable::keep() {
    kept_ = true;
    std::error_code ec;
    if (existed_) fs::remove(aside_, ec);
}

}  // namespace cli
