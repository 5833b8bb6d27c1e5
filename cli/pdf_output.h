#pragma once
// --pdf OUT.pdf of the report commands: the printed document of the report, made without a
// display. The target is checked with the command's other written targets and its file is
// opened beside it before anything is computed; the document goes in place only when the
// command has written everything else, and a command that fails leaves every file as it was.
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/curves.h"
#include "app/report_heading.h"
#include "app/session.h"
#include "cli/options.h"
#include "engine/line_report.h"
#include "engine/report.h"
#include "engine/span_report.h"

namespace cli {

// The document of a command, painted into a temporary file beside its target; the target is
// replaced by commit() and never touched when the command stops before.
class PdfOutput {
public:
    virtual ~PdfOutput() = default;

    // Each paints the whole document; model::FileError when it cannot.
    virtual void span(const app::ReportHeading& h, const engine::SpanReport& r) = 0;
    // currents: the line's currents against air temperature (--curves), or none.
    virtual void line(const app::ReportHeading& h, const model::TyLine& line, const engine::LineReport& r,
                      const std::vector<app::CurvePoint>& currents) = 0;
    virtual void text(const app::ReportHeading& h, const engine::Report& r) = 0;
    // A study table as its file holds it (CP1251, CR LF).
    virtual void study(const app::ReportHeading& h, std::string bytes) = 0;
    // The painted document in place of the target; model::FileError when it cannot be.
    virtual void commit() = 0;
};

// Opens the document of target (model::FileError when its folder cannot take the file).
using PdfOutputMaker = std::unique_ptr<PdfOutput> (*)(const std::filesystem::path& target);

// Qt Gui's libraries would take a good part of a short command's start and memory, so ksr
// goes without them: ksr-pdf, the same tool that also paints, sets its maker once at its
// start, and ksr hands a command line with --pdf over to it (beside ksr) before doing
// anything. handOverPdfCommand returns only when there is nothing to hand over or ksr-pdf
// cannot be started; the command then says it writes no PDF.
inline constexpr const char* kPdfProgram = "ksr-pdf";
void usePdfOutput(PdfOutputMaker make);
void handOverPdfCommand(int argc, char** argv);

// The --pdf document, refused as checkTarget refuses (and when it is one of extra, the
// command's own outputs) and opened; none without --pdf.
std::unique_ptr<PdfOutput> pdfOutput(const Options& o, const app::Session& s,
                                     std::span<const std::filesystem::path> extra = {});

// A file the command is about to replace, put back as it was (or removed when it did not
// exist) unless kept: the report file of a command whose document then fails, the line file
// of --save when its document cannot be put in place.
class Restorable {
public:
    explicit Restorable(std::filesystem::path file);
    ~Restorable();
    Restorable(const Restorable&) = delete;
    Restorable& operator=(const Restorable&) = delete;
    void keep();

private:
    std::filesystem::path file_, aside_;
    bool existed_ = false, kept_ = false;
};

}  // namespace cli
