#include "cli/pdf_output.h"

#include <system_error>

#include "cli/session.h"
#include "model/files.h"

#ifdef KSR_PDF
#include <QCoreApplication>
#include <QGuiApplication>
#include <QSaveFile>
#include <cstdio>

#include "print/document.h"
#include "print/printer.h"
#endif

namespace cli {

namespace fs = std::filesystem;

#ifdef KSR_PDF

namespace {

// Fonts and painting need a Qt application; the batch tool has no display, so it runs on
// the offscreen platform whatever QT_QPA_PLATFORM says, and only while a document is made.
// Qt's notes about the environment (no runtime folder, no session) are not the command's:
// only its critical messages reach stderr.
void qtMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "ksr: %s\n", qPrintable(text));
}

class HeadlessGui {
public:
    HeadlessGui() : previous_(qInstallMessageHandler(qtMessage)) {
        if (!QCoreApplication::instance()) app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }
    ~HeadlessGui() {
        app_.reset();
        qInstallMessageHandler(previous_);
    }
    HeadlessGui(const HeadlessGui&) = delete;
    HeadlessGui& operator=(const HeadlessGui&) = delete;

private:
    QtMessageHandler previous_;
    char name_[4] = "ksr", option_[10] = "-platform", platform_[10] = "offscreen";
    int argc_ = 3;
    char* argv_[4] = {name_, option_, platform_, nullptr};
    std::unique_ptr<QGuiApplication> app_;
};

}  // namespace

struct PdfOutput::File {
    fs::path target;
    QSaveFile file;
    bool painted = false;
    explicit File(const fs::path& t) : target(t), file(QString::fromStdString(t.string())) {}

    void paint(const print::Document& d) {
        HeadlessGui gui;
        if (print::writePdf(d, file, print::PrintFont{}).pages < 1)
            throw model::FileError("cannot write " + target.string() + ": the pages of the document could not be made");
        painted = true;
    }
};

PdfOutput::PdfOutput(const fs::path& target) : file_(std::make_unique<File>(target)) {
    if (!file_->file.open(QIODevice::WriteOnly))
        throw model::FileError("cannot write " + target.string() + ": " + file_->file.errorString().toStdString());
}

// A document never committed leaves no temporary behind and the target as it was.
PdfOutput::~PdfOutput() {
    if (file_ && file_->file.isOpen()) file_->file.cancelWriting();
}

void PdfOutput::span(const app::ReportHeading& h, const engine::SpanReport& r) {
    file_->paint(print::spanDocument(h, r));
}

void PdfOutput::line(const app::ReportHeading& h, const model::TyLine& line, const engine::LineReport& r,
                     const std::vector<app::CurvePoint>& currents) {
    print::LinePlotsData plots = print::linePlotsData(line, r);
    plots.currents = currents;
    file_->paint(print::lineDocument(h, r.report, plots));
}

void PdfOutput::text(const app::ReportHeading& h, const engine::Report& r) { file_->paint(print::textDocument(h, r)); }

void PdfOutput::study(const app::ReportHeading& h, std::string bytes) {
    file_->paint(print::studyDocument(h, std::move(bytes)));
}

void PdfOutput::commit() {
    if (!file_->painted || !file_->file.commit())
        throw model::FileError("cannot write " + file_->target.string() + ": " +
                               file_->file.errorString().toStdString());
}

#else

struct PdfOutput::File {};
PdfOutput::PdfOutput(const fs::path&) {}
PdfOutput::~PdfOutput() = default;
void PdfOutput::span(const app::ReportHeading&, const engine::SpanReport&) {}
void PdfOutput::line(const app::ReportHeading&, const model::TyLine&, const engine::LineReport&,
                     const std::vector<app::CurvePoint>&) {}
void PdfOutput::text(const app::ReportHeading&, const engine::Report&) {}
void PdfOutput::study(const app::ReportHeading&, std::string) {}
void PdfOutput::commit() {}

#endif

std::unique_ptr<PdfOutput> pdfOutput(const Options& o, const app::Session& s, std::span<const fs::path> extra) {
    const auto target = o.value("pdf");
    if (!target) return nullptr;
#ifndef KSR_PDF
    throw UsageError("--pdf: this ksr was built without Qt 6 Gui and writes no PDF");
#endif
    if (target->empty()) throw UsageError("--pdf needs a file name");
    const fs::path path = *target;
    checkTarget(s, path, extra);
    return std::make_unique<PdfOutput>(path);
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
