#include "cli/pdf_writer.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSaveFile>
#include <cstdio>

#include "model/files.h"
#include "print/document.h"
#include "print/printer.h"

namespace cli {

namespace fs = std::filesystem;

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

class PaintedPdf : public PdfOutput {
public:
    explicit PaintedPdf(const fs::path& target) : target_(target), file_(QString::fromStdString(target.string())) {
        if (!file_.open(QIODevice::WriteOnly))
            throw model::FileError("cannot write " + target.string() + ": " + file_.errorString().toStdString());
    }
    // A document never committed leaves no temporary behind and the target as it was.
    ~PaintedPdf() override {
        if (file_.isOpen()) file_.cancelWriting();
    }
    PaintedPdf(const PaintedPdf&) = delete;
    PaintedPdf& operator=(const PaintedPdf&) = delete;

    void span(const app::ReportHeading& h, const engine::SpanReport& r) override { paint(print::spanDocument(h, r)); }
    void line(const app::ReportHeading& h, const model::TyLine& line, const engine::LineReport& r,
              const std::vector<app::CurvePoint>& currents) override {
        print::LinePlotsData plots = print::linePlotsData(line, r);
        plots.currents = currents;
        paint(print::lineDocument(h, r.report, plots));
    }
    void text(const app::ReportHeading& h, const engine::Report& r) override { paint(print::textDocument(h, r)); }
    void study(const app::ReportHeading& h, std::string bytes) override {
        paint(print::studyDocument(h, std::move(bytes)));
    }
    void commit() override {
        if (!painted_ || !file_.commit())
            throw model::FileError("cannot write " + target_.string() + ": " + file_.errorString().toStdString());
    }

private:
    void paint(const print::Document& d) {
        HeadlessGui gui;
        if (print::writePdf(d, file_, print::PrintFont{}).pages < 1)
            throw model::FileError("cannot write " + target_.string() +
                                   ": the pages of the document could not be made");
        painted_ = true;
    }

    fs::path target_;
    QSaveFile file_;
    bool painted_ = false;
};

}  // namespace

std::unique_ptr<PdfOutput> paintedPdfOutput(const fs::path& target) { return std::make_unique<PaintedPdf>(target); }

}  // namespace cli
