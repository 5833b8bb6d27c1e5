#include "cli/pdf_output.h"

#include "cli/session.h"
#include "model/files.h"

#ifdef KSR_PDF
#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <memory>

#include "print/document.h"
#include "print/printer.h"
#endif

namespace cli {

std::optional<std::filesystem::path> pdfTarget(const Options& o, const app::Session& s,
                                               std::span<const std::filesystem::path> extra) {
    const auto target = o.value("pdf");
    if (!target) return std::nullopt;
#ifndef KSR_PDF
    throw UsageError("--pdf: this ksr was built without Qt 6 Gui and writes no PDF");
#endif
    if (target->empty()) throw UsageError("--pdf needs a file name");
    const std::filesystem::path path = *target;
    checkTarget(s, path, extra);
    return path;
}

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

void save(const std::filesystem::path& target, const print::Document& d) {
    QString why;
    if (!print::savePdf(d, QString::fromStdString(target.string()), print::PrintFont{}, &why))
        throw model::FileError("cannot write " + target.string() + ": " + why.toStdString());
}

}  // namespace

void writeSpanPdf(const std::filesystem::path& target, const app::ReportHeading& h, const engine::SpanReport& r) {
    HeadlessGui gui;
    save(target, print::spanDocument(h, r));
}

void writeLinePdf(const std::filesystem::path& target, const app::ReportHeading& h, const model::TyLine& line,
                  const engine::LineReport& r, const std::vector<app::CurvePoint>& currents) {
    HeadlessGui gui;
    print::LinePlotsData plots = print::linePlotsData(line, r);
    plots.currents = currents;
    save(target, print::lineDocument(h, r.report, plots));
}

void writeTextPdf(const std::filesystem::path& target, const app::ReportHeading& h, const engine::Report& r) {
    HeadlessGui gui;
    save(target, print::textDocument(h, r));
}

void writeStudyPdf(const std::filesystem::path& target, const app::ReportHeading& h, std::string bytes) {
    HeadlessGui gui;
    save(target, print::studyDocument(h, std::move(bytes)));
}

#else

void writeSpanPdf(const std::filesystem::path&, const app::ReportHeading&, const engine::SpanReport&) {}
void writeLinePdf(const std::filesystem::path&, const app::ReportHeading&, const model::TyLine&,
                  const engine::LineReport&, const std::vector<app::CurvePoint>&) {}
void writeTextPdf(const std::filesystem::path&, const app::ReportHeading&, const engine::Report&) {}
void writeStudyPdf(const std::filesystem::path&, const app::ReportHeading&, std::string) {}

#endif

}  // namespace cli
